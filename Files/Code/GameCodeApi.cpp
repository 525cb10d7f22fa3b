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
