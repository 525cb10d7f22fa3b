#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamemanifest/IndexAssignment.h"
#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

// The game data file of the manifest, with the chunks whose writers exist:
// the header (name, window size, room order), the objects (names, parents,
// sprites, masks and flags at their assigned indices; empty slots as offset
// 0), the animation curves, and the sounds with their audio groups (silent
// WAV images; the default group's data in the file). Events are not written
// yet: they come from the compiled game code by name, and a code entry that
// no compiled function answers would make the runner refuse the file.
//
// Still to come, each when its writer lands: texture pages and sprites (from
// the SpriteSheet), rooms, fonts, paths, shaders, the other audio groups' files,
// texture groups, scripts and the global-script list.
std::vector<uint8_t> WriteDataFile(const manifest::Manifest& manifest,
                                   const manifest::AssignedManifest& assigned);

}  // namespace gamebuild
