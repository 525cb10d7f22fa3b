// The file types a game's file-panel filter allows. A filter alternates
// descriptions and pattern lists separated by "|" ("Images|*.png;*.jpg|All|*.*");
// a single part is a pattern list on its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The extensions of the pattern lists, "*." removed and split at ";" (empty
// pieces skipped), so "*.*" leaves "*". No value means no restriction: an
// empty filter, or one part that matches everything ("*", "*.", "*.*",
// ".*"). The list may be empty (a filter of descriptions only).
std::optional<std::vector<std::string>> parseFilterString(const std::string& filter);
