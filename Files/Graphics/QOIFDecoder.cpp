// The engine's QOI variant: a 12-byte header ("fioq", 16-bit width and height)
// and a stream of pixel operations; "2zoq" files hold a whole "fioq" file
// packed with bzip2.
#include <bzlib.h>

#include <cstdint>
#include <cstring>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

constexpr int kHeaderSize = 12;
// The most bytes one pixel can take (a COLOUR op with all four channels);
// no valid unpacked file exceeds its header plus that per pixel plus a small
// tail, so a larger size claimed by a "2zoq" header is refused.
constexpr uint64_t kMaxBytesPerPixel = 5;
constexpr uint64_t kTailSlack = 64;

bool Magic(const unsigned char* p, const char* magic) { return std::memcmp(p, magic, 4) == 0; }
unsigned U16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Sign-extends the low `bits` bits of v.
int Signed(unsigned v, int bits) {
  unsigned mask = 1u << (bits - 1);
  v &= (1u << bits) - 1;
  return int(v ^ mask) - int(mask);
}

struct Pixel {
  uint8_t r, g, b, a;
};

int IndexOf(Pixel p) { return (p.r ^ p.g ^ p.b ^ p.a) & 63; }

// Decodes the operation stream into width x height pixels. False when the
// stream ends early or a run would write past the last pixel.
bool DecodeStream(const unsigned char* in, size_t size, unsigned char* out, size_t pixelCount) {
  Pixel index[64];
  std::memset(index, 0, sizeof(index));
  Pixel p{0, 0, 0, 255};
  size_t pos = 0;
  size_t written = 0;
  auto need = [&](size_t n) { return pos + n <= size; };
  while (written < pixelCount) {
    if (!need(1)) return false;
    unsigned tag = in[pos++];
    size_t repeat = 1;
    if ((tag & 0xC0) == 0x00) {  // INDEX
      p = index[tag & 63];
    } else if ((tag & 0xE0) == 0x40) {  // RUN
      repeat = (tag & 0x1F) + 1;
    } else if ((tag & 0xE0) == 0x60) {  // long RUN
      if (!need(1)) return false;
      repeat = (((tag & 0x1F) << 8) | in[pos++]) + 33;
    } else {
      if ((tag & 0xC0) == 0x80) {  // small DIFF
        p.r = uint8_t(p.r + Signed(tag >> 4, 2));
        p.g = uint8_t(p.g + Signed(tag >> 2, 2));
        p.b = uint8_t(p.b + Signed(tag, 2));
      } else if ((tag & 0xE0) == 0xC0) {  // medium DIFF
        if (!need(1)) return false;
        unsigned b2 = in[pos++];
        p.r = uint8_t(p.r + Signed(tag, 5));
        p.g = uint8_t(p.g + Signed(b2 >> 4, 4));
        p.b = uint8_t(p.b + Signed(b2, 4));
      } else if ((tag & 0xF0) == 0xE0) {  // large DIFF
        if (!need(2)) return false;
        unsigned b2 = in[pos++];
        unsigned b3 = in[pos++];
        p.r = uint8_t(p.r + Signed(((tag & 0x0F) << 1) | (b2 >> 7), 5));
        p.g = uint8_t(p.g + Signed(b2 >> 2, 5));
        p.b = uint8_t(p.b + Signed(((b2 & 0x03) << 3) | (b3 >> 5), 5));
        p.a = uint8_t(p.a + Signed(b3, 5));
      } else {  // COLOUR
        if (!need(size_t(__builtin_popcount(tag & 0x0F)))) return false;
        if (tag & 8) p.r = in[pos++];
        if (tag & 4) p.g = in[pos++];
        if (tag & 2) p.b = in[pos++];
        if (tag & 1) p.a = in[pos++];
      }
      index[IndexOf(p)] = p;
    }
    if (repeat > pixelCount - written) return false;
    unsigned char* dst = out + written * 4;
    for (size_t i = 0; i < repeat; ++i, dst += 4) {
      dst[0] = p.r;
      dst[1] = p.g;
      dst[2] = p.b;
      dst[3] = p.a;
    }
    written += repeat;
  }
  return true;
}

// Unpacks a "2zoq" body into a new block; null on any bzip2 error.
unsigned char* Unpack(const unsigned char* data, int size, unsigned outerWidth, unsigned outerHeight,
                      unsigned* unpackedSize) {
  uint32_t claimed = U32(data + 8);
  uint64_t limit = kHeaderSize + uint64_t(outerWidth) * outerHeight * kMaxBytesPerPixel + kTailSlack;
  if (claimed == 0 || claimed > limit) return nullptr;
  unsigned char* unpacked = static_cast<unsigned char*>(ImageMemory::Alloc(claimed));
  if (!unpacked) return nullptr;
  unsigned length = claimed;
  int result =
      BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(unpacked), &length,
                                 const_cast<char*>(reinterpret_cast<const char*>(data + kHeaderSize)),
                                 unsigned(size - kHeaderSize), 1, 0);
  if (result != BZ_OK) {
    ImageMemory::Free(unpacked);
    return nullptr;
  }
  *unpackedSize = length;
  return unpacked;
}

}  // namespace

bool ReadQOIFFileHeader(const void* data, int size, int* width, int* height, bool) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || size < 8) {
    FailDecode(width, height);
    return false;
  }
  if (width) *width = int(U16(p + 4));
  if (height) *height = int(U16(p + 6));
  return true;
}

unsigned char* ReadQOIFFile(const void* data, int size, int* width, int* height, bool) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  FailDecode(width, height);
  if (!p || size < kHeaderSize || !(Magic(p, "fioq") || Magic(p, "2zoq"))) return nullptr;
  unsigned outerWidth = U16(p + 4);
  unsigned outerHeight = U16(p + 6);
  if (outerWidth == 0 || outerHeight == 0) return nullptr;

  const unsigned char* file = p;
  unsigned fileSize = unsigned(size);
  unsigned char* unpacked = nullptr;
  if (Magic(p, "2zoq")) {
    unpacked = Unpack(p, size, outerWidth, outerHeight, &fileSize);
    if (!unpacked) return nullptr;
    file = unpacked;
  }
  // The pixels are allocated from the outer header, so the inner file must
  // describe exactly that image.
  bool valid = fileSize >= unsigned(kHeaderSize) && Magic(file, "fioq") && U16(file + 4) == outerWidth &&
               U16(file + 6) == outerHeight;
  size_t pixelCount = size_t(outerWidth) * outerHeight;
  unsigned char* pixels = valid ? static_cast<unsigned char*>(ImageMemory::Alloc(pixelCount * 4)) : nullptr;
  if (pixels && !DecodeStream(file + kHeaderSize, fileSize - kHeaderSize, pixels, pixelCount)) {
    ImageMemory::Free(pixels);
    pixels = nullptr;
  }
  ImageMemory::Free(unpacked);
  if (pixels) {
    if (width) *width = int(outerWidth);
    if (height) *height = int(outerHeight);
  }
  return pixels;
}

unsigned char* ReadQOIFFilePreallocated(const void*, int, int*, int*, unsigned char*, bool) {
  return nullptr;
}

void FreeQOIFFile(void* pixels) { ImageMemory::Free(pixels); }
