// Renders one scene a fixed number of times, for instruction counts under
// callgrind: qjal_render_count <qjal|openal> <blocks>.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RenderScenes.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <qjal|openal> <blocks>\n", argv[0]);
    return 2;
  }
  auto scene = std::strcmp(argv[1], "openal") == 0 ? MakeOpenAlScene() : MakeQjalScene();
  if (!scene) {
    std::fprintf(stderr, "scene unavailable\n");
    return 1;
  }
  const int blocks = std::atoi(argv[2]);
  for (int i = 0; i < blocks; ++i) scene->RenderBlock();
  return 0;
}
