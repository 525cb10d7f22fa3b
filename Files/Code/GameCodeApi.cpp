#include "Files/Code/GameCodeApi.h"

#include "Files/Script/Script.h"

int QJFunction::Id() {
  if (m_id < 0) {
    int id = Script_Find_Id(m_name);
    if (id < 0) id = Function_FindBuiltin(m_name);
    if (id < 0) QJError("unknown function %s", m_name);
    m_id = id;
  }
  return m_id;
}

RValue& QJFunction::Call(CInstance* self, CInstance* other, RValue& result,
                         std::initializer_list<RValue*> arguments) {
  const int id = Id();
  if (id < 0) return result;
  auto** pointers = const_cast<RValue**>(arguments.begin());
  const int count = static_cast<int>(arguments.size());
  if (id >= FUNCTION_ID_SCRIPT_BASE)
    return QJKZL_CallScriptFunction(self, other, result, count, id, pointers);
  return QJKZL_CallLegacyFunction(self, other, result, count, id, pointers);
}

QJRValue QJNewArray(int length) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length > 0 ? length : 0);  // zero bits: the number 0
  array->m_Owner = g_CurrentArrayOwner;
  QJRValue result;
  RValue_SetArray(&result, array);
  return result;
}

void QJArraySetElsewhere(RValue& array, int index, RValue bytes) {
  // A counted copy first: the value may be an element of this very array,
  // which the growth below moves and the store below may release.
  const QJRValue kept(bytes);
  RValue* element = ARRAY_LVAL_RValue(&array, index);
  if (element == nullptr) return;  // a negative index: the out-of-range record says so
  const int depth = GetContextStackDepth();
  PushContextStack(array.pRefArray->m_pOwner);
  try {
    RValue_Assign(element, &kept);
  } catch (...) {
    PopContextStack(GetContextStackDepth() - depth);
    throw;
  }
  PopContextStack(GetContextStackDepth() - depth);
}
