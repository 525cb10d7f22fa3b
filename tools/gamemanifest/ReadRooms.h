#pragma once

#include <string>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// One room per file: size, views, layers (with their sprite elements and
// filter settings) and placed instances in creation order.
void ReadRoom(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

}  // namespace manifest
