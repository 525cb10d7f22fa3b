// The script properties of "NineSlice" objects: left, top, right, bottom,
// enabled and tilemode, served from the shared prototype.
#pragma once

#include "Files/Code/SharedPrototypes.h"

constexpr int kNineSliceProperties = 0;
PropListEntry* NineSlice_Properties();
