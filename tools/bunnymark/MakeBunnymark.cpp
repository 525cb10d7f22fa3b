// make_bunnymark: writes the bunnymark's game data file.
//
//   make_bunnymark <output game.ios> <bunnies> [measured frames [window]]
//       one room of bunnies; the game lets 30 frames pass, times the next
//       (300 unless given), prints their median and 90th percentile and ends.
//       "window" switches the application surface off in the controller's
//       Create: the room then draws straight to the window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/bunnymark/BunnymarkData.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {

constexpr long kMostBunnies = 1000000;
constexpr long kMostFrames = 1000000;

// A whole decimal number in [low, high], or -1.
long Count(const char* text, long low, long high) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return -1;
  return value;
}

int Usage() {
  std::fprintf(stderr, "usage: make_bunnymark <output game.ios> <bunnies> [measured frames [window]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) return Usage();
  bunnymark::BunnymarkSettings settings;
  const long bunnies = Count(argv[2], 0, kMostBunnies);
  if (bunnies < 0) {
    std::fprintf(stderr, "make_bunnymark: the number of bunnies must be 0 to %ld, not \"%s\"\n", kMostBunnies,
                 argv[2]);
    return 2;
  }
  settings.bunnies = int(bunnies);
  if (argc == 5) {
    if (std::strcmp(argv[4], "window") != 0) {
      std::fprintf(stderr, "make_bunnymark: the last argument may only be \"window\", not \"%s\"\n", argv[4]);
      return 2;
    }
    settings.applicationSurface = false;
  }
  if (argc >= 4) {
    const long frames = Count(argv[3], 1, kMostFrames);
    if (frames < 0) {
      std::fprintf(stderr, "make_bunnymark: the measured frames must be 1 to %ld, not \"%s\"\n", kMostFrames,
                   argv[3]);
      return 2;
    }
    settings.measured = int(frames);
  }
  if (!gamedata::WriteFile(argv[1], bunnymark::WriteBunnymark(settings))) {
    std::fprintf(stderr, "make_bunnymark: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
