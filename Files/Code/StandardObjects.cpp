#include "Files/Code/StandardObjects.h"

#include <cstring>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CollectorStub.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/GlobalObjectStub.h"
#include "Files/Code/InterpretedExceptionsStub.h"
#include "Files/Code/InterpreterStub.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Code/StrBuilder.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/TextForm.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

QJObjectBase* g_QJJSStandardBuiltInObjectPrototype = nullptr;
int g_staticSlotIndex = -1;

namespace {

// Compiled script names carry this prefix; new finds the global function
// variable under the bare name.
constexpr size_t kCompiledScriptPrefixLength = 11;

QJObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<QJObjectBase*>(instance); }
CInstance* AsInstance(QJObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

bool IsMethodObject(const QJObjectBase* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_SCRIPTREF;
}

bool IsMethodValue(const RValue& value) { return value.Kind() == VALUE_OBJECT && IsMethodObject(value.pObj); }

void SetObjectResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  RValue_SetObject(&result, object);
}

bool ArgumentUnset(int argumentCount, RValue* arguments, int i) {
  return i >= argumentCount || arguments[i].Kind() == VALUE_UNSET;
}

// Pointers to values, kept on the stack for the usual small counts.
class ArgumentPointers {
 public:
  ArgumentPointers(int count, RValue* values) {
    if (count > kInline) m_heap.resize(static_cast<size_t>(count));
    RValue** pointers = data();
    for (int i = 0; i < count; ++i) pointers[i] = &values[i];
  }
  RValue** data() { return m_heap.empty() ? m_inline : m_heap.data(); }

 private:
  static constexpr int kInline = 16;
  RValue* m_inline[kInline] = {};
  std::vector<RValue*> m_heap;
};

// Sets a flag for the duration of a constructor call, restoring the caller's
// value also when a script error passes through.
class ConstructorCallScope {
 public:
  ConstructorCallScope() : m_saved(g_QJCConstructorCalledFromNew) { g_QJCConstructorCalledFromNew = 1; }
  ~ConstructorCallScope() { g_QJCConstructorCalledFromNew = m_saved; }
  ConstructorCallScope(const ConstructorCallScope&) = delete;
  ConstructorCallScope& operator=(const ConstructorCallScope&) = delete;

 private:
  int m_saved;
};

// Counted copies of values, released when the scope ends.
class CountedCopies {
 public:
  CountedCopies(int count, const RValue* values) : m_values(static_cast<size_t>(count > 0 ? count : 0)) {
    for (size_t i = 0; i < m_values.size(); ++i) COPY_RValue(&m_values[i], &values[i]);
  }
  ~CountedCopies() {
    for (RValue& value : m_values) FREE_RValue(&value);
  }
  CountedCopies(const CountedCopies&) = delete;
  CountedCopies& operator=(const CountedCopies&) = delete;
  RValue* data() { return m_values.empty() ? nullptr : m_values.data(); }

 private:
  std::vector<RValue> m_values;
};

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

void RunBytecode(CCode* code, CInstance* self, CInstance* other, RValue& result, CScriptRef* method, int argumentCount,
                 RValue* arguments) {
  QJObjectBase* locals = QJAllocLocalStackNew(g_nLocalVariables);
  if (locals != nullptr && method->m_tag.Kind() == VALUE_OBJECT) locals->m_pPrev = method->m_tag.pObj;
  const double length = LengthOf(method);
  int count = argumentCount;
  if (length > count) count = length > 0xFFFF ? 0xFFFF : static_cast<int>(length);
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
  argumentsObject.kind = VALUE_UNSET;
  if (code->m_flags & CODE_FLAG_USES_ARGUMENTS) CreateArgumentsObject(&argumentsObject, method, count, used, false);
  VM_Exec(code, self, other, &result, locals, count, used,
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
  if (cell->kind == VALUE_OBJECT && STRING_HasBeenVisited(cell->pObj)) {
    text << "\"Warning: recursive struct found\"";
    return;
  }
  RValue value;
  RValue_SetUndefined(&value);
  GET_RValue(&value, cell, self, ARRAY_INDEX_NO_INDEX, false, false);
  // Strings of a struct appear quoted, as they do inside arrays.
  if (const char* string = RValue_StringText(&value)) {
    text << "\"" << string << "\"";
  } else {
    text << &value;
  }
  FREE_RValue(&value);
}

bool HiddenName(const char* name) { return name[0] == '@' && name[1] == '@'; }

}  // namespace

// ---- standard objects ----

QJObjectBase* Create_StandardBuiltInObjectPrototype() {
  if (g_QJJSStandardBuiltInObjectPrototype != nullptr) return g_QJJSStandardBuiltInObjectPrototype;
  QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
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
  FREE_RValue(&result);
  result.flags = 0;
  QJSetInstance(&result);
  QJObjectBase* object = result.pObj;
  object->m_pPrototype = prototype;
  object->m_class = "Object";
  object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  JS_SetStandardHooks(object);
  DeterminePotentialRoot(object, prototype);
}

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
  method->Add("length", argumentCount, 0);
  return method;
}

int HasInstance(CScriptRef* method, RValue* value) {
  if (value->Kind() != VALUE_OBJECT) return 0;
  const RValue* prototype = JS_InternalMemberRead(method, 0);
  if (prototype == nullptr || prototype->Kind() != VALUE_OBJECT) return 2;
  if (value->pObj == nullptr) return 0;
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
    default:
      QJError("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
      return false;
  }
}

// ---- calls ----

int Call_ScriptRef_Direct(CInstance* self, CInstance* other, RValue& result, QJObjectBase* object, int argumentCount,
                          RValue* arguments) {
  auto* method = static_cast<CScriptRef*>(object);
  CCode* code = method->m_callScript != nullptr ? VM_ScriptBytecode(method->m_callScript) : nullptr;
  if (code != nullptr) {
    RunBytecode(code, self, other, result, method, argumentCount, arguments);
  } else if (method->m_callCpp != nullptr) {
    ContextStackScope scope(AsObject(self));
    method->m_callCpp(result, self, other, argumentCount, arguments);
  } else if (method->m_callQJC != nullptr) {
    ContextStackScope scope(AsObject(self));
    ArgumentPointers pointers(argumentCount, arguments);
    method->m_callQJC(self, other, result, argumentCount, pointers.data());
  }
  return g_fDoExceptionUnwind ? 2 : 0;
}

int Call_ScriptRef(CInstance* self, CInstance* other, RValue& result, QJObjectBase* object, int argumentCount,
                   RValue* arguments) {
  auto* method = static_cast<CScriptRef*>(object);
  if (method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr) {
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
  return Call_ScriptRef_Direct(AsInstance(runAs), AsInstance(self), result, method, argumentCount, arguments);
}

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
  QJObjectBase* self = AsObject(selfInstance);
  QJStrBuilder text;
  text << "{ ";
  bool first = true;
  if (self != nullptr && self->m_qjvarsMap != nullptr) {
    StructVarsMap* map = self->m_qjvarsMap;
    for (int i = 0; i < map->capacity(); ++i) {
      const StructVarsMap::Element& element = map->ElementAt(i);
      if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET || element.id == g_staticSlotIndex) continue;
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
      if (element.hash == 0 || !IsPropertyValue(element.cell)) continue;
      const char* name = Code_Variable_Find_Name(o, element.id);
      if (HiddenName(name)) continue;
      AppendMember(text, &first, name, element.cell, self);
    }
  }
  text << " }";
  QJCreateString(&result, text.text());
}

void F_KZL_Method_toString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  QJObjectBase* object = AsObject(self);
  const char* name = IsMethodObject(object) ? static_cast<CScriptRef*>(object)->m_pName : nullptr;
  if (name == nullptr || *name == '\0') {
    QJCreateString(&result, "function");
    return;
  }
  QJStrBuilder text;
  text << "function " << name;
  QJCreateString(&result, text.text());
}

// ---- new, instanceof and the internal built-ins ----

void F_JSNewKZLObject(RValue& result, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* made = result.pObj;
  RValue unset;
  unset.v64 = 0;
  unset.flags = 0;
  unset.kind = VALUE_UNSET;
  RValue constructor = argumentCount >= 1 ? arguments[0] : unset;
  if (constructor.Kind() == VALUE_OBJECT) {
    // taken as it is
  } else if (constructor.Kind() == VALUE_UNSET) {
    JSThrowReferenceError("Trying to find a constructor which does not exist");
  } else {
    const int id = INT32_RValue(&constructor);
    CScript* script = id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id) ? Script_Data(id - FUNCTION_ID_SCRIPT_BASE)
                                                                          : nullptr;
    if (script != nullptr && script->m_name != nullptr) {
      const char* name = std::strlen(script->m_name) > kCompiledScriptPrefixLength
                             ? script->m_name + kCompiledScriptPrefixLength
                             : script->m_name;
      RValue* found = nullptr;
      if (g_pGlobal != nullptr) {
        const int slot = Code_Variable_Find_Slot_From_Name(g_pGlobal, name);
        if (g_pGlobal->m_qjvars != nullptr) {
          if (slot >= 0 && static_cast<uint32_t>(slot) < g_pGlobal->m_varsCapacity) found = &g_pGlobal->m_qjvars[slot];
        } else if (slot >= 0) {
          found = g_pGlobal->InternalReadQJVar(slot);
          if (found != nullptr && found->Kind() == VALUE_UNSET) found = nullptr;
        }
      }
      if (found != nullptr) {
        constructor = *found;
      } else {
        RValue methodArguments[2];
        RValue_SetObject(&methodArguments[0], nullptr);
        methodArguments[1].val = static_cast<double>(id);
        methodArguments[1].flags = 0;
        methodArguments[1].kind = VALUE_REAL;
        RValue method;
        RValue_SetUndefined(&method);
        F_Method(method, nullptr, nullptr, 2, methodArguments);
        if (g_pGlobal != nullptr) {
          RValue* stored = g_pGlobal->Add(name, method, 0);
          if (stored != nullptr) constructor = *stored;
          FREE_RValue(&method);
        } else {
          // Without a global object the method stays alive as a global root.
          if (method.Kind() == VALUE_OBJECT && method.pObj != nullptr) AddGlobalObject(method.pObj);
          constructor = method;
        }
      }
    }
  }

  if (!IsMethodValue(constructor)) {
    QJError("Trying to construct something that isn't a function");
    return;
  }
  auto* method = static_cast<CScriptRef*>(constructor.pObj);
  if (!(method->m_flags & OBJECT_FLAG_CONSTRUCTOR)) QJError("target function for 'new' must be a constructor");
  made->m_pPrototype = method->m_pStaticObject;
  if (method->m_pStaticObject != nullptr) DeterminePotentialRoot(made, method->m_pStaticObject);
  ContextStackScope scope(made);
  CInstance* other = method->m_boundThis.Kind() == VALUE_OBJECT && method->m_boundThis.pObj != nullptr
                         ? AsInstance(method->m_boundThis.pObj)
                         : self;
  if (method->m_callScript != nullptr && VM_ScriptBytecode(method->m_callScript) != nullptr) {
    made->m_class = method->m_callScript->m_name;
    if (made->m_pPrototype != nullptr) made->m_pPrototype->m_class = method->m_callScript->m_name;
  }
  ConstructorCallScope constructing;
  RValue discarded;
  RValue_SetUndefined(&discarded);
  const int passed = argumentCount > 1 ? argumentCount - 1 : 0;
  if (method->m_callQJC != nullptr) {
    ArgumentPointers pointers(passed, passed > 0 ? arguments + 1 : nullptr);
    method->m_callQJC(AsInstance(made), other, discarded, passed, pointers.data());
  } else {
    CountedCopies copies(passed, passed > 0 ? arguments + 1 : nullptr);
    Call_ScriptRef_Direct(AsInstance(made), other, discarded, method, passed, copies.data());
  }
  FREE_RValue(&discarded);
}

void F_NewKZLArray(RValue& result, CInstance* self, CInstance*, int argumentCount, RValue* arguments) {
  FREE_RValue(&result);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_refCount = 1;
  result.pRefArray = array;
  result.flags = 0;
  result.kind = VALUE_ARRAY;
  const int64_t owner = g_CurrentArrayOwner;
  g_CurrentArrayOwner = 0;
  ContextStackScope scope(AsObject(self));
  try {
    for (int i = argumentCount - 1; i >= 0; --i) SET_RValue_Array(&result, &arguments[i], AsObject(self), i);
  } catch (...) {
    g_CurrentArrayOwner = owner;
    throw;
  }
  g_CurrentArrayOwner = owner;
}

void F_JSThis(RValue& result, CInstance* self, CInstance*, int, RValue*) { SetObjectResult(result, AsObject(self)); }
void F_JSGlobal(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObjectResult(result, g_pGlobal); }
void F_JSOther(RValue& result, CInstance*, CInstance* other, int, RValue*) { SetObjectResult(result, AsObject(other)); }
void F_JSNullObject(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObjectResult(result, nullptr); }
void F_JSGlobalScope(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObjectResult(result, g_pScopeHead); }

void F_JSNull(RValue& result, CInstance*, CInstance*, int, RValue*) {
  FREE_RValue(&result);
  result.v64 = 0;
  result.flags = 0;
  result.kind = VALUE_NULL;
}

void F_JSGetInstance(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  const int target = argumentCount > 0 ? INT32_RValue(&arguments[0]) : 0;
  SetObjectResult(result, QJKZL_GetObject(self, other, target));
}

void F_JSNew(RValue& result, CInstance*, CInstance* other, int argumentCount, RValue* arguments) {
  if (argumentCount >= 1 && arguments[0].Kind() == VALUE_OBJECT) {
    QJObjectBase* object = arguments[0].pObj;
    if (!IsMethodObject(object)) {
      QJError("Trying to construct something that isn't a function");
      return;
    }
    auto* method = static_cast<CScriptRef*>(object);
    if (method->m_construct == nullptr) {
      QJError("Trying to construct something that does not have a constructor");
      return;
    }
    ContextStackScope scope(method);
    method->m_construct(result, AsInstance(method), other, argumentCount - 1, arguments + 1);
    return;
  }
  if (ArgumentUnset(argumentCount, arguments, 0)) {
    JSThrowReferenceError("Trying to find a constructor which does not exist");
    return;
  }
  QJError("Trying to construct something which isn't an object");
}

void F_JSDelete(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount >= 1) {
    FREE_RValue(&arguments[0]);
    RValue_SetUndefined(&arguments[0]);
  }
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

void F_JSInstanceOf(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (ArgumentUnset(argumentCount, arguments, 1)) {
    JSThrowReferenceError("lhs of instanceof does not exist");
    return;
  }
  if (ArgumentUnset(argumentCount, arguments, 0)) {
    JSThrowReferenceError("rhs of instanceof does not exist");
    return;
  }
  FREE_RValue(&result);
  result.val = 0;
  result.flags = 0;
  result.kind = VALUE_BOOL;
  RValue& constructor = arguments[0];
  if (constructor.Kind() != VALUE_OBJECT) {
    QJError("Trying to look for instances of something which isn't an object");
    return;
  }
  if (constructor.pObj == nullptr) return;
  if (!IsMethodObject(constructor.pObj)) {
    QJError("Trying to find instances of something which isn't a function (2)");
    return;
  }
  auto* method = static_cast<CScriptRef*>(constructor.pObj);
  if (method->m_hasInstance == nullptr) {
    QJError("Trying to find instances of something which isn't a function (1)");
    return;
  }
  const int answer = method->m_hasInstance(method, &arguments[1]);
  if (answer == 2) {
    QJError("Left-hand side of instanceof is not an object");
  } else if (answer == 1) {
    result.val = 1;
  }
}

void F_JSNewObject(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  QJObjectBase* object = result.pObj;
  ContextStackScope scope(object);
  for (int i = 0; i + 1 < argumentCount; i += 2) {
    const char* name = RValue_StringText(&arguments[i]);
    if (name == nullptr) continue;
    const int id = Code_Variable_FindAlloc_Slot_From_Name(object, name);
    RValue* cell = JS_InternalMember(object, id);
    RValue_Assign(cell, &arguments[i + 1]);
    cell->flags = MEMBER_DEFAULT;
  }
}

void F_JSNewProperty(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  auto methodOf = [&](int i) -> QJObjectBase* {
    return i < argumentCount && arguments[i].Kind() == VALUE_OBJECT ? arguments[i].pObj : nullptr;
  };
  SetObjectResult(result, JS_NewAccessor(methodOf(1), methodOf(0)));
}

void F_CopyStatic(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CCode* code = VM_CurrentCode();
  if (code == nullptr) return;
  QJObjectBase* statics = code->m_pStatic;
  if (statics == nullptr) {
    statics = Code_CreateStatic();
    statics->m_class = code->m_pName;
    code->m_pStatic = statics;
    for (int i = 0; i < Script_Number(); ++i) {
      CScript* script = Script_Data(i);
      if (script != nullptr && script->m_pCode == code) script->m_pStaticObject = statics;
    }
  }
  if (argumentCount < 1) return;
  int id = INT32_RValue(&arguments[0]);
  if (id >= FUNCTION_ID_SCRIPT_BASE) id -= FUNCTION_ID_SCRIPT_BASE;
  CScript* parent = Script_Data(id);
  if (parent == nullptr || parent->m_pCode == nullptr || parent->m_pCode->m_pStatic == nullptr) return;
  statics->m_pPrototype = parent->m_pCode->m_pStatic;
  DeterminePotentialRoot(statics, statics->m_pPrototype);
}

void F_SetStatic(RValue&, CInstance* self, CInstance*, int, RValue*) {
  CCode* code = VM_CurrentCode();
  QJObjectBase* object = AsObject(self);
  if (code == nullptr || object == nullptr) return;
  object->m_pPrototype = code->m_pStatic;
  if (code->m_pStatic != nullptr) DeterminePotentialRoot(object, code->m_pStatic);
}

void InitJavaScriptFunctions() {
  Function_Add("@@NewKZLObject@@", F_JSNewKZLObject, 0, false);
  Function_Add("@@NewKZLArray@@", F_NewKZLArray, 0, false);
  Function_Add("@@This@@", F_JSThis, 0, false);
  Function_Add("@@Global@@", F_JSGlobal, 0, false);
  Function_Add("@@try_hook@@", F_JSTryHook, 2, false);
  Function_Add("@@try_unhook@@", F_JSTryUnHook, 0, false);
  Function_Add("@@throw@@", F_JSThrow, 1, false);
  Function_Add("@@finish_catch@@", F_JSFinishCatch, 0, false);
  Function_Add("@@finish_finally@@", F_JSFinishFinally, 0, false);
  Function_Add("$PRINT", F_JSPrint, 1, false);
  Function_Add("$FAIL", F_JSError, 1, false);
  Function_Add("$ERROR", F_JSError, 1, false);
  Function_Add("ERROR", F_JSError, 1, false);
  Function_Add("testFailed", F_JSError, 1, false);
  Function_Add("@@typeof@@", F_JSTypeof, 1, false);
  Function_Add("@@new@@", F_JSNew, 1, false);
  Function_Add("@@delete@@", F_JSDelete, 1, false);
  Function_Add("exception_unhandled_handler", F_ExceptionUnhandledHandler, 1, false);
  Function_Add("@@instanceof@@", F_JSInstanceOf, 2, false);
  Function_Add("@@Null@@", F_JSNull, 0, false);
  Function_Add("@@NullObject@@", F_JSNullObject, 0, false);
  Function_Add("@@Other@@", F_JSOther, 0, false);
  Function_Add("@@GetInstance@@", F_JSGetInstance, 1, false);
  Function_Add("@@GlobalScope@@", F_JSGlobalScope, 0, false);
  Function_Add("@@NewObject@@", F_JSNewObject, 0, false);
  Function_Add("@@NewProperty@@", F_JSNewProperty, 0, false);
  Function_Add("@@CopyStatic@@", F_CopyStatic, 1, false);
  Function_Add("@@SetStatic@@", F_SetStatic, 1, false);
}
