// Replaced by the platform layer's bundle and save-area file access when it lands.
#include "Files/Ini/IniFileAccess.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::string g_bundleRoot;
std::string g_saveRoot;

std::string Join(const std::string& root, const char* name) {
  // With root "save", "a.ini" becomes "save/a.ini".
  if (root.empty()) return name;
  return root + "/" + name;
}

bool ReadWhole(const std::string& path, std::string& out) {
  // Binary mode keeps the "\r\n" line ends as they are stored.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  out.clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  // fread returns 0 both at the end and on an error, so the stream must be asked before it is
  // closed.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

void IniFileAccess_SetRoots(const std::string& bundleDir, const std::string& saveDir) {
  g_bundleRoot = bundleDir;
  g_saveRoot = saveDir;
}

bool IniFileAccess_SaveFileExists(const char* name) {
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception; a folder is
  // not a regular file either.
  return std::filesystem::is_regular_file(Join(g_saveRoot, name), ec);
}

bool IniFileAccess_ReadSaveFile(const char* name, std::string& out) {
  return ReadWhole(Join(g_saveRoot, name), out);
}

bool IniFileAccess_ReadBundleFile(const char* name, std::string& out) {
  return ReadWhole(Join(g_bundleRoot, name), out);
}

bool IniFileAccess_WriteSaveFile(const char* name, const char* data, size_t length) {
  std::filesystem::path path = Join(g_saveRoot, name);
  std::error_code ec;
  // The error is not examined here: if the folder is still missing, the fopen below fails.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, length, f) == length;
  // Closing flushes buffered data and can fail by itself; it stands first so that it runs even
  // after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
