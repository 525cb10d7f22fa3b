// Reading and writing script variables from bytecode: the variable
// reference of a push or pop names an id, a scope and maybe an array index;
// the scope picks the store (an instance or object, self, other, globals,
// built-in variables, the run's locals, its arguments, the code unit's
// statics, or values on the stack). Every id, scope and instance taken from
// the words is checked against its table before use: a bad one is a script
// error, not a read past the table.
#include "Files/Code/VMVariables.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// Last id of the range that scope -6 treats as built-in. Both the read and the write take ids from
// g_nStartGlobalVariables up to this one as built-in, and send ids outside the range to self's own
// variables.
constexpr int32_t kLastBuiltInId = 9999;

QJObjectBase* Self(const VMExec* exec) { return AsObject(exec->pSelf); }
QJObjectBase* Other(const VMExec* exec) { return AsObject(exec->pOther); }

// The locals object's slot, null when there is no such slot.
RValue* LocalSlot(const VMExec* exec, int32_t id) { return VM_ObjectSlot(exec->pLocals, id); }

// Argument n of the running function, null past the count.
RValue* Argument(const VMExec* exec, int32_t n) {
  // Both bounds matter: n can be an array index taken straight from the script, so it may be
  // negative or past what the caller passed. The count is that of this run, not of the function's
  // declared arguments.
  return n >= 0 && n < exec->argumentCount ? &exec->pArgs[n] : nullptr;
}

// The argument an arguments-scope id names: the argument array indexed by
// the index (the index is then used up), or argument n with the index
// applied to it. False for ids below those.
bool ArgumentReference(int32_t id, int32_t index, int32_t& number, int32_t& element) {
  // Id g_nStartGlobalVariables + 2 is argument 0, + 3 is argument 1, and so on. Id + 1 is the
  // argument array itself, where index 4 means argument 4 with no index left to apply. The two
  // outputs are written even when the result is false, and must not be used then.
  number = id - g_nStartGlobalVariables - 2;
  element = index;
  if (id == g_nStartGlobalVariables + 1) {
    number = index;
    element = ARRAY_INDEX_NO_INDEX;
  }
  return id > g_nStartGlobalVariables;
}

// The enclosing function's argument a scope -13 id names: its low byte the
// argument, the next byte how many enclosing links to follow.
RValue* EnclosingArgument(const VMExec* exec, int32_t id) {
  // For id 0x0203 the argument is 3 and the depth 2. Depth 0 is the running function itself, whose
  // arguments are still in pArgs. For an outer function they are reached through objects: slot 0
  // of its locals holds an object, whose slot 1 holds the object with the arguments as numbered
  // slots.
  const int32_t number = id & 0xFF;
  const int32_t depth = (id >> 8) & 0xFF;
  if (depth == 0) return Argument(exec, number);
  QJObjectBase* locals = exec->pLocals;
  // A chain shorter than the depth ends with null, which VM_ObjectSlot turns into a null slot, so
  // no separate check is needed after the loop.
  for (int32_t i = 0; i < depth && locals != nullptr; ++i) locals = locals->m_pPrototype;
  const RValue* first = VM_ObjectSlot(locals, 0);
  if (first == nullptr || first->Kind() != VALUE_OBJECT) return nullptr;
  const RValue* second = VM_ObjectSlot(first->pObj, 1);
  if (second == nullptr || second->Kind() != VALUE_OBJECT) return nullptr;
  return VM_ObjectSlot(second->pObj, number);
}

// The first instance a number names that walks take, null when none.
QJObjectBase* LiveInstanceOf(int32_t number) {
  // Numbers from OWNER_FIRST_INSTANCE_ID up are instance ids; smaller non-negative ones are object
  // numbers and give that object's first instance. An instance flagged INSTANCE_SKIP_IN_WALKS
  // counts as not found, and so does a negative number.
  InstanceWorld* world = Instance_World();
  if (number >= OWNER_FIRST_INSTANCE_ID) {
    QJObjectBase* found = world->FindById(number);
    return found != nullptr && (world->Flags(found) & INSTANCE_SKIP_IN_WALKS) == 0 ? found : nullptr;
  }
  return number >= 0 ? world->FirstOfObject(number) : nullptr;
}

// Kinds that StackTarget turns into an instance or object number before looking for a target.
// Strings belong here for reads, while the store to scope -9 keeps its own list without them.
bool IsNumberLike(uint32_t kind) {
  return kind == VALUE_REAL || kind == VALUE_STRING || kind == VALUE_INT32 || kind == VALUE_INT64 ||
         kind == VALUE_BOOL || kind == VALUE_REF;
}

const char* VariableName(int32_t id) { return Code_Variable_Find_Name(nullptr, id); }

// The text of a key, for member access by name; false when it has none.
bool KeyText(const RValue& key, RValue& text) {
  // The text is set to undefined first so that it can be tested and freed whatever the conversion
  // does. The caller frees it on both outcomes, also after false.
  RValue_SetUndefined(&text);
  F_JS_ToString(text, key);
  return text.Kind() == VALUE_STRING && text.pRefString != nullptr && text.pRefString->get() != nullptr;
}

bool IsArrayObject(const RValue& value) {
  return (value.Kind() == VALUE_OBJECT || value.Kind() == VALUE_PTR) && value.pObj != nullptr &&
         value.pObj->m_class != nullptr && std::strcmp(value.pObj->m_class, "Array") == 0;
}

// Reads member key of a container value (scope -10).
bool ReadKeyed(VMExec* exec, RValue* container, RValue* key, RValue* result, int32_t id, int32_t index) {
  // An unset container throws a reference error that a script can meet as an exception, while an
  // undefined one goes through VM_Error. Both then return true with an undefined result, because
  // false would tell the caller to report the failure itself.
  if (container->kind == VALUE_UNSET || container->Kind() == VALUE_UNDEFINED) {
    char text[256];
    snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
             Variable_GetObjectName(Self(exec), Other(exec), -10), VariableName(id), id, index);
    if (container->kind == VALUE_UNSET) {
      JSThrowReferenceError(text);
    } else {
      VM_Error(exec, "%s", text);
    }
    RValue_SetUndefined(result);
    return true;
  }
  // A plain array takes the key as an integer index. An object of class "Array" gets the key
  // unconverted through JSArrayGet, and for other objects the key becomes a member name.
  if (container->Kind() == VALUE_ARRAY)
    return GET_RValue(result, container, nullptr, INT32_RValue(key), false, false);
  QJObjectBase* object = nullptr;
  if (container->Kind() == VALUE_OBJECT || container->Kind() == VALUE_PTR) {
    if (IsArrayObject(*container)) return JSArrayGet(container, key, result);
    object = container->pObj;
  } else {
    // Whatever is neither array nor object is read as a number that names an instance or object.
    // This lookup is Instance_FindByNumber, not the LiveInstanceOf used for the number kinds of
    // scope -9.
    const int32_t number = INT32_RValue(container);
    object = Instance_FindByNumber(number);
    if (object == nullptr) {
      VM_Error(exec, "Unable to get object for index %d\n", number);
      RValue_SetUndefined(result);
      return true;
    }
  }
  RValue text;
  if (!KeyText(*key, text)) {
    FREE_RValue(&text);
    return false;
  }
  // The name passed here points into text, so text may be freed only after the member has been
  // read.
  F_JS_Object_Get(object, result, text.pRefString->get());
  FREE_RValue(&text);
  return true;
}

// The object a scope -9 value names for a read, null (result set) when the
// read ends here.
QJObjectBase* StackTarget(VMExec* exec, RValue* value, RValue* result, bool& failed) {
  const uint32_t kind = value->Kind();
  // A number that finds nothing is reported here and leaves an undefined result with failed still
  // false, so VM_ReadVariable counts the read as done and its caller adds no second message.
  if (IsNumberLike(kind)) {
    const int32_t number = INT32_RValue(value);
    QJObjectBase* found = LiveInstanceOf(number);
    if (found == nullptr) {
      VM_Error(exec, "Unable to find instance for object index %d", number);
      RValue_SetUndefined(result);
    }
    return found;
  }
  if (kind == VALUE_PTR || kind == VALUE_OBJECT) return value->pObj;
  if (kind == VALUE_UNDEFINED) {
    // g_fJSIgnoreBadRefs only silences the error. The result becomes undefined and the read ends
    // here with or without it.
    if (!g_fJSIgnoreBadRefs) JSThrowReferenceError("Variable cannot be resolved.");
    RValue_SetUndefined(result);
    return nullptr;
  }
  // The remaining kinds are tried as a number too, but here a miss sets failed. VM_ReadVariable
  // then returns false, and no result has been set.
  const int32_t number = INT32_RValue(value);
  QJObjectBase* found = Instance_FindByNumber(number);
  if (found == nullptr) {
    VM_Error(exec, "Unable to get object for index %d\n", number);
    failed = true;
  }
  return found;
}

}  // namespace

// The negative test has to come before the cast, which would turn -1 into a huge unsigned number.
// An id equal to m_numVars is already outside. Objects without a direct slot array go through
// InternalGetQJVar instead.
RValue* VM_ObjectSlot(QJObjectBase* object, int32_t id) {
  if (object == nullptr || id < 0 || uint32_t(id) >= object->m_numVars) return nullptr;
  return object->m_qjvars != nullptr ? &object->m_qjvars[id] : object->InternalGetQJVar(id);
}

// Picks the store by ref.scope and hands the read to that store's own getter. The values are
// touched for scopes -9 and -10 only, so they may be anything for other scopes. True can also mean
// that an error was already reported and the result set to undefined.
bool VM_ReadVariable(VMExec* exec, const VMReference& ref, RValue* values, RValue* result) {
  const int32_t id = ref.id;
  const int32_t index = ref.index;
  const int32_t scope = ref.scope;
  // Scopes that may name many instances, or that the interpreter has no store for, go to the
  // general lookup. Those left for the switch lie between -1 and -16, and one without a case
  // there, such as VM_SCOPE_NEVER_SET, fails the read.
  if (scope >= 0 || scope == OWNER_ALL || scope == -11 || scope == -12 || scope < -16)
    return Variable_GetValue(scope, id, index, result, ref.prepare, ref.multi);
  switch (scope) {
    case OWNER_SELF:
      return Variable_GetValue_Direct(Self(exec), id, index, result, ref.prepare, ref.multi);
    case OWNER_OTHER:
      return Variable_GetValue_Direct(Other(exec), id, index, result, ref.prepare, ref.multi);
    case OWNER_NOONE:
      // The flag is raised along with the false result, so the failure is on record as a missing
      // instance.
      g_fInstanceNotFound = true;
      return false;
    case OWNER_GLOBAL:
      return Variable_Global_GetVar(id, index, result, ref.prepare, ref.multi);
    case VM_SCOPE_BUILTIN:
      // A declared global wins over a built-in with the same id, so this test must stay first.
      // WriteBuiltIn keeps the same order; if the two differed, a script could store to one
      // variable and read back another.
      if (Variable_Global_Declared(id))
        return Variable_Global_GetVar(id, index, result, ref.prepare, ref.multi);
      if (id >= g_nStartGlobalVariables && id <= kLastBuiltInId) {
        // The built-in id range can reach past the filled part of the table, so the id is held
        // against builtin_numb before the entry is looked at. An entry without a getter fails the
        // read.
        if (id >= builtin_numb || builtin_variables[id].f_get == nullptr) return false;
        return builtin_variables[id].f_get(exec->pSelf, index, result);
      }
      return Variable_GetValue_Direct(Self(exec), id, index, result, ref.prepare, ref.multi);
    case VM_SCOPE_LOCAL: {
      RValue* slot = LocalSlot(exec, id);
      if (slot == nullptr) {
        RValue_SetUndefined(result);
        return false;
      }
      // A prepared read is about to index into the local, so a local holding something else is
      // replaced by an empty array in place and its old value is released. The array takes the
      // current owner, and the collector is told once the slot holds it.
      if (ref.prepare && slot->Kind() != VALUE_ARRAY) {
        FREE_RValue(slot);
        RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
        array->m_Owner = g_CurrentArrayOwner;
        RValue_SetArray(slot, array);
        DeterminePotentialRoot(exec->pLocals, array->m_pOwner);
      }
      // Nothing uses this object by name: it must simply live until GET_RValue has returned, as it
      // sets the container that the read works for.
      Setting<QJObjectBase*> container(g_pGetRValueContainer, exec->pLocals);
      return GET_RValue(result, slot, exec->pLocals, index, ref.prepare, ref.multi);
    }
    case VM_SCOPE_LOCAL_OR_SELF:
      // Ids below OWNER_FIRST_INSTANCE_ID skip the locals and go straight to self. For the others
      // a false from the locals means "not there", and self is tried next with the same result
      // slot.
      if (id >= OWNER_FIRST_INSTANCE_ID && exec->pLocals != nullptr &&
          Variable_GetValue_Direct(exec->pLocals, id, index, result, ref.prepare, ref.multi))
        return true;
      return Variable_GetValue_Direct(Self(exec), id, index, result, ref.prepare, ref.multi);
    case VM_SCOPE_STACK: {
      bool failed = false;
      QJObjectBase* target = StackTarget(exec, values, result, failed);
      if (target == nullptr) return !failed;
      return Variable_GetValue_Direct(target, id, index, result, ref.prepare, ref.multi);
    }
    case VM_SCOPE_KEYED:
      return ReadKeyed(exec, &values[1], &values[0], result, id, index);
    case VM_SCOPE_ENCLOSING_ARGUMENT: {
      RValue* argument = EnclosingArgument(exec, id);
      if (argument == nullptr) return false;
      return GET_RValue(result, argument, Self(exec), index, ref.prepare, ref.multi);
    }
    case VM_SCOPE_ARGUMENTS: {
      int32_t number = 0;
      int32_t element = 0;
      if (!ArgumentReference(id, index, number, element)) return false;
      RValue* argument = Argument(exec, number);
      // An argument the caller did not pass reads as undefined and counts as success. Storing to
      // the same argument is an out of range error instead.
      if (argument == nullptr) {
        RValue_SetUndefined(result);
        return true;
      }
      return GET_RValue(result, argument, Self(exec), element, ref.prepare, ref.multi);
    }
    case VM_SCOPE_STATIC: {
      if (exec->pCCode == nullptr) return false;
      return Variable_GetValue_Direct(exec->pCCode->GetStatic(), id, index, result, ref.prepare, ref.multi);
    }
    default:
      return false;
  }
}

namespace {

// Stores into member key of a container value (scope -10). It returns true on every path, since
// the failures it finds are reported here and must not be reported again by the caller.
bool WriteKeyed(VMExec* exec, RValue* container, RValue* key, RValue* value, int32_t id, int32_t index) {
  if (container->Kind() == VALUE_ARRAY) {
    SET_RValue(container, value, nullptr, INT32_RValue(key));
    return true;
  }
  if ((container->Kind() == VALUE_OBJECT || container->Kind() == VALUE_PTR) && container->pObj != nullptr) {
    QJObjectBase* object = container->pObj;
    RValue text;
    if (!KeyText(*key, text)) {
      FREE_RValue(&text);
      VM_Error(exec, "could not convert array-style access key to a string");
      return true;
    }
    const char* name = text.pRefString->get();
    // The member is looked up before the store because an accessor must receive the value through
    // its setter; a plain put would go past it. A member that is missing or plain is written by
    // name.
    RValue* found = object->FindValue(name);
    if (found != nullptr && found->Kind() == VALUE_ACCESSOR) {
      Call_Accessor_Set(object, value, found);
    } else {
      JS_Object_Put(object, value, name, false);
    }
    FREE_RValue(&text);
    return true;
  }
  // Reached when the container is neither an array nor a usable object. The store is dropped, with
  // a message unless bad references are ignored. A key without text shows as an empty name in the
  // message.
  if (!g_fJSIgnoreBadRefs) {
    RValue text;
    KeyText(*key, text);
    VM_Error(exec, "Variable %s[%s](%d, %d) cannot be resolved.",
             Variable_GetObjectName(Self(exec), Other(exec), VM_SCOPE_KEYED),
             text.Kind() == VALUE_STRING && text.pRefString != nullptr ? text.pRefString->get() : "", id,
             index);
    FREE_RValue(&text);
  }
  return true;
}

bool WriteBuiltIn(VMExec* exec, int32_t id, int32_t index, RValue* value) {
  if (Variable_Global_Declared(id)) return Variable_Global_SetVar(id, index, value);
  if (id < g_nStartGlobalVariables || id > kLastBuiltInId)
    return Variable_SetValue_Direct(Self(exec), id, index, value);
  // The test against builtin_numb stands first because the two after it index the table. A
  // variable with no setter, or one not marked settable, is reported by name and the store is
  // dropped with true.
  if (id >= builtin_numb || builtin_variables[id].f_set == nullptr || !builtin_variables[id].f_canset) {
    VM_Error(exec, "unable to set built in variable %s\n",
             id < builtin_numb ? VariableName(id) : "<unknown>");
    return true;
  }
  return builtin_variables[id].f_set(exec->pSelf, index, value);
}

}  // namespace

// Mirrors VM_ReadVariable for stores, with fewer scopes: negative ones without a case here end in
// the error of the default. A true result does not prove that something was stored, since dropped
// and already reported stores return true as well.
bool VM_WriteVariable(VMExec* exec, const VMReference& ref, RValue* values, RValue* value) {
  const int32_t id = ref.id;
  const int32_t index = ref.index;
  const int32_t scope = ref.scope;
  if (scope >= 0) return Variable_SetValue(scope, id, index, value);
  switch (scope) {
    case OWNER_SELF:
      return Variable_SetValue_Direct(Self(exec), id, index, value);
    case OWNER_OTHER:
      return Variable_SetValue_Direct(Other(exec), id, index, value);
    case OWNER_GLOBAL:
      return Variable_Global_SetVar(id, index, value);
    case VM_SCOPE_BUILTIN:
      return WriteBuiltIn(exec, id, index, value);
    case VM_SCOPE_LOCAL: {
      RValue* slot = LocalSlot(exec, id);
      if (slot == nullptr) return true;
      // Keeps the locals object on the context stack while SET_RValue runs, so it has to stay in
      // scope until the store is over.
      ContextStackScope context(exec->pLocals);
      SET_RValue(slot, value, exec->pLocals, index);
      // Success is read from a global flag that is not cleared here. It must be false before the
      // write starts, or an earlier error would make this store look failed.
      return !g_fIndexOutOfRange;
    }
    case VM_SCOPE_LOCAL_OR_SELF:
      // Unlike the read of this scope, the store never tries the locals: a declared global takes
      // the value, otherwise self does.
      if (Variable_Global_Declared(id)) return Variable_Global_SetVar(id, index, value);
      return Variable_SetValue_Direct(Self(exec), id, index, value);
    case VM_SCOPE_STACK: {
      const uint32_t kind = values->Kind();
      if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
          kind == VALUE_REF)
        return Variable_SetValue(INT32_RValue(values), id, index, value);
      if ((kind == VALUE_PTR || kind == VALUE_OBJECT) && values->pObj != nullptr)
        return Variable_SetValue_Direct(values->pObj, id, index, value);
      if (!g_fJSIgnoreBadRefs)
        VM_Error(exec, "Variable %s.%s(%d, %d) cannot be resolved.",
                 Variable_GetObjectName(Self(exec), Other(exec), scope), VariableName(id), id, index);
      return true;
    }
    case VM_SCOPE_KEYED:
      return WriteKeyed(exec, &values[1], &values[0], value, id, index);
    case VM_SCOPE_ENCLOSING_ARGUMENT: {
      RValue* argument = EnclosingArgument(exec, id);
      if (argument == nullptr) {
        VM_Error(exec, "Unable to find any instance for argument scope '%d / %d'", id & 0xFF,
                 (id >> 8) & 0xFF);
        return true;
      }
      RValue_Assign(argument, value);
      return true;
    }
    case VM_SCOPE_ARGUMENTS: {
      int32_t number = 0;
      int32_t element = 0;
      if (!ArgumentReference(id, index, number, element)) return false;
      RValue* argument = Argument(exec, number);
      if (argument == nullptr) {
        // The argument number and the count are left in globals for the error message. Storing to
        // argument 3 of a call that passed 2 records 3 and 2.
        g_fIndexOutOfRange = true;
        g_nIndexOutOfRange1 = number;
        g_nMaxIndexRange1 = exec->argumentCount;
        return false;
      }
      SET_RValue(argument, value, Self(exec), element);
      return !g_fIndexOutOfRange;
    }
    case VM_SCOPE_STATIC: {
      if (exec->pCCode == nullptr) return false;
      QJObjectBase* statics = exec->pCCode->GetStatic();
      // A numbered slot of the statics object is written directly. An id without such a slot goes
      // through the general setter, which looks the variable up on the same object.
      if (RValue* slot = VM_ObjectSlot(statics, id)) {
        SET_RValue(slot, value, statics, index);
        return !g_fIndexOutOfRange;
      }
      return Variable_SetValue_Direct(statics, id, index, value);
    }
    default:
      VM_Error(exec, "Pop :: Execution Error - Variable references invalid object (%d).%s", scope,
               VariableName(id));
      return true;
  }
}
