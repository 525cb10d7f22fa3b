// The method object: every callable value a script can hold (a bound script
// function, a constructor, a built-in or compiled function turned into a
// value) is a CScriptRef held in an object value.
#pragma once

#include "Files/Code/CompiledCode.h"
#include "Files/Code/QJObjectBase.h"

class CScript;

class CScriptRef : public QJObjectBase {
 public:
  CScriptRef(int count, int initKind);

  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  CScript* m_callScript = nullptr;  // bytecode script
  TRoutine m_callCpp = nullptr;     // native built-in
  PFUNC_QJC m_callQJC = nullptr;    // compiled script function
  RValue m_tag;                     // enclosing scope of interpreted calls
  RValue m_boundThis;               // bound self, unset when unbound
  QJObjectBase* m_pStaticObject = nullptr;
  int (*m_hasInstance)(CScriptRef* method, RValue* value) = nullptr;
  TRoutine m_construct = nullptr;
  const char* m_pName = nullptr;
};

// result becomes an object value holding a new empty method object.
void QJSetScriptRef(RValue* result);
// result becomes a method of a compiled script function, bound to self when
// self is given.
void QJSetScriptRef(RValue* result, PFUNC_QJC function, QJObjectBase* self);
