// Page pictures of skeleton atlases, told apart by their first bytes.
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSprite.h"

namespace {

constexpr uint8_t kPNG[4] = {0x89, 'P', 'N', 'G'};
constexpr uint8_t kJPEG[3] = {0xFF, 0xD8, 0xFF};
constexpr uint32_t kCompressedMagic = 0x5CA1AB13;  // handed to the texture maker whole
constexpr size_t kRawHeaderBytes = 16;             // "RAW ", width, height, a word not read
// Larger pages than any texture the runner makes; a claim beyond it is damage.
constexpr uint32_t kMaxPageSide = 16384;

// The length test comes first, so memcmp does not read past a picture shorter than the magic.
bool Starts(const uint8_t* bytes, size_t length, const void* magic, size_t count) {
  return length >= count && std::memcmp(bytes, magic, count) == 0;
}

// A failed decode shows up here as null pixels or a side of zero or less, so the decoding branches
// can pass their results on unchecked. The byte count is four per pixel: 2 by 3 gives 24.
int Fill(const unsigned char* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return -1;
  return GR_Texture_Create_And_Fill(width, height, pixels, unsigned(width) * unsigned(height) * 4u,
                                    eTextureFormat_RGBA8, 0);
}

}  // namespace

int SkeletonPage_TextureFromImage(const uint8_t* bytes, size_t length, int& width, int& height) {
  width = height = 0;
  // The decoders take the size as an int, so a longer buffer is refused before the cast.
  if (bytes == nullptr || length == 0 || length > size_t(INT32_MAX)) return -1;
  const int size = int(length);
  int texture = -1;
  if (Starts(bytes, length, kPNG, 4)) {
    unsigned char* pixels = ReadPNGFile(bytes, size, &width, &height, false);
    texture = Fill(pixels, width, height);
    FreePNGFile();
  } else if (Starts(bytes, length, "GIF8", 4)) {
    unsigned char* pixels = ReadGIFFile(bytes, size, &width, &height, false, true);
    texture = Fill(pixels, width, height);
    if (pixels != nullptr) FreeGIFFile(pixels);
  } else if (Starts(bytes, length, "fioq", 4) || Starts(bytes, length, "2zoq", 4)) {
    unsigned char* pixels = ReadQOIFFile(bytes, size, &width, &height, false);
    texture = Fill(pixels, width, height);
    if (pixels != nullptr) FreeQOIFFile(pixels);
  } else if (Starts(bytes, length, kJPEG, 3)) {
    unsigned char* pixels = ReadJPEGFile(bytes, size, &width, &height, false);
    texture = Fill(pixels, width, height);
    if (pixels != nullptr) FreeJPEGFile(pixels);
  } else if (Starts(bytes, length, "RAW ", 4)) {
    if (length < kRawHeaderBytes) return -1;
    const uint32_t w = ReadU32LE(bytes + 4), h = ReadU32LE(bytes + 8);
    if (w == 0 || h == 0 || w > kMaxPageSide || h > kMaxPageSide) return -1;
    // The product is taken in 64 bits, and the subtraction cannot wrap because the header length
    // was checked above. A 2 by 2 page needs 16 pixel bytes, so length must be at least 32;
    // surplus bytes are ignored.
    if (uint64_t(w) * h * 4 > length - kRawHeaderBytes) return -1;
    width = int(w), height = int(h);
    texture = Fill(bytes + kRawHeaderBytes, width, height);
  } else if (length >= 4 && ReadU32LE(bytes) == kCompressedMagic) {
    texture = GR_Texture_Create(bytes, uint32_t(length), false, false);
    width = height = 0;  // the page keeps the size its atlas gives
  }
  // A picture may decode and still give no texture. Its size is cleared then, so callers see a
  // size only beside a valid texture.
  if (texture < 0) width = height = 0;
  return texture;
}
