// Stand-ins for the card functions of issues not yet written (not a script
// of the game). Each raises a script error naming itself, so a caller that
// reaches one fails loudly rather than seeming to work; the issue that
// writes the function deletes its stand-in here.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"

namespace game_code {

// The card's activation (W4-28); obj_carta's Create binds it.
RValue& AtivarCartaStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJError("ativar_carta: not available yet");
  return result;
}

}  // namespace game_code
