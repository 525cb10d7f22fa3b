// scr_planejamento: into the planning phase and out of it.
// planejamento_start() marks the phase, hands the screen to player 0, keeps
// the running battle room alive and goes to the planning room;
// planejamento_end() clears the mark and goes back to the battle room, where
// the persistent controller advances the turn.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_scrPlanRoomGoto("room_goto");
QJMemberName s_scrPlanInPlanning("in_planejamento"), s_scrPlanInteracted("player_interacted"),
    s_scrPlanStartName("planejamento_start"), s_scrPlanEndName("planejamento_end");

void ScrPlanGoto(CInstance* self, CInstance* other, double room) {
  QJRValue index(room);
  Call(s_scrPlanRoomGoto, self, other, {&index});
}

}  // namespace

RValue& kzl_Script_planejamento_start(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_planejamento_start", 1);
  SetGlobal(s_scrPlanInPlanning, QJRValue(true));
  SetGlobal(s_scrPlanInteracted, QJRValue(0.0));
  frame.Line(3);
  static const int persistent = Variable_BuiltIn_Find("room_persistent");
  QJRValue keep(true);
  Variable_SetBuiltIn_Direct(self, persistent, ARRAY_INDEX_NO_INDEX, &keep);
  frame.Line(4);
  ScrPlanGoto(self, other, kPlanRoomIndex);
  return ReturnUndefined(result);
}

RValue& kzl_Script_planejamento_end(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_planejamento_end", 1);
  SetGlobal(s_scrPlanInPlanning, QJRValue(false));
  frame.Line(2);
  ScrPlanGoto(self, other, kPlanBattleRoomIndex);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_planejamento(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_planejamento", 1);
  BindGlobalFunction(self, s_scrPlanStartName, kzl_Script_planejamento_start);
  BindGlobalFunction(self, s_scrPlanEndName, kzl_Script_planejamento_end);
  return result;
}
