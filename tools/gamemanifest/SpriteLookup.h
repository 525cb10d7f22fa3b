#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/gamemanifest/IndexAssignment.h"

namespace manifest {

// The game's run-time sprite look-ups by name, answered from the assigned
// sprite table, so a build can tell whether every name the code or a content
// row asks for will resolve.

// The base name: name without one final "_1k", "_2k", "_1K" or "_2K".
std::string WithoutSizeSuffix(const std::string& name);

// [1k, 2k] of a name with or without its size suffix: base + "_1k" and
// base + "_2k", the upper-case suffixes as a fallback; -1 where missing.
std::array<int64_t, 2> TextureSizePair(const IndexTable& sprites, const std::string& name);

// A battle sprite set [day 1k, day 2k, night 1k, night 2k]: the size suffix,
// then "_dia", then "_noite" are dropped from the name; the day and night
// pairs are looked up, and when all four are missing, the plain pair stands
// for both periods.
std::array<int64_t, 4> BattleSpriteSet(const IndexTable& sprites, const std::string& name);

// True when every entry of the set names a sprite.
bool Complete(const std::array<int64_t, 2>& pair);
bool Complete(const std::array<int64_t, 4>& set);

}  // namespace manifest
