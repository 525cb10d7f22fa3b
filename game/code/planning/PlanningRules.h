// Number rules of the planning screen (not a script of the game), apart from
// the runtime so tests can table them.
#pragma once

#include <algorithm>

namespace game_code {

// The band the planning hand is laid out in, from the view's centre and half
// size: 270 right of the view's left edge but never left of 310, 490 above
// its bottom but never below 1950, and reaching up to 1450 short of its right
// edge but never wider than 1600.
struct PlanHandBand {
  double left = 0, top = 0, width = 0;
};
inline PlanHandBand PlanningHandBand(double camX, double camY, double halfWidth, double halfHeight) {
  PlanHandBand band;
  band.left = std::max(200.0, camX - halfWidth + 160) + 110;
  band.top = std::min(1950.0, camY + halfHeight - 490);
  band.width = std::min(1600.0, camX + halfWidth - band.left - 1050 - 250 - 150);
  return band;
}

}  // namespace game_code
