// Writes the bunnymark's game data file with the game-data writer: one room
// of kRoomWidth x kRoomHeight, a 32 x 32 sprite, the measuring controller and
// `bunnies` instances of the bunny object.
#pragma once

#include <cstdint>
#include <vector>

namespace bunnymark {

// The controller reads these from its placement in the room: x is the number
// of frames it lets pass before measuring, y the number it measures, and a
// non-zero image_index asks for a screenshot of the last measured frame; an
// image_xscale of 0 has its Create switch the application surface off, so the
// room draws straight to the window.
struct BunnymarkSettings {
  int bunnies = 1000;
  int skipped = 30;
  int measured = 300;
  bool screenshot = false;
  bool applicationSurface = true;
};

std::vector<uint8_t> WriteBunnymark(const BunnymarkSettings& settings);

}  // namespace bunnymark
