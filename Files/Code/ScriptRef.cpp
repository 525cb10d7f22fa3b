/*
 * Creates method objects and ties them to a compiled function, an optional bound self and the
 * static object of their script. Each object reference stored in a method's own fields here is
 * followed by DeterminePotentialRoot, which tells the collector about the new link.
 */
#include "Files/Code/ScriptRef.h"

#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/MethodValues.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Variable/VariableNames.h"

CScriptRef::CScriptRef(int count, int initKind) : QJObjectBase(count, initKind) {
  m_kind = OBJECT_KIND_SCRIPTREF;
  RValue_SetUnset(&m_tag);
  RValue_SetUnset(&m_boundThis);
  m_pPrototype = GetMethodPrototype();
  TakeSlot();
}

void CScriptRef::Free(bool keepMap) {
  PreFree();
  FreeVars(this, keepMap, nullptr);
  delete this;
}

// Unlike Free, this skips PreFree and hands the collector's context to FreeVars.
void CScriptRef::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void QJSetScriptRef(RValue* result) {
  RValue_SetObject(result, new CScriptRef(g_nInstanceVariables, VALUE_UNSET));
}

void QJSetScriptRef(RValue* result, PFUNC_QJC function, QJObjectBase* self) {
  auto* method = new CScriptRef(g_nInstanceVariables, VALUE_UNSET);
  RValue_SetObject(result, method);
  if (self != nullptr) {
    RValue_SetObject(&method->m_boundThis, self);
    DeterminePotentialRoot(method, self);
  }
  method->m_callQJC = function;
  CScript* script = Script_FindCallQJC(function);
  // A function with no script in the table still gives a callable method, but one without the
  // constructor flag or a static object.
  if (script == nullptr) return;
  if (script->IsConstructor()) method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
  // The static object is made with the first method of a script and reused by later ones, so all
  // methods of that script share the same statics.
  if (script->m_pStaticObject == nullptr) {
    script->m_pStaticObject = Code_CreateStatic();
    script->m_pStaticObject->m_class = script->m_name;
  }
  method->m_pStaticObject = script->m_pStaticObject;
  DeterminePotentialRoot(method, method->m_pStaticObject);
}
