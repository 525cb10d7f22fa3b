// Stand-ins for what the battle start, the characters, the period clock and
// the enemies call of subsystems not yet written (not a script of the game).
// Each says which issue replaces it; that issue deletes its lines here. The
// file-level script scr_battle_stand_ins binds them to their global names at
// game start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_standInNext("linha_do_tempo_next");

// planejamento_start(), until the planning screen (W4-30): no planning yet,
// so play goes straight on into the next turn.
RValue& PlanejamentoStartStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("planejamento_start (stand-in)", 1);
  CallGlobal(self, other, s_standInNext);
  return ReturnUndefined(result);
}

struct StandIn {
  QJMemberName name;
  PFUNC_QJC function;
};
StandIn s_battleStandIns[] = {
    // The planning screen (W4-30).
    {QJMemberName("planejamento_start"), PlanejamentoStartStandIn},
};

}  // namespace

RValue& kzl_GlobalScript_scr_battle_stand_ins(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_battle_stand_ins", 1);
  for (StandIn& standIn : s_battleStandIns) BindGlobalFunction(self, standIn.name, standIn.function);
  return result;
}
