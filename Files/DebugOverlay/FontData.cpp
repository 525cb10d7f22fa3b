/*
 * Screens a font image by its headers alone, one font directly or, for a collection, each font its
 * offset list names. The numbers are read as big-endian, and bounds are tested before the bytes
 * behind them are read.
 */
#include "Files/DebugOverlay/FontData.h"

#include <cstdint>

namespace {

constexpr size_t kHeaderBytes = 12, kTableRecordBytes = 16;
constexpr uint32_t kTrueType = 0x00010000, kApple = 0x74727565 /* "true" */,
                   kOpenType = 0x4F54544F /* "OTTO" */, kCollection = 0x74746366 /* "ttcf" */;
constexpr uint32_t kMaxCollectionFonts = 256;

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// One font's directory at `offset`.
bool FontAt(const uint8_t* data, size_t size, size_t offset) {
  if (offset > size || size - offset < kHeaderBytes) return false;
  const uint8_t* font = data + offset;
  const uint32_t tag = Read32(font);
  if (tag != kTrueType && tag != kApple && tag != kOpenType) return false;
  const size_t tables = Read16(font + 4);
  // Dividing the remaining bytes keeps the check from overflowing: 44 bytes at offset 0 leave 32
  // after the header, room for two records, so a count of three fails.
  if (tables == 0 || (size - offset - kHeaderBytes) / kTableRecordBytes < tables) return false;
  for (size_t i = 0; i < tables; ++i) {
    const uint8_t* record = font + kHeaderBytes + i * kTableRecordBytes;
    // Table offsets count from the start of the data, not of this font, and the 64-bit sum cannot
    // wrap.
    const uint64_t start = Read32(record + 8), length = Read32(record + 12);
    if (start + length > size) return false;
  }
  return true;
}

}  // namespace

bool DebugFont_LooksValid(const void* data, size_t size) {
  if (data == nullptr || size < kHeaderBytes) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (Read32(bytes) != kCollection) return FontAt(bytes, size, 0);
  const uint32_t fonts = Read32(bytes + 8);
  if (fonts == 0 || fonts > kMaxCollectionFonts || (size - kHeaderBytes) / 4 < fonts) return false;
  for (uint32_t i = 0; i < fonts; ++i)
    if (!FontAt(bytes, size, Read32(bytes + kHeaderBytes + i * 4))) return false;
  return true;
}
