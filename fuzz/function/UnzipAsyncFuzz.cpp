// Unpacks arbitrary bytes as a zip archive the way the asynchronous
// extraction's worker does, and checks that every entry it would write lies
// inside the destination and that no folder entry carries bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Function/File/UnzipAsync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> archive(data, data + size);
  const std::string destination = "/save/dest";
  std::vector<UnzipEntry> entries;
  std::vector<std::string> messages;
  UnzipAsync_Unpack(archive, "fuzz.zip", destination, entries, messages);
  for (const UnzipEntry& entry : entries) {
    if (entry.path.compare(0, destination.size() + 1, destination + "/") != 0) std::abort();
    if (entry.path.size() <= destination.size() + 1) std::abort();
    for (size_t at = entry.path.find("/..", destination.size()); at != std::string::npos;
         at = entry.path.find("/..", at + 1)) {
      const size_t end = at + 3;
      if (end == entry.path.size() || entry.path[end] == '/') std::abort();  // a ".." step
    }
    if (entry.directory && !entry.bytes.empty()) std::abort();
  }
  return 0;
}
