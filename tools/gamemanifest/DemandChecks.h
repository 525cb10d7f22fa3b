#pragma once

#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// Checks the manifest against what the game's code demands of its data
// (demands.json): assets at their pinned indices, names the code looks up
// resolving under the size and day/night naming rules, parents, persistent
// flags, room layers and placements, names the code reads as variables left
// undefined, and the content and text ids the code asks for. Problems name
// demands.json and the demand that failed.
void CheckDemands(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems);

}  // namespace manifest
