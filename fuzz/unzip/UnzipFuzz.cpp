// Extracts arbitrary bytes as a zip archive into a folder four levels below a
// fresh temporary root and checks that nothing appeared beside the folder on
// any of those levels (an entry climbing out by one to four steps would land
// there) and that no link was made inside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Unzip/Unzip.h"
#include "fuzz/FuzzScratch.h"

namespace fs = std::filesystem;

namespace {

struct Place {
  fs::path root;
  fs::path archive;
  fs::path destination;
};

void RemoveFuzzRoot();

const Place& ThePlace() {
  static const Place place = [] {
    const std::string made = MakeFuzzScratchFolder("fuzz_unzip");
    const fs::path root = fs::canonical(made);
    std::atexit(RemoveFuzzRoot);
    static DummyConsole quiet;
    dbg_csol = &quiet;
    return Place{root, root / "archive.zip", root / "a/b/c/out"};
  }();
  return place;
}

void RemoveFuzzRoot() {
  std::error_code ignored;
  fs::remove_all(ThePlace().root, ignored);
}

// The only names a level may hold.
void ExpectOnly(const fs::path& folder, const std::set<std::string>& allowed) {
  for (const auto& item : fs::directory_iterator(folder)) {
    if (allowed.count(item.path().filename().string()) == 0) {
      std::fprintf(stderr, "written outside the destination: %s\n", item.path().c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Place& place = ThePlace();
  std::FILE* file = std::fopen(place.archive.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  fs::create_directories(place.destination);

  Command_Unzip(place.archive.c_str(), place.destination.c_str(), 0, 0, nullptr);

  ExpectOnly(place.root, {"archive.zip", "a"});
  ExpectOnly(place.root / "a", {"b"});
  ExpectOnly(place.root / "a/b", {"c"});
  ExpectOnly(place.root / "a/b/c", {"out"});
  for (const auto& item : fs::recursive_directory_iterator(place.destination)) {
    if (item.is_symlink()) {
      std::fprintf(stderr, "link made: %s\n", item.path().c_str());
      std::abort();
    }
  }
  fs::remove_all(place.destination);
  return 0;
}
