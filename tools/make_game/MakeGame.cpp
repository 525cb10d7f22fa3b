// make_game: writes the runner's default game data file.
//
// The game's rooms, objects and assets are added here as their chunk writers
// land; until then the file holds the header and string table, which is what
// start-up needs to run both passes.
#include <cstdio>
#include <string>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_game <output game.ios>\n");
    return 2;
  }
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.projectName = "Cartas";
  header.displayName = "Cartas";
  header.width = 1280;
  header.height = 720;
  gamedata::WriteHeader(writer, header);
  const std::string path = argv[1];
  if (!gamedata::WriteFile(path, writer.Finish())) {
    std::fprintf(stderr, "make_game: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("make_game: wrote %s\n", path.c_str());
  return 0;
}
