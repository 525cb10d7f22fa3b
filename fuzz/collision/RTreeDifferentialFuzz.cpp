// Random inserts, moves, removals and searches: the R-tree must find exactly
// what a scan of every entry finds.
#include <cstdio>
#include <cstdlib>

#include "Files/Base/MemoryManager.h"
#include "fuzz/collision/RTreeDifferential.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (MemoryManager::Init(), true);
  (void)ready;
  const std::string fault = rtree_differential::Run(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
