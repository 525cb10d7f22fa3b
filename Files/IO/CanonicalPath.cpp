/*
 * Canonical and HasLinkBelow ask the file system, while IsBelow compares characters alone. A link
 * or ".." in the arguments of IsBelow is therefore not resolved, and a caller who wants an answer
 * about real places passes both through Canonical first.
 */
#include "Files/IO/CanonicalPath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace LoadSavePath {

std::string Canonical(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::path(path), error);
  if (error) return {};
  std::string text = resolved.string();
  if (path.back() == '/' && (text.empty() || text.back() != '/')) text += '/';
  return text;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  size_t length = folder.size();
  while (length > 1 && folder[length - 1] == '/') --length;
  // Folder "/save/" is compared as its first 5 characters, so "/save/a" matches, while "/saves"
  // passes here and fails on the separator test below.
  if (length == 0 || path.compare(0, length, folder, 0, length) != 0) return false;
  if (path.size() == length) return true;
  return folder[length - 1] == '/' || path[length] == '/';
}

bool HasLinkBelow(const std::string& folder, const std::string& path) {
  std::error_code error;
  fs::path step(folder);
  for (const auto& part : fs::path(path).lexically_relative(fs::path(folder))) {
    if (part.empty() || part == ".") continue;
    step /= part;
    // symlink_status looks at the step itself rather than its target, so a link that points
    // nowhere is still found.
    if (fs::is_symlink(fs::symlink_status(step, error))) return true;
  }
  return false;
}

}  // namespace LoadSavePath
