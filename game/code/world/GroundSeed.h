// The seed of one ground square's own generator: the game's seed mixed with
// the square's home corner, so the same seed gives the same ground whatever
// drew from the shared generator before it.
#pragma once

#include <cstdint>

namespace game_code {

inline uint32_t GroundSquareSeed(uint32_t gameSeed, double x, double y) {
  uint32_t mixed = gameSeed;
  for (const double value : {x, y}) {
    mixed ^= static_cast<uint32_t>(static_cast<int64_t>(value)) + 0x9E3779B9u + (mixed << 6) + (mixed >> 2);
    mixed *= 0x85EBCA6Bu;
    mixed ^= mixed >> 13;
  }
  return mixed;
}

}  // namespace game_code
