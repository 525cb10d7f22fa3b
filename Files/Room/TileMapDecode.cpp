/*
 * Expands run-length coded tile words in one forward pass; the end of the bytes or of the output
 * ends it.
 */
#include "Files/Room/TileMapDecode.h"

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"

namespace {
constexpr uint8_t kRepeatBit = 0x80;
constexpr uint8_t kRunMask = 0x7F;
}  // namespace

int64_t DecodeTileMap(const uint8_t* src, size_t srcLength, uint32_t* dst, int64_t count) {
  int64_t produced = 0;
  size_t at = 0;
  while (produced < count && at < srcLength) {
    const uint8_t control = src[at++];
    if ((control & kRepeatBit) != 0) {
      if (srcLength - at < 4) break;
      const uint32_t word = ReadU32LE(src + at);
      at += 4;
      // Control 0x83 gives 3 + 1 = 4 copies, so a repeat run is never empty.
      int64_t run = int64_t(control & kRunMask) + 1;
      if (run > count - produced) run = count - produced;
      for (int64_t i = 0; i < run; ++i) dst[produced++] = word;
      continue;
    }
    int64_t run = control;
    if (run > count - produced) run = count - produced;
    for (int64_t i = 0; i < run; ++i) {
      if (srcLength - at < 4) {
        // Moving the cursor to the end stops the outer loop too, so leftover bytes are not taken
        // for a control byte.
        at = srcLength;
        break;
      }
      dst[produced++] = ReadU32LE(src + at);
      at += 4;
    }
  }
  if (produced != count)
    rel_csol->Output("size mismatch got %d expected %d - sz=%d\n", int(produced), int(count),
                     int(count - produced));
  return produced;
}
