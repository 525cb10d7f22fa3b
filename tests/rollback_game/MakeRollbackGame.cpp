// make_rollback_game: writes the rollback test game's data file.
//
//   make_rollback_game <output game.ios> <frames> [sync|single] [leak]
//       a two-player sync test (or one player on the single-player backend)
//       that runs the given frames, reports and ends; "leak" makes the movers
//       read the draw phase's random numbers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/rollback_game/RollbackGameData.h"
#include "tools/gamedata/GameDataWriter.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: make_rollback_game <output game.ios> <frames> [sync|single] [leak]\n");
    return 2;
  }
  rollback_game::RollbackSettings settings;
  char* end = nullptr;
  const long frames = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || frames <= settings.warmup || frames > 1000000) {
    std::fprintf(stderr, "make_rollback_game: frames must be %d to 1000000, not \"%s\"\n",
                 settings.warmup + 1, argv[2]);
    return 2;
  }
  settings.frames = int(frames);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "single") == 0) {
      settings.singlePlayer = true;
    } else if (std::strcmp(argv[i], "leak") == 0) {
      settings.leak = true;
    } else if (std::strcmp(argv[i], "sync") != 0) {
      std::fprintf(stderr, "make_rollback_game: unknown option \"%s\"\n", argv[i]);
      return 2;
    }
  }
  if (!gamedata::WriteFile(argv[1], rollback_game::WriteRollbackGame(settings))) {
    std::fprintf(stderr, "make_rollback_game: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
