// Stand-ins for the card functions of issues not yet written (not a script
// of the game). Each raises a script error naming itself, so a caller that
// reaches one fails loudly rather than seeming to work; the issue that
// writes the function deletes its stand-in here.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"

namespace game_code {

// The hand's display state and drawing (W4-27); scr_cartas_em_maos binds them.
RValue& CartasEmMaosDrawInitStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJError("cartas_em_maos_draw_init: not available yet");
  return result;
}
RValue& CartasEmMaosDrawStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJError("cartas_em_maos_draw: not available yet");
  return result;
}

}  // namespace game_code
