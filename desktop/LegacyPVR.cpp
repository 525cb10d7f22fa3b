/*
 * Decodes a tagged PVR texture held in memory by reading its little-endian header words, refusing
 * bad ones, and passing the payload to the PVRTC decoder. The checks run in order, since later
 * arithmetic and casts rely on earlier ones. An untagged file is turned down silently; each
 * refusal after that goes through one helper that logs two numbers.
 */
#include "desktop/LegacyPVR.h"

#include <cstddef>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/PVRTCDecoder.h"

namespace {

constexpr uint32_t kTag = 0x21525650;  // "PVR!"
constexpr size_t kTagOffset = 44;
constexpr size_t kHeaderSizeOffset = 0, kHeightOffset = 4, kWidthOffset = 8, kBitCountOffset = 24;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool Refuse(const char* why, uint32_t a, uint32_t b) {
  dbg_csol->Output("PVR texture not uploaded: %s (%u, %u)\n", why, a, b);
  return false;
}

}  // namespace

bool LegacyPVR_HasTag(const uint8_t* data, int size) {
  return data != nullptr && size >= 0 && size_t(size) >= kTagOffset + 4 &&
         ReadU32LE(data + kTagOffset) == kTag;
}

bool LegacyPVR_Decode(const uint8_t* data, int size, int maxSide, LegacyPVRImage* image) {
  if (!LegacyPVR_HasTag(data, size)) return false;
  const uint32_t headerSize = ReadU32LE(data + kHeaderSizeOffset);
  const uint32_t height = ReadU32LE(data + kHeightOffset);
  const uint32_t width = ReadU32LE(data + kWidthOffset);
  const bool twoBit = ReadU32LE(data + kBitCountOffset) == 2;
  if (headerSize > uint32_t(size))
    return Refuse("header size past the end of the file", headerSize, uint32_t(size));
  // PVRTC1 lays blocks out in Morton order, which needs power-of-two sides.
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) return Refuse("sides not powers of two", width, height);
  // maxSide is tested for sign first, so its cast cannot wrap; past this line both sides fit an
  // int.
  if (maxSide <= 0 || width > uint32_t(maxSide) || height > uint32_t(maxSide))
    return Refuse("larger than the largest texture", width, height);
  const size_t needed = PVRTC_PayloadSize(int(width), int(height), twoBit);
  // Cannot wrap below zero, as headerSize was checked against size above.
  const size_t available = size_t(size) - headerSize;
  if (available < needed)
    return Refuse("data shorter than its size needs", uint32_t(available), uint32_t(needed));
  image->width = int(width);
  image->height = int(height);
  image->rgba.assign(size_t(width) * size_t(height) * 4, 0);
  return PVRTC_Decode(data + headerSize, available, int(width), int(height), twoBit, image->rgba.data());
}
