// Arbitrary run-length data of any length decoded into a map whose size the
// first two bytes give: nothing may be read past the source or written past
// the map.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Room/TileMapDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  g_fInhibitDefaultOutput = true;
  const int64_t count = int64_t(data[0]) | int64_t(data[1]) << 8;
  std::vector<uint8_t> source(data + 2, data + size);
  std::vector<uint32_t> map(static_cast<size_t>(count));
  const int64_t produced = DecodeTileMap(source.data(), source.size(), map.data(), count);
  if (produced < 0 || produced > count) __builtin_trap();
  return 0;
}
