#include "Files/Graphics/DIBBlock.h"

#include <cstring>

namespace DIB {

namespace {
unsigned char* Bytes(SDIB* block) { return reinterpret_cast<unsigned char*>(block); }
const unsigned char* Bytes(const SDIB* block) { return reinterpret_cast<const unsigned char*>(block); }
}  // namespace

int32_t Read32(const SDIB* block, int at) {
  const unsigned char* p = Bytes(block) + at;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

int Read16(const SDIB* block, int at) {
  const unsigned char* p = Bytes(block) + at;
  return int(p[0]) | int(p[1]) << 8;
}

void Write32(SDIB* block, int at, int32_t value) {
  unsigned char* p = Bytes(block) + at;
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(value) >> (8 * i));
}

void Write16(SDIB* block, int at, int value) {
  unsigned char* p = Bytes(block) + at;
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

void WriteHeader(SDIB* block, int width, int height, int bitsPerPixel) {
  std::memset(block, 0, kHeaderSize);
  Write32(block, kPixelOffset, kHeaderSize);
  Write32(block, kInfoSize, 40);
  Write32(block, kWidth, width);
  Write32(block, kHeight, height);
  Write16(block, kPlanes, 1);
  Write16(block, kBitsPerPixel, bitsPerPixel);
  Write32(block, kCompression, 0);
}

unsigned char* Pixels(SDIB* block) { return Bytes(block) + Read32(block, kPixelOffset); }

}  // namespace DIB
