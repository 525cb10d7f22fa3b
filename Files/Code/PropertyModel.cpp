/*
 * Gives script objects JavaScript-like properties: lookup along prototypes, permission flags,
 * getters and setters, arguments objects and keyed array access. A read asks the own-property hook
 * of one object after another along the chain and runs a getter it finds for the object first
 * asked. A write first checks that it is allowed, then runs a setter or defines the property
 * through the define hook. Own-property lookups give bitwise copies that carry the flags and must
 * not be released. Arrays and arguments objects keep their elements in a second object, held in
 * member 1.
 */
#include "Files/Code/PropertyModel.h"

#include <cstring>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/VM.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// A routine kept in a "[[Call_Cpp_Builtin]]" member: (self, argument count, value).
using CppBuiltinFunc = void (*)(QJObjectBase* self, int argumentCount, RValue* value);

// Unset means that no property is there, whereas undefined is a value that a property can hold.
bool IsUnset(const RValue& value) { return value.Kind() == VALUE_UNSET; }
// For the places where a property or accessor half holding undefined is treated like a missing
// one.
bool IsUnsetOrUndefined(const RValue& value) {
  return value.Kind() == VALUE_UNSET || value.Kind() == VALUE_UNDEFINED;
}

// A name made only of ASCII decimal digits; its number, saturated.
bool DigitsOnly(const char* name, uint64_t* number) {
  uint64_t value = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Stops growing once the value passes 32 bits. The multiplication therefore cannot overflow,
    // and the result is still larger than any 32-bit element count it is compared with.
    value = value > 0xFFFFFFFFull ? value : value * 10 + static_cast<uint64_t>(*p - '0');
  }
  *number = value;
  // Leading zeros are accepted, so "007" gives 7, and an empty name gives 0.
  return true;
}

bool ClassIs(const QJObjectBase* object, const char* name) {
  return object->m_class != nullptr && std::strcmp(object->m_class, name) == 0;
}

// The cell of member id for storing: a flat slot or a map member.
RValue* MemberCell(QJObjectBase* object, int id) {
  // The id is the index into the flat array. Negative ids and those past its capacity go to the
  // map instead.
  if (object->m_qjvars != nullptr && id >= 0 && static_cast<uint32_t>(id) < object->m_varsCapacity) {
    return &object->m_qjvars[id];
  }
  return object->InternalGetQJVar(id);
}

// Numbers as doubles, strings by text, objects by pointer, undefined and
// null always; false for every other pairing.
bool SameKindSameValue(const RValue& a, const RValue& b) {
  // Kinds must match exactly: a real 1 and an int32 1 are not the same value here.
  if (a.Kind() != b.Kind()) return false;
  switch (a.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return a.val == b.val;
    case VALUE_STRING: {
      const char* left = RValue_StringText(&a);
      const char* right = RValue_StringText(&b);
      // A string without text compares equal to an empty one.
      return std::strcmp(left ? left : "", right ? right : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_OBJECT:
      return a.pObj == b.pObj;
    default:
      return false;
  }
}

// Used for arrays as well as arguments objects. Null means that there is no element object, and
// callers must check for it.
QJObjectBase* MappedValues(QJObjectBase* arguments) {
  RValue* cell = JS_InternalMemberRead(arguments, 1);
  return cell != nullptr && cell->Kind() == VALUE_OBJECT ? cell->pObj : nullptr;
}

// Does not parse text: strings and other kinds outside the list count as 0.
double NumberOf(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return value.val;
    case VALUE_INT32:
      return value.v32;
    case VALUE_INT64:
      return static_cast<double>(value.v64);
    default:
      return 0;
  }
}

// Runs the getter (argument null) or the setter (one argument) of an accessor
// for object; the routine's result goes to result.
void RunAccessorMethod(QJObjectBase* object, QJObjectBase* methodObject, RValue* result, RValue* argument) {
  // Tries script bytecode first, then a C++ routine, then a built-in kept in a named member, and
  // runs the first one present. When there is none, result keeps what the caller put there.
  auto* method = static_cast<CScriptRef*>(methodObject);
  auto* self = reinterpret_cast<CInstance*>(object);
  const int argumentCount = argument != nullptr ? 1 : 0;
  CCode* code = method->m_callScript != nullptr ? VM_ScriptBytecode(method->m_callScript) : nullptr;
  if (code != nullptr) {
    QJObjectBase* locals = QJAllocLocalStackNew(g_nLocalVariables);
    if (locals != nullptr && method->m_tag.Kind() == VALUE_OBJECT) locals->m_pPrev = method->m_tag.pObj;
    RValue argumentsObject;
    RValue_SetUnset(&argumentsObject);
    // Built just for code whose flags say that it uses the arguments object; other code gets a
    // null pointer for it.
    if (code->m_flags & CODE_FLAG_USES_ARGUMENTS) {
      CreateArgumentsObject(&argumentsObject, method, argumentCount, argument, false);
    }
    ContextStackScope scope(object);
    VM::Exec(code, self, self, result, locals, argumentCount, argument, 0,
            argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.pObj : nullptr);
    return;
  }
  if (method->m_callCpp != nullptr) {
    ContextStackScope scope(object);
    method->m_callCpp(*result, self, self, argumentCount, argument);
    return;
  }
  RValue* builtin = method->FindValue("[[Call_Cpp_Builtin]]");
  if (builtin != nullptr && builtin->Kind() == VALUE_PTR && builtin->ptr != nullptr) {
    ContextStackScope scope(object);
    // One pointer serves both directions: a setter finds its argument there and a getter writes
    // its result there. The count passed is 0 either way.
    reinterpret_cast<CppBuiltinFunc>(builtin->ptr)(object, 0, argument != nullptr ? argument : result);
  }
}

}  // namespace

// ---- hooks ----

GetOwnPropertyFunc JS_FindGetOwnPropertyHook(QJObjectBase* object) {
  // The nearest object with a hook decides, so a hook on a prototype also serves the objects below
  // it that have none of their own.
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    if (o->m_getOwnProperty != nullptr) return o->m_getOwnProperty;
  }
  return nullptr;
}

// Searches like the lookup above, but a null answer does not end a definition:
// JS_DefineOwnProperty then uses the internal routine.
DefineOwnPropertyFunc JS_FindDefineOwnPropertyHook(QJObjectBase* object) {
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    if (o->m_defineOwnProperty != nullptr) return o->m_defineOwnProperty;
  }
  return nullptr;
}

DeletePropertyFunc JS_FindDeletePropertyHook(QJObjectBase* object) {
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    if (o->m_deleteProperty != nullptr) return o->m_deleteProperty;
  }
  return nullptr;
}

void JS_SetStandardHooks(QJObjectBase* object) {
  object->m_getOwnProperty = JS_DefaultGetOwnProperty;
  object->m_deleteProperty = JS_DeleteProperty;
  object->m_defineOwnProperty = JS_DefineOwnProperty_Internal;
}

void JS_DefaultGetOwnProperty(QJObjectBase* object, RValue* result, const char* name) {
  RValue_SetUnset(result);
  // This lookup reads the map alone and does not see flat slots, so an object without a map has no
  // property here.
  if (object->m_qjvarsMap == nullptr) return;
  const int id = Code_Variable_FindAlloc_Slot_From_Name(object, name);
  const RValue* cell = object->m_qjvarsMap->Find(id);
  // The flags come along in the copy, which lets callers test permissions on the result itself.
  if (cell != nullptr) *result = *cell;
}

void JS_GetOwnProperty(QJObjectBase* object, RValue* result, const char* name) {
  GetOwnPropertyFunc hook = JS_FindGetOwnPropertyHook(object);
  // With no hook anywhere on the chain, every name reads as absent.
  if (hook == nullptr) {
    RValue_SetUnset(result);
    return;
  }
  hook(object, result, name);
}

void JS_GetProperty(QJObjectBase* object, RValue* result, const char* name) {
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    JS_GetOwnProperty(o, result, name);
    // Unset alone lets the search go on. A property holding undefined on a nearer object hides one
    // of the same name further up.
    if (!IsUnset(*result)) return;
  }
  RValue_SetUnset(result);
}

bool JS_HasProperty(QJObjectBase* object, const char* name) {
  RValue found;
  // Finds an accessor without running it, so a property with nothing but a setter exists as well.
  JS_GetProperty(object, &found, name);
  return !IsUnset(found);
}

void F_JS_Object_Get(QJObjectBase* object, RValue* result, const char* name) {
  JS_GetProperty(object, result, name);
  if (!JS_IsAccessorValue(result)) return;
  const RValue* getter = JS_InternalMemberRead(result->pObj, 0);
  // A property that has a setter but no getter reads as undefined.
  if (getter == nullptr || IsUnsetOrUndefined(*getter)) {
    RValue_SetUndefined(result);
    return;
  }
  RValue accessor = *result;
  RValue fresh;
  // A getter with nothing to run leaves fresh alone, so it must already be undefined.
  RValue_SetUndefined(&fresh);
  // The getter runs for the object that was asked, even when a prototype holds the accessor.
  Call_Accessor_Get(object, &fresh, &accessor);
  *result = fresh;
}

bool JS_CanPut(QJObjectBase* object, const char* name) {
  RValue own;
  JS_GetOwnProperty(object, &own, name);
  if (JS_IsAccessorValue(&own)) {
    // An own accessor can be written to if it has a setter; its writable flag plays no part.
    const RValue* setter = JS_InternalMemberRead(own.pObj, 1);
    return setter != nullptr && !IsUnsetOrUndefined(*setter);
  }
  if (!IsUnsetOrUndefined(own)) return (own.flags & MEMBER_WRITABLE) != 0;
  // With no prototype to consult, the question is just whether a new property may be added.
  if (object->m_pPrototype == nullptr) return object->IsExtensible();
  RValue inherited;
  JS_GetProperty(object, &inherited, name);
  if (IsUnsetOrUndefined(inherited) || JS_IsAccessorValue(&inherited)) return object->IsExtensible();
  // A read-only value on a prototype blocks the write, even though the new value would be stored
  // on object itself.
  return (inherited.flags & MEMBER_WRITABLE) != 0;
}

void JS_Object_Put(QJObjectBase* object, RValue* value, const char* name, bool throwFlag) {
  // A refused write is silent unless throwFlag asks for an error.
  if (!JS_CanPut(object, name)) {
    if (throwFlag) QJError("NoMessage");
    return;
  }
  RValue own;
  JS_GetOwnProperty(object, &own, name);
  if (!IsUnset(own) && !JS_IsAccessorValue(&own)) {
    // Replacing a value keeps the property's old flags, so an assignment does not change what is
    // allowed on it later.
    RValue copy = *value;
    copy.flags = own.flags;
    uint64_t index = 0;
    if (ClassIs(object, "Array")) {
      // An index goes into the element object as a real key, while a name such as "length" stays a
      // property of the array itself.
      if (DigitsOnly(name, &index)) {
        RValue target, key;
        RValue_SetObject(&target, object);
        RValue_SetReal(&key, static_cast<double>(index));
        JSArrayPut(&target, &key, &copy);
      } else {
        JS_DefineOwnProperty(object, name, &copy, false);
      }
    } else if (ClassIs(object, "Arguments")) {
      JS_Argument_Put(object, &copy, name);
    } else {
      JS_DefineOwnProperty(object, name, &copy, throwFlag);
    }
    return;
  }
  // Looks for the nearest property of this name. If it is an accessor, its setter gets the value
  // with object as self. If it is a plain value, the search ends and a new property on object will
  // hide it.
  for (QJObjectBase* o = object; o != nullptr; o = o->m_pPrototype) {
    RValue found;
    JS_GetOwnProperty(o, &found, name);
    if (IsUnset(found)) continue;
    if (JS_IsAccessorValue(&found)) {
      Call_Accessor_Set(object, value, &found);
      return;
    }
    break;
  }
  RValue fresh = *value;
  // Flags that came with the value are dropped, because a property created by assignment starts
  // with the default ones.
  fresh.flags = MEMBER_DEFAULT;
  JS_DefineOwnProperty(object, name, &fresh, throwFlag);
}

int JS_DefineOwnProperty(QJObjectBase* object, const char* name, RValue* descriptor, bool throwFlag) {
  DefineOwnPropertyFunc hook = JS_FindDefineOwnPropertyHook(object);
  // An object without any hook can still be given properties, although reading one without a hook
  // finds nothing.
  if (hook == nullptr) hook = JS_DefineOwnProperty_Internal;
  return hook(object, name, descriptor, throwFlag);
}

int JS_DefineOwnPropertyRV(QJObjectBase* object, RValue* name, RValue* descriptor, bool throwFlag) {
  const char* text = RValue_StringText(name);
  return JS_DefineOwnProperty(object, text ? text : "", descriptor, throwFlag);
}

int JS_DefineOwnProperty_Internal(QJObjectBase* object, const char* name, RValue* descriptor,
                                  bool throwFlag) {
  ContextStackScope whole(object);
  // The answer for a refusal: 0, or 2 when the caller asked for an error. A property that was
  // stored, or that already was as wanted, gives 1.
  const int refused = throwFlag ? 2 : 0;
  RValue current;
  JS_GetOwnProperty(object, &current, name);

  // A property that is absent or undefined is stored as a new one. Just the extensible flag is
  // asked, not the rules for changing existing properties below.
  if (IsUnsetOrUndefined(current)) {
    if (!object->IsExtensible()) return refused;
    const int id = Code_Variable_FindAlloc_Slot_From_Name(object, name);
    RValue* cell = MemberCell(object, id);
    RValue_Assign(cell, descriptor);
    cell->flags = descriptor->flags;
    return 1;
  }
  if (IsUnset(*descriptor)) return 1;
  // Comes before the permission checks, so repeating an identical definition succeeds even on a
  // locked property.
  if (SameKindSameValue(current, *descriptor) && current.flags == descriptor->flags) return 1;

  const uint32_t held = current.flags;
  uint32_t wanted = descriptor->flags;
  // Without the configurable flag a property cannot become configurable again, nor can a hidden
  // one become enumerable.
  if (!(held & MEMBER_CONFIGURABLE)) {
    if (wanted & MEMBER_CONFIGURABLE) return refused;
    if ((wanted & MEMBER_ENUMERABLE) && !(held & MEMBER_ENUMERABLE)) return refused;
  }
  const bool currentIsAccessor = JS_IsAccessorValue(&current);
  if (JS_IsAccessorValue(descriptor)) {
    if (!currentIsAccessor) {
      // Turning a value into an accessor, or an accessor into a value further down, needs the
      // configurable flag.
      if (!(held & MEMBER_CONFIGURABLE)) return refused;
      // The two lowest flag bits survive only if the property already had them; higher bits stay
      // as requested. Held 1 and wanted 7 give 5.
      wanted &= held | ~3u;
    } else {
      QJError("these are both accessors i guess??");
    }
  } else if (currentIsAccessor) {
    if (!(held & MEMBER_CONFIGURABLE)) return refused;
    wanted &= held | ~3u;
  } else if (!(held & (MEMBER_CONFIGURABLE | MEMBER_WRITABLE))) {
    // Neither configurable nor writable: the property may be defined again only with the same
    // value, and without asking for the writable flag.
    if (wanted & MEMBER_WRITABLE) return refused;
    if (!JS_SameValue(&current, descriptor)) return refused;
  }

  const int id = Code_Variable_Find_Slot_From_Name(object, name);
  // The name has no slot to store into, so the member is added with the flags worked out above.
  if (id < 0) {
    object->Add(name, *descriptor, static_cast<int>(wanted));
    return 1;
  }
  RValue* cell = MemberCell(object, id);
  {
    ContextStackScope store(object);
    RValue_Assign(cell, descriptor);
  }
  // Takes wanted rather than the descriptor's flags, since the masking above can make the two
  // differ.
  cell->flags = wanted;
  return 1;
}

void JS_DeleteProperty(QJObjectBase* object, RValue* result, const char* name, bool strict) {
  // Makes result a false bool first; answer then changes just its number, so result is a bool on
  // each return path.
  RValue_SetBool(result, false);
  auto answer = [result](bool truth) { result->val = truth ? 1.0 : 0.0; };
  uint64_t index = 0;
  // The empty name is excluded by hand because DigitsOnly accepts it as 0, which would delete the
  // first element.
  if (*name != '\0' && DigitsOnly(name, &index) &&
      (ClassIs(object, "Array") || ClassIs(object, "Arguments"))) {
    QJObjectBase* elements = MappedValues(object);
    if (elements == nullptr || elements->m_qjvars == nullptr || index >= elements->m_numVars)
      return answer(false);
    RValue* slot = &elements->m_qjvars[index];
    // The element's reference goes with it.
    FREE_RValue(slot);
    // The slot becomes undefined and the count is unchanged, so the elements after it keep their
    // indices.
    RValue_SetUndefined(slot);
    return answer(true);
  }
  const int id = Code_Variable_Find_Slot_From_Name(object, name);
  // Deleting a property that does not exist counts as success, as in JavaScript.
  if (id < 0) return answer(true);
  RValue* cell = object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity
                     ? &object->m_qjvars[id]
                     : object->InternalReadQJVar(id);
  if (cell == nullptr || IsUnset(*cell)) return answer(true);
  if (cell->flags & MEMBER_CONFIGURABLE) {
    FREE_RValue(cell);
    // Unset rather than undefined, so later lookups pass over this cell and can find the name on a
    // prototype again.
    RValue_SetUnset(cell);
    return answer(true);
  }
  if (strict) QJError("Trying to delete a non-configurable variable in a strict mode script.");
  answer(false);
}

bool JS_SameValue(const RValue* a, const RValue* b) { return SameKindSameValue(*a, *b); }

// ---- accessors ----

bool JS_IsAccessorValue(const RValue* value) {
  // An accessor is stored as an ordinary object value and differs only in the kind of that object.
  // Code that reads a property must test for it before using the value as data.
  return value->Kind() == VALUE_OBJECT && value->pObj != nullptr &&
         value->pObj->m_kind == OBJECT_KIND_ACCESSOR;
}

RValue* JS_InternalMember(QJObjectBase* object, int id) { return MemberCell(object, id); }

RValue* JS_InternalMemberRead(QJObjectBase* object, int id) {
  // A negative id turns into a very large unsigned number, fails the range test and goes to the
  // map.
  if (object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity)
    return &object->m_qjvars[id];
  return object->InternalReadQJVar(id);
}

QJObjectBase* JS_NewAccessor(QJObjectBase* getter, QJObjectBase* setter) {
  // Slot 0 is for the getter and slot 1 for the setter; the functions that read accessors rely on
  // this order.
  QJObjectBase* accessor = QJObjectBase::Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
  QJObjectBase* methods[2] = {getter, setter};
  for (int i = 0; i < 2; ++i) {
    RValue* slot = &accessor->m_qjvars[i];
    // Stays unset when no method is given, which is how readers recognise a missing getter or
    // setter.
    RValue_SetUnset(slot);
    if (methods[i] == nullptr) continue;
    slot->pObj = methods[i];
    // The slot has its own kind instead of the object kind, so readers take pObj from it directly
    // once they know that it is set.
    slot->kind = VALUE_ACCESSOR;
    DeterminePotentialRoot(accessor, methods[i]);
  }
  return accessor;
}

QJObjectBase* JS_SetupProperty(TRoutine getter, TRoutine setter) {
  // A null routine leaves that half of the accessor unset. Without a setter, JS_CanPut refuses
  // writes to the property.
  QJObjectBase* get = getter != nullptr ? JS_SetupFunction(getter, 0, false) : nullptr;
  QJObjectBase* set = setter != nullptr ? JS_SetupFunction(setter, 0, false) : nullptr;
  return JS_NewAccessor(get, set);
}

void Call_Accessor_Get(QJObjectBase* object, RValue* result, RValue* accessor) {
  if (!JS_IsAccessorValue(accessor)) return;
  const RValue* getter = JS_InternalMemberRead(accessor->pObj, 0);
  if (getter == nullptr || IsUnset(*getter)) {
    RValue_SetUndefined(result);
    return;
  }
  // Here result keeps what the caller set, unlike the missing getter above, which makes it
  // undefined.
  if (getter->pObj == nullptr) return;
  RunAccessorMethod(object, getter->pObj, result, nullptr);
}

void Call_Accessor_Set(QJObjectBase* object, RValue* value, RValue* accessor) {
  if (!JS_IsAccessorValue(accessor)) return;
  const RValue* setter = JS_InternalMemberRead(accessor->pObj, 1);
  if (setter == nullptr || IsUnset(*setter)) {
    // The value is dropped and the accessor passed in is marked undefined. For JS_Object_Put that
    // is a local copy, so the stored property does not change.
    accessor->kind = VALUE_UNDEFINED;
    return;
  }
  if (setter->pObj == nullptr) return;
  // RunAccessorMethod casts to CScriptRef without a check, so the kind must be tested here.
  if (setter->pObj->m_kind != OBJECT_KIND_SCRIPTREF) {
    QJError("accessor setter is not a method");
    return;
  }
  RValue discarded;
  RValue_SetUndefined(&discarded);
  RunAccessorMethod(object, setter->pObj, &discarded, value);
  // Nobody reads what a setter returns, but it may hold a reference that has to be released.
  FREE_RValue(&discarded);
}

// ---- the arguments object ----

void CreateArgumentsObject(RValue* result, CScriptRef* method, int argumentCount, RValue* arguments,
                           bool strict) {
  JS_StandardBuiltInObjectConstructor(*result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = result->pObj;
  ContextStackScope scope(object);
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  object->m_getOwnProperty = JS_Argument_Get;
  object->m_class = "Arguments";
  // Tells how many arguments were passed, even when more slots than that are made below.
  object->Add("length", argumentCount, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);

  RValue declared;
  JS_GetProperty(method, &declared, "length");
  const double length = IsUnset(declared) ? 0 : NumberOf(declared);
  int slots = argumentCount;
  // There is a slot for each declared parameter: one argument for a method of length 3 gives three
  // slots, the last two undefined. The cap keeps the conversion within an int.
  if (length > slots) slots = length > 0x7FFFFFF ? 0x7FFFFFF : static_cast<int>(length);

  QJObjectBase* mapped =
      QJObjectBase::Alloc(static_cast<uint32_t>(slots), VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
  for (int i = 0; i < slots; ++i) RValue_SetUndefined(&mapped->m_qjvars[i]);
  // Member 1 is where MappedValues looks, so indexed reads and writes find the elements from here
  // on.
  RValue_SetObject(JS_InternalMember(object, 1), mapped);
  DeterminePotentialRoot(object, mapped);
  {
    ContextStackScope copying(mapped);
    for (int i = argumentCount - 1; i >= 0; --i) {
      // The elements are cells of their own, so storing into one later leaves the caller's
      // argument array as it was.
      COPY_RValue(&mapped->m_qjvars[i], &arguments[i]);
      mapped->m_qjvars[i].flags = MEMBER_DEFAULT;
    }
  }
  // Strict callers get no link from the arguments back to the method.
  if (!strict) {
    RValue callee;
    RValue_SetObject(&callee, method);
    callee.flags = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;
    JS_DefineOwnProperty(object, "callee", &callee, false);
  }
}

void JS_Argument_Get(QJObjectBase* object, RValue* result, const char* name) {
  uint64_t index = 0;
  QJObjectBase* mapped = MappedValues(object);
  // Indices below the slot count are answered from the elements. Other names, such as "length" and
  // "callee", go on to the ordinary lookup.
  if (mapped != nullptr && DigitsOnly(name, &index) && index < mapped->m_numVars &&
      mapped->m_qjvars != nullptr) {
    // A bitwise copy like every other lookup, so readers never own it.
    *result = mapped->m_qjvars[index];
    return;
  }
  JS_DefaultGetOwnProperty(object, result, name);
}

void JS_Argument_Put(QJObjectBase* object, RValue* value, const char* name) {
  ContextStackScope scope(object);
  uint64_t index = 0;
  QJObjectBase* mapped = MappedValues(object);
  if (mapped != nullptr && DigitsOnly(name, &index) && index < mapped->m_numVars &&
      mapped->m_qjvars != nullptr) {
    // The element belongs to mapped and not to the arguments object, so mapped is put on the
    // context stack for the store.
    ContextStackScope store(mapped);
    RValue* slot = &mapped->m_qjvars[index];
    RValue_Assign(slot, value);
    // The flags travel with the value; JS_Object_Put has already copied the old ones into it.
    slot->flags = value->flags;
    return;
  }
  JS_DefineOwnProperty(object, name, value, false);
}

// ---- keyed access ----

bool JSArrayGet(RValue* target, RValue* key, RValue* result) {
  // False means that the target is no object, or that a struct has no such key. On an array, an
  // index out of range is not a failure: it gives undefined and true.
  if (target->Kind() != VALUE_OBJECT || target->pObj == nullptr) return false;
  QJObjectBase* object = target->pObj;
  if (!ClassIs(object, "Array")) {
    const char* name = RValue_StringText(key);
    if (name == nullptr) {
      QJError("keyed access to a struct needs a string key");
      return false;
    }
    RValue* found = object->FindValue(name);
    if (found == nullptr) return false;
    RValue_Assign(result, found);
    return true;
  }
  QJObjectBase* elements = MappedValues(object);
  if (key->Kind() == VALUE_UNDEFINED || elements == nullptr) {
    // The old content is released first, so result must hold a valid value when this is called.
    FREE_RValue(result);
    RValue_SetUndefined(result);
    return true;
  }
  // A fraction is cut toward zero, so 2.7 reads element 2.
  const int32_t index = key->Kind() == VALUE_INT32 ? key->v32 : static_cast<int32_t>(NumberOf(*key));
  if (index < 0 || static_cast<uint32_t>(index) >= elements->m_numVars || elements->m_qjvars == nullptr) {
    FREE_RValue(result);
    RValue_SetUndefined(result);
    return true;
  }
  RValue_Assign(result, &elements->m_qjvars[index]);
  return true;
}

bool JSArrayPut(RValue* target, RValue* key, RValue* value) {
  if (target->Kind() != VALUE_OBJECT || target->pObj == nullptr) return false;
  QJObjectBase* object = target->pObj;
  const char* name = RValue_StringText(key);
  if (!ClassIs(object, "Array")) {
    if (name == nullptr) {
      QJError("keyed access to a struct needs a string key");
      return false;
    }
    // A struct that may not grow skips the store and still answers true, so true does not prove
    // that the value was stored.
    if (object->IsExtensible()) object->Add(name, *value, 0);
    return true;
  }
  QJObjectBase* elements = MappedValues(object);
  if (elements == nullptr) return true;
  // A text key becomes a named member of the element object, not an indexed element. This is why
  // JS_Object_Put turns names made of digits into a real key first.
  if (name != nullptr) {
    elements->Add(name, *value, 0);
    return true;
  }
  const double number = NumberOf(*key);
  // Written as a negated comparison so that NaN is refused as well. The round trip through an
  // integer refuses fractions: 1.5 comes back as 1. The upper limit leaves room for index + 1 in
  // an int.
  if (key->Kind() != VALUE_REAL || !(number >= 0) ||
      number != static_cast<double>(static_cast<int64_t>(number)) || number > 0x7FFFFFFE) {
    QJError("array index must be a non-negative integer");
    return false;
  }
  SetArrayEntry(elements, static_cast<int>(number), value);
  return true;
}

void SetArrayEntry(QJObjectBase* elements, int index, RValue* value) {
  if (index < 0) return;
  ContextStackScope scope(elements);
  const uint32_t wanted = static_cast<uint32_t>(index);
  if (wanted >= elements->m_varsCapacity || elements->m_qjvars == nullptr) {
    // Without an array the old capacity counts as 0, so every slot of the new one gets
    // initialised.
    const uint32_t old = elements->m_qjvars != nullptr ? elements->m_varsCapacity : 0;
    // Growing by half spares a run of appends from reallocating each time. With capacity 10, index
    // 10 gives 15 slots, while index 40 needs 41 and gets exactly that.
    uint32_t grown = elements->m_varsCapacity * 3 / 2;
    if (grown < wanted + 1) grown = wanted + 1;
    elements->m_qjvars = static_cast<RValue*>(QJRealloc(elements->m_qjvars, sizeof(RValue) * grown));
    for (uint32_t i = old; i < grown; ++i) {
      // Memory from a reallocation holds no valid values. The slots need one before the gap check
      // reads them or RValue_Assign writes over them.
      RValue_SetUnset(&elements->m_qjvars[i]);
    }
    elements->m_varsCapacity = grown;
  }
  if (wanted >= elements->m_numVars) {
    // Fills the gap between the old end and the new element: storing at index 5 in an array of two
    // makes elements 2, 3 and 4 undefined.
    for (uint32_t i = elements->m_numVars; i < wanted; ++i) {
      if (IsUnset(elements->m_qjvars[i])) RValue_SetUndefined(&elements->m_qjvars[i]);
    }
    elements->m_numVars = wanted + 1;
  }
  RValue* slot = &elements->m_qjvars[wanted];
  RValue_Assign(slot, value);
  // Elements get these two flags whatever flags the value carried.
  slot->flags = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;
}
