// Replaced when code units and the call layer land: the stack stays empty,
// only method objects are callable and no method is made from an id.
#include "Files/Code/ContextStackStub.h"

#include "Files/Code/QJObjectBaseStub.h"
#include "Files/Code/RValue.h"

QJObjectBase* GetContextStackTop() { return nullptr; }
void PushContextStack(QJObjectBase*) {}
void PopContextStack(int) {}

bool RValue_IsCallable(const RValue* value) {
  return value->kind == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_kind == OBJECT_KIND_SCRIPTREF;
}

void F_Method(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetUndefined(&result); }
