// Resolves arbitrary script-given names into the bundle and the save area and
// checks the rule the file layer promises: a name resolves to "" or to a path
// inside its root once links are followed. The tree holds a link leading out
// of the save area and one leading out of the bundle.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/IO/CanonicalPath.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  std::string bundle;
  std::string save;
};

const Tree& TheTree() {
  static const Tree tree = [] {
    const std::string made = MakeFuzzScratchFolder("fuzz_names");
    const fs::path root = fs::canonical(made);
    fs::create_directories(root / "bundle/data");
    fs::create_directories(root / "save/real");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", root / "save/out");
    fs::create_directory_symlink(root / "outside", root / "bundle/out");
    fs::create_directory_symlink(root / "save/real", root / "save/alias");
    LoadSave::SetBundleDirectory((root / "bundle").string());
    LoadSave::SetSaveDirectory((root / "save").string());
    return Tree{(root / "bundle").string(), (root / "save").string()};
  }();
  return tree;
}

void ExpectInside(const std::string& resolved, const std::string& root) {
  if (resolved.empty()) return;
  if (resolved.size() > LoadSave::kMaxPathLength) std::abort();
  const std::string canonical = LoadSavePath::Canonical(resolved);
  if (!LoadSavePath::IsBelow(canonical, root)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tree& tree = TheTree();
  const std::string name(reinterpret_cast<const char*>(data), size);
  const char* text = name.c_str();  // a NUL in the input ends the name, as in a script string
  ExpectInside(LoadSave::GetSaveFileName(text), tree.save);
  ExpectInside(LoadSave::GetBundleFileName(text), tree.bundle);
  std::string tried;
  LoadSave::TryGetBundleFilePath(text, tried);
  ExpectInside(tried, tree.bundle);
  const std::string exact = LoadSave::ExactFilePath(text);
  if (!exact.empty()) {
    const std::string canonical = LoadSavePath::Canonical(exact);
    if (!LoadSavePath::IsBelow(canonical, tree.bundle) && !LoadSavePath::IsBelow(canonical, tree.save))
      std::abort();
  }
  return 0;
}
