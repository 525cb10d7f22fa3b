// The runtime-free rules of the players' movement (not a script of the
// game): the direction a set of held direction commands asks for.
#pragma once

#include <optional>

namespace game_code {

// The angle in degrees (0 right, 90 up, screen y down) of the held
// commands; none when they ask for no movement: nothing held, opposites
// (left with right, up with down), any three or all four.
constexpr std::optional<double> HeldDirection(bool left, bool right, bool up, bool down) {
  if ((left && right) || (up && down)) return std::nullopt;
  const int horizontal = right ? 1 : left ? -1 : 0;
  const int vertical = up ? 1 : down ? -1 : 0;
  if (horizontal == 0 && vertical == 0) return std::nullopt;
  if (vertical == 0) return horizontal > 0 ? 0.0 : 180.0;
  if (horizontal == 0) return vertical > 0 ? 90.0 : -90.0;
  if (vertical > 0) return horizontal > 0 ? 45.0 : 135.0;
  return horizontal > 0 ? -45.0 : -135.0;
}

}  // namespace game_code
