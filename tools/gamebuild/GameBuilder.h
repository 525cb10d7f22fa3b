#pragma once

#include <string>

#include "tools/gameart/LabelFont.h"
#include "tools/gamemanifest/Problems.h"

namespace gamebuild {

struct BuildOptions {
  std::string manifestRoot;  // game/data
  std::string outDir;        // the bundle folder written
  std::string labelFont = gameart::kDefaultLabelFont;
  int pageSize = 2048;
};

struct BuildSummary {
  size_t objects = 0;
  size_t sprites = 0;
  size_t pages = 0;
  size_t contentFiles = 0;
  size_t texts = 0;
};

// Reads and checks the manifest, then writes into outDir: game.ios,
// index-map.json, textures/<group>_<n>.png with textures/pages.json (the
// entry table of every sprite frame), conteudos/<TABLE>.zklemt,
// strings.array and the boot video's placeholder clip. Nothing is written when the manifest has problems. The
// same manifest always gives the same bytes.
bool BuildGame(const BuildOptions& options, manifest::Problems& problems, BuildSummary* summary = nullptr);

}  // namespace gamebuild
