#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamebuild/ArtChunks.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace gamebuild {

// The game data file of the manifest: the header (name, window size, room
// order); texture pages, page entries, sprites with their masks, fonts and
// texture groups (ArtChunks.h); rooms (RoomChunk.h); objects with the events
// the code plan places; path, shader, animation curve and sound records
// (silent WAV images, the default group's data in the file); and the code,
// script and global-script lists of the plan. Pages of dynamic texture
// groups are listed in `external` rather than written into the file.
// Problems: a shader source that cannot be read.
std::vector<uint8_t> WriteDataFile(const manifest::Manifest& manifest,
                                   const manifest::AssignedManifest& assigned, const RenderedArt& art,
                                   const CodePlan& code, std::vector<ExternalPage>& external,
                                   manifest::Problems& problems);

}  // namespace gamebuild
