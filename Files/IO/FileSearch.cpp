/*
 * Runs both patterns through glob and appends the bare names to one list. The results are neither
 * merged nor sorted together, so an entry that matches both patterns appears twice.
 */
#include "Files/IO/FileSearch.h"

#include <glob.h>

namespace {

void AddMatches(const char* pattern, std::vector<std::string>& names) {
  if (pattern == nullptr || *pattern == '\0') return;
  glob_t found{};
  // GLOB_NOESCAPE: a "\" in a name is a character, as on every other path here.
  if (glob(pattern, GLOB_NOESCAPE, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) {
      std::string path = found.gl_pathv[i];
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      // Trailing slashes are gone by now; otherwise "dir/" would give an empty name instead of
      // "dir".
      const size_t slash = path.rfind('/');
      names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
  }
  // Also reached when nothing matched, which is fine because found started zeroed.
  globfree(&found);
}

}  // namespace

std::vector<std::string> CreateFindData(const char* pattern1, const char* pattern2) {
  std::vector<std::string> names;
  AddMatches(pattern1, names);
  AddMatches(pattern2, names);
  return names;
}
