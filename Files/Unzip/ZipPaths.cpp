/*
 * Checks that a joined entry path stays below its destination, by prefix first and then step by
 * step. It works on the text alone and never consults the file system.
 */
#include "Files/Unzip/ZipPaths.h"

#include <cctype>

namespace {

// The cast matters: tolower is undefined for negative char values other than EOF.
char LowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool isValidPath(const std::string& base, const std::string& path) {
  if (path.size() <= base.size() || !IsSeparator(path[base.size()])) return false;
  for (size_t i = 0; i < base.size(); ++i)
    if (LowerAscii(base[i]) != LowerAscii(path[i])) return false;
  const std::string rest = path.substr(base.size());
  if (rest.empty() || rest.rfind("../", 0) == 0 || rest.rfind("..\\", 0) == 0) return false;
  return rest.find("/../") == std::string::npos && rest.find("\\..\\") == std::string::npos;
}

bool Unzip_EntryStaysInside(const std::string& destination, const std::string& entryPath) {
  // No folder is no sandbox: every absolute path would "continue" it.
  if (destination.empty() || !isValidPath(destination, entryPath)) return false;
  size_t start = destination.size() + 1;
  // After a trailing separator, start equals the size; compare accepts that position and sees an
  // empty step.
  while (start <= entryPath.size()) {
    size_t end = start;
    while (end < entryPath.size() && !IsSeparator(entryPath[end])) ++end;
    if (entryPath.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}
