// Arbitrary bytes extracted as a zip archive the way the asynchronous
// extraction's worker does, into a destination named as a script would name
// it and resolved as the built-in resolves it, refused names among them
// ("../outside", "/nonexistent-dest", ...). The first byte picks the name.
// Every path written must lie inside the destination, nothing may appear
// outside the save area, and a refused destination writes nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "Files/Function/File/UnzipAsync.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"

namespace {

namespace fs = std::filesystem;

void Expect(bool truth) {
  if (!truth) __builtin_trap();
}

// The scratch root holds the game's folder (its data file, which names are
// resolved against, as a running game's are) and the save area, and nothing
// else.
const std::string& Root() {
  static const std::string root = [] {
    const std::string folder = fs::canonical(MakeFuzzScratchFolder("unzip_async")).string();
    fs::create_directories(folder + "/save");
    fs::create_directories(folder + "/game");
    std::ofstream(folder + "/game/game.ios") << "FORM";
    LoadSave::SetGamePath((folder + "/game/game.ios").c_str());
    LoadSave::SetSaveDirectory(folder + "/save");
    return folder;
  }();
  return root;
}

bool Inside(const std::string& base, const std::string& path) {
  if (path.compare(0, base.size() + 1, base + "/") != 0 || path.size() <= base.size() + 1) return false;
  for (size_t at = path.find("/..", base.size()); at != std::string::npos; at = path.find("/..", at + 1)) {
    const size_t end = at + 3;
    if (end == path.size() || path[end] == '/') return false;  // a ".." step
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"dest", "a/b", "../outside",  "../../..", "/nonexistent-dest",
                                       "",     ".",   "dest/../../x"};
  if (size == 0) return 0;
  const std::string& root = Root();
  const std::string destination = LoadSave::GetSaveFileName(kNames[data[0] % std::size(kNames)]);
  const std::vector<char> archive(data + 1, data + size);
  std::vector<std::string> messages;
  std::vector<std::string> written;
  const bool ok = UnzipAsync_Extract(archive, "fuzz.zip", destination, messages, &written);
  if (destination.empty()) Expect(!ok && written.empty());
  for (const std::string& path : written) Expect(Inside(destination, path) && Inside(root + "/save", path));
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
    Expect(entry.path().filename() == "save" || entry.path().filename() == "game");
  Expect(std::distance(fs::directory_iterator(root + "/game", error), fs::directory_iterator()) == 1);
  for (const fs::directory_entry& entry : fs::directory_iterator(root + "/save", error))
    fs::remove_all(entry.path(), error);
  return 0;
}
