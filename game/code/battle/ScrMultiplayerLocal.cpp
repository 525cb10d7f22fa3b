// scr_multiplayer_local: one local player until a second one joins; every
// per-player loop runs while the player number is below this count.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_multiplayerPlayers("multiplayer_n_jogadores");

}  // namespace

RValue& kzl_GlobalScript_scr_multiplayer_local(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_multiplayer_local", 1);
  SetGlobal(s_multiplayerPlayers, QJRValue(1.0));
  return result;
}
