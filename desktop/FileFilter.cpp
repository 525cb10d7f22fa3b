/*
 * Turns a file-panel filter string into a list of bare extensions, logging the filter and each
 * extension kept. The string is cut at "|", and each pattern list is then stripped and cut at ";".
 */
#include "desktop/FileFilter.h"

#include "Files/Base/Console.h"

namespace {

constexpr const char* kRule = "-------------------------------\n";

// Keeps empty pieces, so "a||b" gives three parts and an empty text gives one; the positions of
// descriptions and patterns depend on this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool MatchesEverything(const std::string& part) {
  return part == "*" || part == "*." || part == "*.*" || part == ".*";
}

void AddPatternList(std::string list, std::vector<std::string>& types) {
  // The search resumes where the erasure happened, so "*.*.png" loses both prefixes and leaves
  // "png".
  for (size_t at = list.find("*."); at != std::string::npos; at = list.find("*.", at)) list.erase(at, 2);
  for (std::string& type : Split(list, ';')) {
    if (type.empty()) continue;
    dbg_csol->Output("filter extension=%s\n", type.c_str());
    types.push_back(std::move(type));
  }
}

}  // namespace

std::optional<std::vector<std::string>> parseFilterString(const std::string& filter) {
  dbg_csol->Output("%s", kRule);
  dbg_csol->Output("filters - original %s\n", filter.c_str());
  if (filter.empty()) {
    dbg_csol->Output("WARNING: No file filters found '%s'\n", filter.c_str());
    return std::nullopt;
  }
  const std::vector<std::string> parts = Split(filter, '|');
  std::vector<std::string> types;
  if (parts.size() == 1) {
    if (MatchesEverything(parts[0])) return std::nullopt;
    AddPatternList(parts[0], types);
  } else {
    // Odd places hold the patterns: "Images|*.png;*.jpg|All|*.*" reads parts 1 and 3 and gives
    // png, jpg and *.
    for (size_t i = 1; i < parts.size(); i += 2) AddPatternList(parts[i], types);
  }
  dbg_csol->Output("%s", kRule);
  return types;
}
