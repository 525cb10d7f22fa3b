#pragma once

#include <string>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// Readers of the asset files whose top object holds one list. Each appends to
// manifest and reports faults to problems.
void ReadObjects(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadSprites(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadFonts(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadCurves(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadPaths(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadShaders(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);
void ReadSounds(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

// The highest asset index a manifest may pin.
constexpr int64_t kMaxAssetIndex = 65535;

}  // namespace manifest
