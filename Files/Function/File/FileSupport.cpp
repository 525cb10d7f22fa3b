#include "Files/Function/File/FileSupport.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"

namespace {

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
  if (last != std::string::npos && last > 0 && !ForceDirectories(folder.substr(0, last).c_str()))
    return false;
  if (::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(folder))) return true;
  dbg_csol->Output("Error creating directory %s: %s\n", path, std::strerror(errno));
  return false;
}
