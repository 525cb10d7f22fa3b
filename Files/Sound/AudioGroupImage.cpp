/*
 * Turns an AUDO table into direct entry addresses, checking offsets and lengths against the image
 * before an address is handed out.
 */
#include "Files/Sound/AudioGroupImage.h"

#include <cstddef>

#include "Files/Base/ByteOrder.h"

bool AudioGroupImage_Entries(const uint8_t* table, uint32_t length, const uint8_t* base, uint32_t baseLength,
                             std::vector<const uint8_t*>& entries) {
  entries.clear();
  if (length < 4) return false;
  const uint32_t count = ReadU32LE(table);
  // The 64-bit sum cannot wrap: count 3 needs 16 bytes, while 0xFFFFFFFF needs 2^34 and fails
  // instead of wrapping to 0.
  if ((uint64_t(count) + 1) * 4 > length) return false;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(table + 4 + size_t(i) * 4);
    if (offset == 0) {
      entries.push_back(nullptr);
      continue;
    }
    if (uint64_t(offset) + 4 > baseLength) return false;
    const uint32_t bytes = ReadU32LE(base + offset);
    if (uint64_t(offset) + 4 + bytes > baseLength) return false;
    entries.push_back(base + offset);
  }
  return true;
}
