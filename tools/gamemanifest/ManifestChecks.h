#pragma once

#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// Checks that the manifest holds together whatever game it describes: every
// name an entry refers to exists (parents without cycles, sprites, masks,
// rooms in the room order, layers, placed objects, texture groups, files),
// placed-instance creation functions follow their position, and content rows
// match their columns (ids equal to the row, links, function keys, sprite
// names that resolve, text ids present in the strings table).
void CheckManifest(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems);

}  // namespace manifest
