// Replaced when the standard objects and the object model's conversions land:
// until then the hooks find nothing, the object prototype is a bare
// prototype, native method objects carry only their routine and "length",
// a method call runs only native and compiled targets, and the string of a
// value is its text form.
#include "Files/Code/StandardObjectsStub.h"

#include <cstring>

#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/TextForm.h"

namespace {
// Made on the first request and then shared by later callers.
QJObjectBase* g_pObjectPrototype = nullptr;
}

// Reports each property as unset. The fields are overwritten without a release, so result must not
// own a value on entry.
void JS_DefaultGetOwnProperty(QJObjectBase*, RValue* result, const char*) {
  result->v64 = 0;
  result->flags = 0;
  result->kind = VALUE_UNSET;
}

// Deletes nothing and answers false, again without releasing what result held.
void JS_DeleteProperty(QJObjectBase*, RValue* result, const char*, bool) {
  result->val = 0.0;
  result->flags = 0;
  result->kind = VALUE_BOOL;
}

int JS_DefineOwnProperty_Internal(QJObjectBase*, const char*, RValue*, bool) { return 0; }

void JS_SetStandardHooks(QJObjectBase* object) {
  object->m_getOwnProperty = JS_DefaultGetOwnProperty;
  object->m_deleteProperty = JS_DeleteProperty;
  object->m_defineOwnProperty = JS_DefineOwnProperty_Internal;
}

QJObjectBase* Create_StandardBuiltInObjectPrototype() {
  if (g_pObjectPrototype == nullptr) {
    g_pObjectPrototype = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_BUILTIN_PROTOTYPE, false);
    g_pObjectPrototype->m_class = "Object";
    JS_SetStandardHooks(g_pObjectPrototype);
    AddGlobalObject(g_pObjectPrototype);
  }
  return g_pObjectPrototype;
}

// The last parameter is ignored, so a method made here gets no construct operation from it. The
// routine goes into m_callCpp, the target tried first when the method is called.
QJObjectBase* JS_SetupFunction(TRoutine routine, int argumentCount, bool) {
  RValue value;
  QJSetScriptRef(&value);
  auto* method = static_cast<CScriptRef*>(value.pObj);
  method->m_class = "Function";
  JS_SetStandardHooks(method);
  method->m_callCpp = routine;
  method->Add("length", argumentCount, 0);
  return method;
}

// Prefers the native routine over the compiled one, and answers 0 even when the method has
// neither.
int Call_ScriptRef_Direct(CInstance* self, CInstance* other, RValue& result, QJObjectBase* object, int argumentCount,
                          RValue* arguments) {
  auto* method = static_cast<CScriptRef*>(object);
  if (method->m_callCpp != nullptr) {
    method->m_callCpp(result, self, other, argumentCount, arguments);
  } else if (method->m_callQJC != nullptr) {
    RValue* pointers[64];
    // The pointer array holds 64 entries, so a compiled target called with 70 arguments gets the
    // first 64 and a count of 64.
    const int count = argumentCount < 64 ? argumentCount : 64;
    for (int i = 0; i < count; ++i) pointers[i] = &arguments[i];
    method->m_callQJC(self, other, result, count, pointers);
  }
  return 0;
}

void F_JS_ToString(RValue& result, const RValue& value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  // Start, position and capacity are passed by address so that the callee can supply the buffer;
  // start may still be null afterwards.
  STRING_RValue(&position, &start, &capacity, &value);
  // Released only after the text is made, so value may be the same record as result.
  FREE_RValue(&result);
  result.flags = 0;
  QJSetString(&result, start ? start : "");
  // The string made above is a copy, so the buffer is still owned here.
  QJFree(start);
}

void F_KZL_Object_prototype_toString(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_KZL_Method_toString(RValue&, CInstance*, CInstance*, int, RValue*) {}
