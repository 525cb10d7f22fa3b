#pragma once

#include <string>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// project.json: the game header, room order, global-script order, texture and
// audio groups and the boot video.
void ReadProject(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

// demands.json: what the game's code relies on (pinned indices, names looked
// up at run time, parents, flags, room contents, content ids, text ids).
void ReadDemands(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

}  // namespace manifest
