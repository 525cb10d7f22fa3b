// scr_steam: whether the store platform's client answered (obj_steam sets
// it once the client does).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_steamApiStart("steam_api");

}  // namespace

RValue& kzl_GlobalScript_scr_steam(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_steam", 1);
  SetGlobal(s_steamApiStart, QJRValue(false));
  return result;
}
