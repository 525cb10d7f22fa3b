// Stand-in for the timeline's linha_do_tempo_get_periodo_do_dia_agora until
// the timeline is written: "Acampamento" in the camp (room 2), "Planejamento"
// while the global in_planejamento is true, else "Dia" on even turns and
// "Noite" on odd ones (turn 0 before any battle). Its own file-level script binds it to the global name, as
// the timeline's script will; that file replaces this one.
#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPeriodStubCampRoom = 2;
QJBuiltinVariable s_stubRoom("room");
QJMemberName s_stubInPlanejamento("in_planejamento");
QJMemberName s_stubPeriodName("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_stubTurn("linha_do_tempo_turno_atual");

}  // namespace

RValue& kzl_Script_linha_do_tempo_get_periodo_do_dia_agora(CInstance* self, CInstance*, RValue& result, int,
                                                           RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_get_periodo_do_dia_agora", 1);
  if (Equal(s_stubRoom.Get(self), QJRValue(kPeriodStubCampRoom)))
    return Return(result, QJRValue("Acampamento"));
  const QJRValue planning = QJMemberGet(g_pGlobal, s_stubInPlanejamento.Id());
  if (planning.Kind() != VALUE_UNDEFINED && planning.asBool())
    return Return(result, QJRValue("Planejamento"));
  const QJRValue turn = QJMemberGet(g_pGlobal, s_stubTurn.Id());
  const bool odd = turn.Kind() != VALUE_UNDEFINED && static_cast<long long>(turn.asReal()) % 2 != 0;
  return Return(result, QJRValue(odd ? "Noite" : "Dia"));
}

RValue& kzl_GlobalScript_periodo_do_dia_stub(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_periodo_do_dia_stub", 1);
  BindGlobalFunction(self, s_stubPeriodName, kzl_Script_linha_do_tempo_get_periodo_do_dia_agora);
  return result;
}
