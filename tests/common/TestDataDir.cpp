#include "tests/common/TestDataDir.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// The build folder's top: the nearest folder above the program that holds
// CMakeCache.txt. Empty when the program runs from outside a build folder.
std::filesystem::path BuildFolderOfThisProgram() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = '\0';
  std::error_code error;
  for (std::filesystem::path folder = std::filesystem::path(self).parent_path(); folder.has_relative_path();
       folder = folder.parent_path()) {
    if (std::filesystem::exists(folder / "CMakeCache.txt", error)) return folder;
  }
  return {};
}

}  // namespace

const char* RunnerTestDataDir() {
  static const std::string path =
      (BuildFolderOfThisProgram() / RUNNER_TEST_DATA_PATH_FROM_BUILD).lexically_normal().string();
  return path.c_str();
}
