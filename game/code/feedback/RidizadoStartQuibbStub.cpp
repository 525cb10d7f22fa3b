// Stand-in for ridizado_start_quibb (not a script of the game), which opens
// the feedback form; the form's issue (W4-39) replaces this file with the
// real script. Until then the feedback button only says it was asked.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_startQuibbStandIn("ridizado_start_quibb");

RValue& RidizadoStartQuibbStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("ridizado_start_quibb (stand-in)", 1);
  DebugLine(self, other, "ridizado_start_quibb");
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_GlobalScript_scr_ridizado_start_quibb_stand_in(CInstance* self, CInstance*, RValue& result, int,
                                                           RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ridizado_start_quibb_stand_in", 1);
  BindGlobalFunction(self, s_startQuibbStandIn, RidizadoStartQuibbStandIn);
  return result;
}
