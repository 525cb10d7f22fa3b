#pragma once

#include <string>
#include <vector>

#include "tools/gameart/LabelFont.h"
#include "tools/gamemanifest/Problems.h"

namespace gamebuild {

struct BuildOptions {
  std::string manifestRoot;  // game/data
  std::string outDir;        // the bundle folder written
  std::string labelFont = gameart::kDefaultLabelFont;
  int pageSize = 2048;
  // The game code's compiled function names, one a line (the game code
  // build writes this list beside its function table). Empty: no game code.
  std::string codeNames;
  // The sprites' names written on their placeholder art, for developers
  // finding which sprite is which; the game's build has none.
  bool namedArt = false;
};

struct BuildSummary {
  size_t objects = 0;
  size_t sprites = 0;
  size_t pages = 0;
  size_t contentFiles = 0;
  size_t texts = 0;
  // Functions the manifest asserts that the game code does not have yet.
  std::vector<std::string> pending;
};

// Reads and checks the manifest and the compiled names, then writes into
// outDir: game.ios, the pages of dynamic texture groups (textures/<group>_<n>.png,
// read by the runner as the group loads), textures/pages.json (the entry
// table of every sprite frame), index-map.json, conteudos/<TABLE>.zklemt
// (enciphered under the content key setting), strings.array and the boot
// video's placeholder clip. Nothing is written when the manifest or the code
// has problems. The same manifest, names and key always give the same bytes.
bool BuildGame(const BuildOptions& options, manifest::Problems& problems, BuildSummary* summary = nullptr);

}  // namespace gamebuild
