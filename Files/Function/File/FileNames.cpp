/*
 * Cuts file names apart at the last separator or the last '.', and takes ".." steps out of paths.
 * The FileName_ functions return new strings and leave their argument as it was; FileName_Name and
 * FileName_Path both cut where LastSeparator points, so path plus name gives the whole text back.
 * ReplaceDotDot rebuilds a path from a stack of steps, and replaceDotDot writes that result over
 * the caller's own text.
 */
#include "Files/Function/File/FileNames.h"

#include <cstring>
#include <vector>

namespace {

size_t LastSeparator(const std::string& name) { return name.find_last_of("/\\"); }

}  // namespace

std::string FileName_Name(const std::string& name) {
  const size_t at = LastSeparator(name);
  return at == std::string::npos ? name : name.substr(at + 1);
}

std::string FileName_Ext(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FileName_ChangeExt(const std::string& name, const std::string& ext) {
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) return name.substr(0, dot) + ext;
  if (!ext.empty() && ext[0] != '.') return name + "." + ext;
  return name + ext;
}

std::string FileName_Path(const std::string& name) {
  const size_t at = LastSeparator(name);
  return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

std::string ReplaceDotDot(const std::string& path) {
  // Steps split at '/', the leading '/' kept apart; a ".." takes the step
  // before it when there is one that is not itself a kept "..".
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string> steps;
  std::vector<bool> removable;
  size_t start = rooted ? 1 : 0;
  bool first = true;
  while (true) {
    const size_t end = path.find('/', start);
    const std::string step = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool afterSlash = rooted || !first;
    if (step == ".." && afterSlash && !steps.empty() && removable.back()) {
      steps.pop_back();
      removable.pop_back();
    } else {
      steps.push_back(step);
      // A kept ".." is marked so that a later ".." cannot take it away: "../../a" stays "../../a".
      removable.push_back(step != "..");
    }
    first = false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) out += '/';
    out += steps[i];
  }
  return out;
}

void replaceDotDot(char* path) {
  if (path == nullptr) return;
  const std::string resolved = ReplaceDotDot(path);
  // The result fits in the caller's text because steps are only kept or dropped; the + 1 brings
  // the closing zero along.
  std::memcpy(path, resolved.c_str(), resolved.size() + 1);
}
