// The toy game's 4-player sync test as a program of its own:
// rollback_toy_synctest [--leak] [frames]. Ends with status 0 after its last
// frame, mismatches or not; they go to the error stream.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

int main(int argc, char** argv) {
  bool leaks = false;
  int frames = 2000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--leak") == 0) {
      leaks = true;
    } else {
      frames = std::atoi(argv[i]);
    }
  }
  const int status = toy::RunToySyncTest(frames, leaks);
  std::printf("toy sync test: %d frames, status %d\n", frames, status);
  return status;
}
