#pragma once

#include <string>
#include <string_view>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// The kinds of manifest file, each with its own layout (docs/game-data.md).
enum class ManifestFile {
  Project,
  Objects,
  Sprites,
  Room,
  Fonts,
  Curves,
  Paths,
  Shaders,
  Sounds,
  Content,
  Strings,
  Demands
};

// Reads one manifest file's text and appends its entries to manifest. A bad
// file or entry is reported with the file name, the entry and what is wrong;
// good entries beside it are still read. False when anything was reported.
bool ReadManifestText(ManifestFile kind, std::string_view text, const std::string& fileName,
                      Manifest& manifest, Problems& problems);

// Reads the manifest folder: project.json, objects.json, sprites/*.json,
// rooms/*.json, fonts.json, curves.json, paths.json, shaders.json,
// sounds.json, content/*.json, strings.json and demands.json. Files of one
// folder are read in name order. File names in problems are relative to root.
bool ReadManifest(const std::string& root, Manifest& manifest, Problems& problems);

}  // namespace manifest
