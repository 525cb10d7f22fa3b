// Replaced when the platform layer's file services land.
#include "Files/Buffer/LoadSaveStub.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Files/Base/MemoryManager.h"

namespace fs = std::filesystem;

namespace LoadSave {
namespace {

std::string g_bundleDirectory;
std::string g_saveDirectory;

// Whether any step of `path` below `base` is a symbolic link. After
// canonicalisation only a dangling link can remain, and opening through one
// for writing would create its target wherever it points.
bool HasLinkBelow(const fs::path& base, const fs::path& path) {
  std::error_code error;
  fs::path step = base;
  for (const auto& part : path.lexically_relative(base)) {
    step /= part;
    if (fs::is_symlink(fs::symlink_status(step, error))) return true;
  }
  return false;
}

// The full path of `name` inside `folder`, or empty when it would leave it.
// Both are resolved to canonical paths first, so a symbolic link inside the
// folder that points elsewhere is judged by where it leads, not by its text.
std::string Resolve(const std::string& folder, const char* name) {
  if (folder.empty() || name == nullptr || *name == '\0') return {};
  for (const auto& part : fs::path(name)) {
    if (part == "..") return {};
  }
  std::error_code error;
  const fs::path base = fs::weakly_canonical(fs::path(folder), error);
  if (error) return {};
  fs::path path(name);
  if (path.is_relative()) path = fs::path(folder) / path;
  path = fs::weakly_canonical(path, error);
  if (error) return {};
  // Inside the folder: the folder's components are a prefix of the path's.
  const fs::path relative = path.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return {};
  if (HasLinkBelow(base, path)) return {};
  return path.string();
}

char* ReadWhole(const std::string& path, int* length) {
  if (length != nullptr) *length = 0;
  if (path.empty()) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  char* block = nullptr;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size >= 0 && size < 0x7FFFFFFF && std::fseek(file, 0, SEEK_SET) == 0) {
    block =
        static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(size) + 1, __FILE__, __LINE__, false));
    if (block != nullptr &&
        std::fread(block, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
      block[size] = '\0';
      if (length != nullptr) *length = static_cast<int>(size);
    } else if (block != nullptr) {
      MemoryManager::Free(block);
      block = nullptr;
    }
  }
  std::fclose(file);
  return block;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace

void SetBundleDirectory(const std::string& folder) { g_bundleDirectory = folder; }

void SetGameName(const std::string& gameName) {
  if (gameName.empty() || gameName.find('/') != std::string::npos || gameName == "." || gameName == "..") {
    g_saveDirectory.clear();
    return;
  }
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && *dataHome == '/') {
    g_saveDirectory = (fs::path(dataHome) / gameName).string();
    return;
  }
  const char* home = std::getenv("HOME");
  g_saveDirectory =
      home != nullptr && *home != '\0' ? (fs::path(home) / ".local/share" / gameName).string() : "";
}

void SetSaveDirectory(const std::string& folder) { g_saveDirectory = folder; }
const std::string& GetSaveDirectory() { return g_saveDirectory; }
const std::string& GetBundleDirectory() { return g_bundleDirectory; }

bool SaveFileExists(const char* name) { return IsRegularFile(Resolve(g_saveDirectory, name)); }
bool BundleFileExists(const char* name) { return IsRegularFile(Resolve(g_bundleDirectory, name)); }

char* ReadSaveFile(const char* name, int* length) {
  return ReadWhole(Resolve(g_saveDirectory, name), length);
}
char* ReadBundleFile(const char* name, int* length) {
  return ReadWhole(Resolve(g_bundleDirectory, name), length);
}

bool WriteFile(const char* name, const char* data, int length, ASYNC_SAVE_LOAD_REQ_CONTEXT*, void*) {
  const std::string path = Resolve(g_saveDirectory, name);
  if (path.empty() || length < 0 || (data == nullptr && length > 0)) return false;
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      length == 0 || std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
  return std::fclose(file) == 0 && written;
}

}  // namespace LoadSave
