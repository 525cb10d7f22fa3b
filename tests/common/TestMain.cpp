// Shared entry point of every test_<module> executable.
//
// Test-wide environment is set here rather than through CTest properties: the
// suites must run headless and without a sound card on any machine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Save and cache areas of the programs' own, unless the caller chose them:
// games the suites start would otherwise make their folders in the user's
// home, and could read a real player's saves of the same game name.
std::string IsolateUserFolders() {
  if (std::getenv("XDG_DATA_HOME") != nullptr && std::getenv("XDG_CACHE_HOME") != nullptr) return "";
  std::string folder = (std::filesystem::temp_directory_path() / "runner-test-home_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return "";
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 0);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 0);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The software OpenGL driver otherwise leaves its rasterizer and shader
  // cache threads running to the exit, where LeakSanitizer stops every thread
  // for its scan (one scan ended in "Tracer caught signal 11" with seventeen
  // of them alive); its shader cache would also go into the user's home.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string userFolders = IsolateUserFolders();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!userFolders.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(userFolders, ignored);
  }
  return result;
}
