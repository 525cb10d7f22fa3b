// Legacy PVR files: any bytes, any length, never a read past them. Inputs whose
// first byte is odd are read as a recipe instead: the sides, the rate and a
// header-size change from the next three bytes, the block data from the rest,
// so most of them pass the header and reach the block decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/LegacyPVR.h"

namespace {

// Small enough that a whole page decodes quickly; the checks are the same.
constexpr int kMaxSide = 256;

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> FromRecipe(const uint8_t* data, size_t size) {
  const uint32_t width = 1u << (data[1] & 0x0f), height = 1u << (data[1] >> 4);
  const uint32_t bits = data[2] & 0x80 ? data[2] : (data[2] & 1 ? 2 : 4);
  std::vector<uint8_t> bytes(52, 0);
  PutU32(bytes, 0, 52 + uint32_t(data[3] & 0x0f) - 8);  // a header size a little either side
  PutU32(bytes, 4, height);
  PutU32(bytes, 8, width);
  PutU32(bytes, 24, bits);
  PutU32(bytes, 44, 0x21525650);
  bytes.insert(bytes.end(), data + 4, data + size);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end is caught.
  const std::vector<uint8_t> bytes =
      size >= 4 && (data[0] & 1) ? FromRecipe(data, size) : std::vector<uint8_t>(data, data + size);
  LegacyPVRImage image;
  LegacyPVR_Decode(bytes.empty() ? nullptr : bytes.data(), int(bytes.size()), kMaxSide, &image);
  return 0;
}
