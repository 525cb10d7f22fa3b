#include "Files/Script/OccurrenceChain.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/GameReader/GameImage.h"

namespace {

int32_t SignExtend(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  const uint32_t mask = bits == 32 ? ~0u : (1u << bits) - 1;
  value &= mask;
  return int32_t((value ^ sign) - sign);
}

constexpr uint32_t kTopFiveBits = 0xF8000000u;
constexpr uint32_t kIdBits = 0x07FFFFFFu;
constexpr uint16_t kFunctionReferenceMarker = 0xFFF5;
constexpr uint32_t kMarkedFunctionBit = 0x5000000u;

}  // namespace

bool PatchOccurrenceChain(ChainKind kind, uint32_t first, uint32_t count, int32_t value, const char* name) {
  const bool wordAfter = kind != ChainKind::NewFunction;
  const size_t imageSize = size_t(g_pWADEndAddress - g_pWADBaseAddress);
  // The name lies in the image too, so a patch may overwrite its terminator:
  // messages print only as many bytes as it had before the first patch.
  const char* shown = name != nullptr ? name : "<unnamed>";
  const int shownLength = int(std::strlen(shown));
  // Every occurrence is a word of its own; more than the image holds means
  // the chain loops.
  if (g_pWADBaseAddress == nullptr || count > imageSize / 4) {
    dbg_csol->Output("Error on load\nOccurrence count %u of %.*s does not fit the game file\n", count,
                     shownLength, shown);
    return false;
  }
  int64_t position = first;
  for (uint32_t i = 0; i < count; ++i) {
    const int64_t at = position + (wordAfter ? 4 : 0);
    const int64_t lowest = kind == ChainKind::NewFunction ? 4 : 0;  // room for the marker before it
    if (at < lowest || at > int64_t(imageSize) - 4) {
      dbg_csol->Output("Error on load\nOccurrence %u of %.*s at %lld lies outside the game file\n", i,
                       shownLength, shown, static_cast<long long>(at));
      return false;
    }
    uint8_t* word = g_pWADBaseAddress + at;
    const uint32_t old = ReadU32LE(word);
    int32_t distance = 0;
    uint32_t patched = 0;
    switch (kind) {
      case ChainKind::OldVariable:
        distance = SignExtend(old, 29);
        patched = (old & kTopFiveBits) | (uint32_t(value) & kIdBits);
        break;
      case ChainKind::NewVariable:
        distance = SignExtend(old, 28);
        patched = (old & kTopFiveBits) | (uint32_t(value) & kIdBits);
        break;
      case ChainKind::OldFunction:
        distance = int32_t(old);
        patched = uint32_t(value);
        break;
      case ChainKind::NewFunction: {
        distance = int32_t(old);
        const uint16_t before = uint16_t(word[-4] | word[-3] << 8);
        patched =
            before == kFunctionReferenceMarker ? (uint32_t(value) | kMarkedFunctionBit) : uint32_t(value);
        break;
      }
    }
    WriteU32LE(word, patched);
    position += distance;
  }
  return true;
}
