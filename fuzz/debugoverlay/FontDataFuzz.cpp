// The overlay's first look at script-given font data: any bytes, no reads
// outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/DebugOverlay/FontData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy so that a read past the end is caught.
  std::vector<uint8_t> copy(data, data + size);
  DebugFont_LooksValid(copy.data(), copy.size());
  return 0;
}
