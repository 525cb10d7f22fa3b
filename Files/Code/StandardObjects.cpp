/*
 * Builds plain structs, their common prototype and native method objects, runs method values and
 * writes structs as text. Calls through a method value first settle self and other from the
 * method's bound object, then reach Call_ScriptRef_Direct, which picks bytecode, a native routine
 * or a compiled function. Structs and methods get the same standard hooks, and prototype links
 * made here form the chains that HasInstance and the text form walk. The object prototype is made
 * once and shared through a global until it is reset.
 */
#include "Files/Code/StandardObjects.h"

#include <cstring>
#include <vector>

#include "Files/Code/ArgumentPointers.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/InterpretedExceptions.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StrBuilder.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/TextForm.h"
#include "Files/Code/VM.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

QJObjectBase* g_QJJSStandardBuiltInObjectPrototype = nullptr;
int g_staticSlotIndex = -1;

namespace {

// Reads the method's "length" member as the number of declared arguments; a missing member or one
// that is not a number counts as 0. The member's slot is looked up on the first call and kept.
double LengthOf(CScriptRef* method) {
  static int lengthSlot = -1;
  if (lengthSlot < 0) lengthSlot = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "length");
  const RValue* length = method->InternalReadQJVar(lengthSlot);
  if (length == nullptr) return 0;
  switch (length->Kind()) {
    case VALUE_REAL:
      return length->val;
    case VALUE_INT32:
      return length->v32;
    case VALUE_INT64:
      return static_cast<double>(length->v64);
    default:
      return 0;
  }
}

void RunBytecode(CCode* code, CInstance* self, CInstance* other, RValue& result, CScriptRef* method,
                 int argumentCount, RValue* arguments) {
  QJObjectBase* locals = QJAllocLocalStackNew(g_nLocalVariables);
  // Links the new locals to the object in the method's tag, when it holds one, before any bytecode
  // runs.
  if (locals != nullptr && method->m_tag.Kind() == VALUE_OBJECT) locals->m_pPrev = method->m_tag.pObj;
  const double length = LengthOf(method);
  int count = argumentCount;
  // The declared length can only raise the count here, and is cut to 65535. A method of length 3
  // called with 1 argument runs with 3; called with 5 it keeps all 5.
  if (length > count) count = length > 0xFFFF ? 0xFFFF : static_cast<int>(length);
  // Declared at this level because used may point into it until VM::Exec has returned. The
  // caller's array is not extended; its values are copied and the rest set to undefined.
  std::vector<RValue> padded;
  RValue* used = arguments;
  if (argumentCount < count) {
    padded.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (i < argumentCount) {
        padded[static_cast<size_t>(i)] = arguments[i];
      } else {
        RValue_SetUndefined(&padded[static_cast<size_t>(i)]);
      }
    }
    used = padded.data();
  }
  RValue argumentsObject;
  RValue_SetUnset(&argumentsObject);
  // The arguments object is built only for code flagged as using it; otherwise VM::Exec gets null.
  if (code->m_flags & CODE_FLAG_USES_ARGUMENTS)
    CreateArgumentsObject(&argumentsObject, method, count, used, false);
  VM::Exec(code, self, other, &result, locals, count, used, 0,
           argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.pObj : nullptr);
}

// Appends one listed member of the text form.
void AppendMember(QJStrBuilder& text, bool* first, const char* name, RValue* cell, QJObjectBase* self) {
  if (!*first) text << ", ";
  *first = false;
  text << name << " : ";
  if (cell->Kind() == VALUE_UNDEFINED) {
    text << "undefined";
    return;
  }
  // A struct that holds itself would otherwise be written without end, so an object already
  // visited is replaced by a fixed warning text.
  if (cell->kind == VALUE_OBJECT && STRING_HasBeenVisited(cell->pObj)) {
    text << "\"Warning: recursive struct found\"";
    return;
  }
  RValue value;
  RValue_SetUndefined(&value);
  // The cell is read through GET_RValue with self as the owner, so the text shows the value as
  // self sees it, not the raw cell.
  GET_RValue(&value, cell, self, ARRAY_INDEX_NO_INDEX, false, false);
  // Strings of a struct appear quoted, as they do inside arrays.
  if (const char* string = RValue_StringText(&value)) {
    text << "\"" << string << "\"";
  } else {
    text << &value;
  }
  // The builder has copied the text by now, so the value read above can be released.
  FREE_RValue(&value);
}

// True for names such as "@@x"; "@x" is listed. A name of one character is fine, as the second
// test then meets the terminator.
bool HiddenName(const char* name) { return name[0] == '@' && name[1] == '@'; }

}  // namespace

// ---- standard objects ----

QJObjectBase* Create_StandardBuiltInObjectPrototype() {
  if (g_QJJSStandardBuiltInObjectPrototype != nullptr) return g_QJJSStandardBuiltInObjectPrototype;
  QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
  // Stored before the members are added, so a call back into this method while they are being made
  // returns this object and not a second one.
  g_QJJSStandardBuiltInObjectPrototype = prototype;
  prototype->m_class = "Object";
  prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(prototype);
  prototype->Add("toString", JS_SetupFunction(F_KZL_Object_prototype_toString, 0, false),
                 MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
  AddGlobalObject(prototype);
  return prototype;
}

void StandardObjects_Reset() { g_QJJSStandardBuiltInObjectPrototype = nullptr; }

void JS_StandardBuiltInObjectConstructor(RValue& result, CInstance*, CInstance*, int, RValue*) {
  QJObjectBase* prototype = Create_StandardBuiltInObjectPrototype();
  // The old value goes first, because QJSetInstance then writes the new object into result.
  FREE_RValue(&result);
  result.flags = 0;
  QJSetInstance(&result);
  QJObjectBase* object = result.pObj;
  object->m_pPrototype = prototype;
  object->m_class = "Object";
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  // Each prototype link stored in this file on an existing object is followed by this call, holder
  // first and held object second; a new link needs the same.
  DeterminePotentialRoot(object, prototype);
}

// Makes a method whose routine sits in m_callCpp, with no script set here, so
// Call_ScriptRef_Direct reaches the native branch. Only a constructor gets a construct operation,
// which yields a plain struct and does not run routine.
QJObjectBase* JS_SetupFunction(TRoutine routine, int argumentCount, bool constructor) {
  RValue value;
  QJSetScriptRef(&value);
  auto* method = static_cast<CScriptRef*>(value.pObj);
  method->m_class = "Function";
  method->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(method);
  method->m_callCpp = routine;
  method->m_hasInstance = HasInstance;
  method->m_construct = constructor ? JS_StandardBuiltInObjectConstructor : nullptr;
  // Added without member flags, unlike toString on the object prototype, which is configurable and
  // writable.
  method->Add("length", argumentCount, 0);
  return method;
}

int HasInstance(CScriptRef* method, RValue* value) {
  if (value->Kind() != VALUE_OBJECT) return 0;
  const RValue* prototype = JS_InternalMemberRead(method, 0);
  // Tested before the null object below, so a method without a prototype object answers 2 even for
  // a null object.
  if (prototype == nullptr || prototype->Kind() != VALUE_OBJECT) return 2;
  if (value->pObj == nullptr) return 0;
  // Compares by address and starts at the value's prototype, so the value itself is not tested. If
  // A inherits from B and B from P, A is an instance of a method whose prototype is P, while P is
  // not.
  for (QJObjectBase* o = value->pObj->m_pPrototype; o != nullptr; o = o->m_pPrototype) {
    if (o == prototype->pObj) return 1;
  }
  return 0;
}

bool JS_IsCallable_Object(const QJObjectBase* object) { return IsMethodObject(object); }

bool JS_IsCallable(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF:
    case VALUE_UNSET:
      return false;
    case VALUE_OBJECT:
      return IsMethodObject(value->pObj);
    // A kind not listed above is reported as an error; if QJError returns, the value counts as not
    // callable.
    default:
      QJError("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
      return false;
  }
}

// ---- calls ----

int Call_ScriptRef_Direct(CInstance* self, CInstance* other, RValue& result, QJObjectBase* object,
                          int argumentCount, RValue* arguments) {
  auto* method = static_cast<CScriptRef*>(object);
  // A method may name a script that has no bytecode; the native and compiled targets are then
  // tried in turn. With no target at all nothing runs and result is left alone.
  CCode* code = method->m_callScript != nullptr ? VM_ScriptBytecode(method->m_callScript) : nullptr;
  if (code != nullptr) {
    RunBytecode(code, self, other, result, method, argumentCount, arguments);
  } else if (method->m_callCpp != nullptr) {
    // The scope object lives until the routine has returned, so self is the context for the whole
    // native call.
    ContextStackScope scope(AsObject(self));
    method->m_callCpp(result, self, other, argumentCount, arguments);
  } else if (method->m_callQJC != nullptr) {
    ContextStackScope scope(AsObject(self));
    // Compiled functions take an array of pointers to values, not the values themselves, so the
    // array is converted for the length of the call.
    ArgumentPointers pointers(argumentCount, arguments);
    method->m_callQJC(self, other, result, argumentCount, pointers.data());
  }
  return g_fDoExceptionUnwind ? 2 : 0;
}

int Call_ScriptRef(CInstance* self, CInstance* other, RValue& result, QJObjectBase* object, int argumentCount,
                   RValue* arguments) {
  auto* method = static_cast<CScriptRef*>(object);
  if (method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr) {
    // other must be taken before self is replaced. A method bound to B and called with self A and
    // other C runs with self B and other A; C is dropped.
    other = self;
    self = AsInstance(method->m_boundThis.pObj);
  }
  return Call_ScriptRef_Direct(self, other, result, method, argumentCount, arguments);
}

int CALL_RValue(CInstance* self, CInstance* other, RValue& result, RValue& callable, int argumentCount,
                RValue* arguments) {
  if (!IsMethodValue(callable)) return 1;
  return Call_ScriptRef(self, other, result, callable.pObj, argumentCount, arguments);
}

int Call_RValue(QJObjectBase* self, RValue& result, RValue& callable, int argumentCount, RValue* arguments) {
  if (!IsMethodValue(callable)) return 1;
  auto* method = static_cast<CScriptRef*>(callable.pObj);
  QJObjectBase* runAs = self;
  if (method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr) {
    runAs = method->m_boundThis.pObj;
  }
  // The binding is already applied, so this goes straight to the direct call; Call_ScriptRef would
  // swap again and make the bound object other as well. An unbound method gets the given self as
  // both self and other.
  return Call_ScriptRef_Direct(AsInstance(runAs), AsInstance(self), result, method, argumentCount, arguments);
}

// Builds the chain self, staticObject, parentStatic. Either end may be null: without a static
// object self ends up with no prototype, and parentStatic is not used.
void QJKZL_CopyStatic(QJObjectBase* self, QJObjectBase* staticObject, QJObjectBase* parentStatic) {
  if (staticObject != nullptr) {
    staticObject->m_pPrototype = parentStatic;
    if (parentStatic != nullptr) DeterminePotentialRoot(staticObject, parentStatic);
  }
  if (self != nullptr) {
    self->m_pPrototype = staticObject;
    if (staticObject != nullptr) DeterminePotentialRoot(self, staticObject);
  }
}

// ---- text forms ----

void F_KZL_Object_prototype_toString(RValue& result, CInstance* selfInstance, CInstance*, int, RValue*) {
  // Lists the struct's own members, then those of each prototype up the chain, in the order of the
  // hash tables and not of creation. A struct whose only listed member is s, holding hi, gives { s
  // : "hi" }; with nothing listed, two spaces stand between the braces.
  QJObjectBase* self = AsObject(selfInstance);
  QJStrBuilder text;
  text << "{ ";
  bool first = true;
  if (self != nullptr && self->m_qjvarsMap != nullptr) {
    StructVarsMap* map = self->m_qjvarsMap;
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      // A hash of 0 marks an empty table entry. It must be tested first, since such an entry has
      // no cell to rely on.
      if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET || element.id == g_staticSlotIndex)
        continue;
      const char* name = Code_Variable_Find_Name(self, element.id);
      if (HiddenName(name)) continue;
      AppendMember(text, &first, name, element.cell, self);
    }
  }
  for (QJObjectBase* o = self != nullptr ? self->m_pPrototype : nullptr; o != nullptr; o = o->m_pPrototype) {
    StructVarsMap* map = o->m_qjvarsMap;
    if (map == nullptr) continue;
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      // From prototypes only property values are listed, so inherited methods and plain values
      // stay out of the text.
      if (element.hash == 0 || !IsPropertyValue(element.cell)) continue;
      const char* name = Code_Variable_Find_Name(o, element.id);
      if (HiddenName(name)) continue;
      // Read with the struct as owner, not the prototype o, so an inherited property gives this
      // struct's value.
      AppendMember(text, &first, name, element.cell, self);
    }
  }
  text << " }";
  QJCreateString(&result, text.text());
}

void F_KZL_Method_toString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  QJObjectBase* object = AsObject(self);
  // The cast is made only once the object is known to be a method; other objects give the bare
  // word "function", as do methods without a name.
  const char* name = IsMethodObject(object) ? static_cast<CScriptRef*>(object)->m_pName : nullptr;
  if (name == nullptr || *name == '\0') {
    QJCreateString(&result, "function");
    return;
  }
  QJStrBuilder text;
  text << "function " << name;
  QJCreateString(&result, text.text());
}
