/*
 * Makes method values, binds them to a context, reads their function index or bound object back,
 * and calls them with a slice of an array. F_Method first resolves the context, then either takes
 * the script out of an existing method or turns a function index into a method object. Methods
 * made from an index without a context go into one cache and are returned again for the same
 * index. Methods made from scripts share one prototype and their script's static object.
 */
#include "Files/Code/MethodValues.h"

#include <algorithm>
#include <vector>

#include "Files/Base/CHashMap.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/InstanceTarget.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Variable/InstanceAccess.h"

namespace {

QJObjectBase* g_pQJKZLMethodPrototype = nullptr;

// Keyed by the full index as given, not by its low 24 bits, so 5 and 0x1000005 have separate
// entries. Holds only methods without a context.
CHashMap<long long, QJObjectBase*, 3>& MethodCache() {
  static CHashMap<long long, QJObjectBase*, 3> cache;
  return cache;
}

constexpr int kNoContextTarget = -16;

void SetMethodResult(RValue& result, QJObjectBase* method) {
  FREE_RValue(&result);
  RValue_SetObject(&result, method);
  result.flags = 1;
}

// A null context leaves the method unbound. As with the prototype and statics in MakeScriptMethod,
// storing an object in the method is followed by DeterminePotentialRoot with the owner and the
// stored object.
void Bind(CScriptRef* method, QJObjectBase* context) {
  if (context == nullptr) return;
  RValue_SetObject(&method->m_boundThis, context);
  DeterminePotentialRoot(method, context);
}

// The static object a script's methods share, made by the first of them.
QJObjectBase* ScriptStatic(CScript* script) {
  // Looks in the script first, then in its code. An object found in the code is copied to the
  // script, and a new one is written to both, so that they point to the same object.
  if (script->m_pStaticObject != nullptr) return script->m_pStaticObject;
  if (script->m_pCode != nullptr && script->m_pCode->m_pStatic != nullptr) {
    script->m_pStaticObject = script->m_pCode->m_pStatic;
    return script->m_pStaticObject;
  }
  QJObjectBase* statics = Code_CreateStatic();
  statics->m_class = script->m_name;
  script->m_pStaticObject = statics;
  if (script->m_pCode != nullptr) script->m_pCode->m_pStatic = statics;
  return statics;
}

void MakeScriptMethod(RValue& result, CScript* script, QJObjectBase* context, bool cacheUnder, int index) {
  FREE_RValue(&result);
  QJSetScriptRef(&result);
  auto* method = static_cast<CScriptRef*>(result.pObj);
  method->m_class = "method";
  QJObjectBase* statics = ScriptStatic(script);
  method->m_pPrototype = GetMethodPrototype();
  DeterminePotentialRoot(method, method->m_pPrototype);
  method->m_pName = script->m_name;
  method->m_pStaticObject = statics;
  DeterminePotentialRoot(method, statics);
  if (script->IsConstructor()) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
  Bind(method, context);
  // A script with code is called through the script itself, one without through its compiled
  // function pointer. ScriptOfMethod and MethodGetIndex rely on the same split.
  if (script->m_pCode == nullptr) {
    method->m_callQJC = script->m_pCompiledEntry != nullptr ? script->m_pCompiledEntry->function : nullptr;
  } else {
    method->m_callScript = script;
  }
  // A bound method must stay out of the cache, or the next caller giving this index would receive
  // another caller's context.
  if (cacheUnder && context == nullptr) {
    MethodCache().Insert(index, method);
    AddGlobalObject(method);
  }
}

// The context of "method": null for none; false when the target names no
// instance (the error is raised).
bool ReadContext(RValue* arguments, CInstance* self, CInstance* other, QJObjectBase** context) {
  RValue* value = &arguments[0];
  *context = nullptr;
  if (value->Kind() == VALUE_UNDEFINED) return true;
  if (value->Kind() == VALUE_OBJECT) {
    *context = value->pObj;
    return true;
  }
  const int target = QJGetInt32(arguments, 0);
  if (target == kNoContextTarget) return true;
  QJObjectBase* found = InstanceTarget_Find(self, other, target);
  if (found == nullptr) {
    QJError("Unable to find instance for id %d", target);
    return false;
  }
  *context = found;
  return true;
}

// Null when the method holds neither a script nor a compiled script function; F_Method then
// returns the method it was given.
CScript* ScriptOfMethod(CScriptRef* method) {
  if (method->m_callScript != nullptr) return method->m_callScript;
  if (method->m_callQJC != nullptr) return Script_FindCallQJC(method->m_callQJC);
  return nullptr;
}

}  // namespace

bool IsMethodObject(const QJObjectBase* object) {
  return object != nullptr && object->m_kind == OBJECT_KIND_SCRIPTREF;
}

bool IsMethodValue(const RValue* value) {
  return value->Kind() == VALUE_OBJECT && IsMethodObject(value->pObj);
}

QJObjectBase* GetMethodPrototype() {
  if (g_pQJKZLMethodPrototype != nullptr) return g_pQJKZLMethodPrototype;
  QJObjectBase* prototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
  g_pQJKZLMethodPrototype = prototype;  // before the toString method asks for it
  prototype->m_class = "[[Method]]";
  prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
  prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
  QJObjectBase* toString = JS_SetupFunction(F_KZL_Method_toString, 0, false);
  prototype->Add("toString", toString, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
  AddGlobalObject(prototype);
  return prototype;
}

void F_Method(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  // A call with fewer than two arguments reads the missing ones as undefined.
  PaddedArguments<2> arguments(count, given);
  QJObjectBase* context = nullptr;
  if (!ReadContext(arguments, self, other, &context)) return;
  RValue* function = &arguments[1];
  if (function->Kind() == VALUE_OBJECT) {
    if (!IsMethodValue(function)) return;
    auto* method = static_cast<CScriptRef*>(function->pObj);
    CScript* script = ScriptOfMethod(method);
    if (script == nullptr) {
      SetMethodResult(result, method);
      return;
    }
    // Takes only the script from the given method: its old binding is dropped, and without a
    // context the new method is unbound. It is not cached, since no index was given.
    MakeScriptMethod(result, script, context, false, 0);
    return;
  }
  const int index = QJGetInt32(arguments, 1);
  if (context == nullptr) {
    if (QJObjectBase** cached = MethodCache().Find(index)) {
      FREE_RValue(&result);
      RValue_SetObject(&result, *cached);
      return;
    }
  }
  // The low 24 bits select the function: 0x1000005 gives 5, a built-in when the_numb is above 5.
  // The test for -1 is separate because its low bits would read as 16777215.
  const int low = index & 0xFFFFFF;
  if (index != -1 && low < the_numb) {
    auto* method = static_cast<CScriptRef*>(
        JS_SetupFunction(the_functions[low].f_routine, the_functions[low].f_argnumb, false));
    SetMethodResult(result, method);
    if (context != nullptr) {
      Bind(method, context);
    } else {
      MethodCache().Insert(index, method);
      AddGlobalObject(method);
    }
    return;
  }
  if (index & 0x1000000) return;
  // Below FUNCTION_ID_SCRIPT_BASE the number is a compile index; from there up it is a script
  // position, so the base + 3 reads Script_Data(3).
  CScript* script = low < FUNCTION_ID_SCRIPT_BASE ? Script_FindCompileIndex(low)
                                                  : Script_Data(low - FUNCTION_ID_SCRIPT_BASE);
  if (script == nullptr) {
    SetMethodResult(result, nullptr);
    return;
  }
  MakeScriptMethod(result, script, context, true, index);
}

int MethodGetIndex(const RValue* value) {
  if (!IsMethodValue(value)) return -1;
  auto* method = static_cast<CScriptRef*>(value->pObj);
  if (method->m_callScript != nullptr || method->m_callQJC != nullptr) {
    // Scans downwards, so of several matching entries the highest index wins. Scripts with code
    // match by identity, those without by compiled function pointer.
    for (int i = Script_Number() - 1; i >= 0; --i) {
      CScript* script = Script_Data(i);
      if (script == nullptr) continue;
      const bool matches = script->m_pCode != nullptr
                               ? script == method->m_callScript
                               : script->m_pCompiledEntry != nullptr &&
                                     script->m_pCompiledEntry->function == method->m_callQJC;
      if (matches) return FUNCTION_ID_SCRIPT_BASE + i;
    }
    return -1;
  }
  for (int i = the_numb - 1; i >= 0; --i) {
    // Built-ins match by routine address; the null test keeps a method without a routine from
    // matching an entry without one.
    if (method->m_callCpp != nullptr && the_functions[i].f_routine == method->m_callCpp) return i;
  }
  return -1;
}

void F_MethodGetIndex(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1 || !IsMethodValue(&arguments[0])) return;
  const int index = MethodGetIndex(&arguments[0]);
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_SCRIPT, index);
}

void F_MethodGetObject(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1 || !IsMethodValue(&arguments[0])) return;
  auto* method = static_cast<CScriptRef*>(arguments[0].pObj);
  if (method->m_boundThis.Kind() != VALUE_OBJECT || method->m_boundThis.pObj == nullptr) return;
  QJObjectBase* bound = method->m_boundThis.pObj;
  FREE_RValue(&result);
  // A bound instance is returned as a reference holding its id; other objects are returned
  // directly.
  if (bound->m_kind == OBJECT_KIND_INSTANCE) {
    RValue_SetRef(&result, REFTYPE_INSTANCE, Instance_World()->Id(bound));
    return;
  }
  RValue_SetObject(&result, bound);
}

void F_MethodCall(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) {
    QJError("method_call : wrong number of arguments");
    return;
  }
  if (argumentCount == 1) {
    QJKZL_CallMethod(self, other, result, 0, &arguments[0], nullptr);
    return;
  }
  if (arguments[1].kind != VALUE_ARRAY) {
    QJError("method_call : argument 1 must be an array");
    return;
  }
  RefDynamicArrayOfRValue* array = arguments[1].pRefArray;
  const int length = array != nullptr ? array->m_length : 0;
  int offset = 0;
  int count = length;
  if (argumentCount >= 3) offset = QJGetInt32(arguments, 2);
  if (argumentCount >= 4) count = QJGetInt32(arguments, 3);
  // A negative offset counts from the end: with 5 elements, -2 becomes 3, while -9 becomes -4 and
  // then 0 after clamping.
  if (offset < 0) offset += length;
  offset = std::clamp(offset, 0, length);
  int passed = 0;
  int first = offset;
  int step = 1;
  if (count >= 0) {
    passed = std::min(count, length - offset);
  } else {
    // A negative count walks backwards from the offset: with 5 elements, offset 4 and count -3
    // pass elements 4, 3 and 2. An offset at the end starts at the last element, and an empty
    // array gives first -1 and passes none.
    first = std::min(offset, length - 1);
    passed = std::min(-count, first + 1);
    step = -1;
  }
  if (passed < 0) passed = 0;
  // The callee gets copies: it may grow or shrink the array, which would move
  // the elements under pointers into it.
  std::vector<QJRValue> copies;
  copies.reserve(static_cast<size_t>(passed));
  for (int i = 0; i < passed; ++i) copies.emplace_back(array->m_Array[first + i * step]);
  std::vector<RValue*> pointers(static_cast<size_t>(passed));
  for (int i = 0; i < passed; ++i) pointers[static_cast<size_t>(i)] = &copies[static_cast<size_t>(i)];
  QJKZL_CallMethod(self, other, result, passed, &arguments[0], pointers.data());
}

RValue& QJKZL_method(CInstance*, RValue& value, RValue&) {
  // Compiled code binds through "method"; this entry hands the value back.
  return value;
}

// Drops the pointer only: the next GetMethodPrototype call builds a new prototype, while methods
// made before keep the old one.
void MethodPrototype_Reset() { g_pQJKZLMethodPrototype = nullptr; }

void F_Method_ClearCache() {
  CHashMap<long long, QJObjectBase*, 3>& cache = MethodCache();
  std::vector<long long> keys;
  // Keys are gathered first so that no entry is deleted while the map is being walked.
  for (auto& element : cache) keys.push_back(element.key);
  for (long long key : keys) cache.Delete(key);
}

void InitMethodFunctions() {
  Function_Add("method", F_Method, 2, true);
  Function_Add("method_get_index", F_MethodGetIndex, 1, true);
  Function_Add("method_get_self", F_MethodGetObject, 1, true);
  Function_Add("method_call", F_MethodCall, -1, true);
}
