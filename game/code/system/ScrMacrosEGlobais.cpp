// scr_macros_e_globais: the game-wide flags. The game runs on a desktop
// computer (the first two are constants); player_interacted is the local
// player acting on the current screen, which other subsystems set.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_isDesktop("is_desktop");
QJMemberName s_isMobileDevice("is_mobile_device");
QJMemberName s_playerInteracted("player_interacted");

}  // namespace

RValue& kzl_GlobalScript_scr_macros_e_globais(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_macros_e_globais", 1);
  SetGlobal(s_isDesktop, QJRValue(true));
  SetGlobal(s_isMobileDevice, QJRValue(false));
  SetGlobal(s_playerInteracted, QJRValue(0.0));
  return result;
}
