// The header peek of the headless view: any bytes, any length, never a read
// past them, and a size it answers is always within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "desktop/GameWindowSize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  int width = 0, height = 0;
  if (GameWindowSize_FromBytes(bytes.empty() ? nullptr : bytes.data(), bytes.size(), width, height) &&
      (width < 1 || height < 1 || width > 16384 || height > 16384))
    std::abort();
  return 0;
}
