/*
 * Creates and removes folders for the file built-ins and looks after the game's temporary and
 * cache folders. Both paths are kept in file-level strings, where empty means there is none, and
 * both folders go on the load and save white lists when they are set. The temporary folder is made
 * at start and removed at exit, while the cache path is fetched when first asked for.
 */
#include "Files/Function/File/FileSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/WhiteList.h"

namespace {

std::string g_tempDir;   // empty when none was made
std::string g_cacheDir;  // empty until fetched

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ForceDirectories(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  const std::string folder = path;
  if (IsDirectory(folder)) return true;
  const size_t last = folder.find_last_of('/');
  // Parents are made first by recursion, and a '/' at index 0 ends it. For "a/b/" the inner call
  // makes "a/b", and mkdir then meets an existing folder, which counts as success.
  if (last != std::string::npos && last > 0 && !ForceDirectories(folder.substr(0, last).c_str()))
    return false;
  if (::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(folder))) return true;
  dbg_csol->Output("Error creating directory %s: %s\n", path, std::strerror(errno));
  return false;
}

bool FileExists(const char* name) {
  return name != nullptr && (LoadSave::SaveFileExists(name) || LoadSave::BundleFileExists(name));
}

void DestroyDir(const char* path) { LoadSave::DeleteDirectory(path); }

void MakeTempDir() {
  DestroyTempDir();
  const std::string name = g_pGameProjectName.empty() ? std::string("Kazmer") : g_pGameProjectName;
  std::string pattern = "/tmp/" + name + ".XXXXXX";
  // A project name holding '/' would aim the folder elsewhere under /tmp.
  for (size_t i = 5; i + 7 < pattern.size(); ++i)
    if (pattern[i] == '/') pattern[i] = '_';
  // mkdtemp writes the chosen letters over the X's in place, so pattern holds the real folder name
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    dbg_csol->Output("Unable to create temporary directory - %s\n", std::strerror(errno));
    return;
  }
  g_tempDir = pattern + "/";
  AddToWhiteList(g_pLoadWhitelist, g_tempDir.c_str(), true);
  AddToWhiteList(g_pSaveWhitelist, g_tempDir.c_str(), true);
}

void DestroyTempDir() {
  if (g_tempDir.empty()) return;
  DestroyDir(g_tempDir.c_str());
  g_tempDir.clear();
}

void INITIALIZE_Support_File() { MakeTempDir(); }
// The cache folder stays on disc; only the kept path goes, so an engine
// started again in this process fetches it anew.
void FINALIZE_Support_File() {
  DestroyTempDir();
  g_cacheDir.clear();
}

// The pointer belongs to g_tempDir and is good only until the folder is removed or made again.
const char* File_TempDir() { return g_tempDir.empty() ? nullptr : g_tempDir.c_str(); }

const char* File_CacheDir() {
  if (g_cacheDir.empty()) {
    g_cacheDir = LoadSave::CacheDir();
    if (g_cacheDir.empty()) return nullptr;
    AddToWhiteList(g_pLoadWhitelist, g_cacheDir.c_str(), true);
    AddToWhiteList(g_pSaveWhitelist, g_cacheDir.c_str(), true);
  }
  return g_cacheDir.c_str();
}
