#pragma once

#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/JsonValue.h"
#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// index-map.json: for each asset kind, name -> index in index order, so
// the game's code and its readers can see where every asset landed.
JsonValue IndexMapJson(const AssignedManifest& assigned);

// Reads the manifest folder, assigns indices and runs every check (the
// manifest's own consistency and the code's demands). False when any problem
// was found; manifest and assigned hold what could be read.
bool LoadCheckedManifest(const std::string& root, Manifest& manifest, AssignedManifest& assigned,
                         Problems& problems);

}  // namespace manifest
