// The file search under file_find_first: shell wild cards matched against
// the file system, giving the matching entries' names (the part after the
// last "/"). The caller resolves the patterns into the bundle or the save
// area first; nothing here decides where a search may look.
#pragma once

#include <string>
#include <vector>

// The names matching the first pattern, then those matching the second (each
// may be null or empty), in the order the file system search sorts them.
std::vector<std::string> CreateFindData(const char* pattern1, const char* pattern2);
