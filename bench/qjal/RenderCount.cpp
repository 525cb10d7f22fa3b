// Renders (or ticks) one scene a fixed number of times, for instruction
// counts under callgrind: qjal_render_count <qjal|openal|qjal-tick|openal-tick> <n>.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderScenes.h"
#include "TickScenes.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <qjal|openal|qjal-tick|openal-tick> <count>\n", argv[0]);
    return 2;
  }
  // Text that is not a number gives 0, and then the scene is only built and torn down. Comparing
  // the counts of two runs with different n leaves out that setup cost.
  const int count = std::atoi(argv[2]);
  const bool tickOpenAl = std::strcmp(argv[1], "openal-tick") == 0;
  if (tickOpenAl || std::strcmp(argv[1], "qjal-tick") == 0) {
    auto ticks = tickOpenAl ? MakeOpenAlTickScene() : MakeQjalTickScene();
    if (!ticks) {
      std::fprintf(stderr, "scene unavailable\n");
      return 1;
    }
    for (int i = 0; i < count; ++i) ticks->Tick();
    return 0;
  }
  auto scene = std::strcmp(argv[1], "openal") == 0 ? MakeOpenAlScene() : MakeQjalScene();
  // Only the OpenAL factories report failure with null; exit code 1 marks that, and 2 a wrong
  // command line.
  if (!scene) {
    std::fprintf(stderr, "scene unavailable\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) scene->RenderBlock();
  return 0;
}
