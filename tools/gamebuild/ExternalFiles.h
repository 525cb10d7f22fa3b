#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamemanifest/Manifest.h"

namespace gamebuild {

// A content table as the game reads it: a JSON array of rows, each an array
// of cells, compact on one line.
std::string ContentTableJson(const manifest::ContentTable& table);

// strings.array: the header row "ID" and the language codes, then one row per
// text id, compact on one line.
std::string StringsArrayJson(const manifest::StringsTable& strings);

}  // namespace gamebuild
