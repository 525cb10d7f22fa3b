#pragma once

#include <string>

#include "tools/gamemanifest/Manifest.h"
#include "tools/gamemanifest/Problems.h"

namespace manifest {

// A content table: its columns (title and cell kind) and its rows, each an
// array with one cell per column; a table without columns holds rows of a
// free layout.
void ReadContentTable(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

// The localisation table: the language codes and one row per text id.
void ReadStrings(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems);

}  // namespace manifest
