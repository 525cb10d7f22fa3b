// What the SWF and vector builders make while reading: bitmaps decoded into
// textures, gradients baked into small textures, and collision masks
// unpacked from run-length streams. The data comes from the block, so a
// part shorter than the image or mask it claims is read to its end and no
// further: the rest of a mask stays clear, the rest of an alpha plane
// opaque, and pixels the data cannot supply leave the bitmap undecoded.
#include "Files/Sprite/SWFTextures.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SWFData.h"
#include "Files/Sprite/Sprite.h"

namespace {

// One texel for each position 0 to 255 that SampleGradient accepts, so a linear gradient is baked
// without skipping a position.
constexpr int kLinearWidth = 256;
constexpr int kRadialSide = 64;
constexpr int kRadialCentre = 31;
// The decoded masks of one sprite: more than this is no mask a game ships.
constexpr uint64_t kMaxMaskBytes = uint64_t(64) << 20;

enum : int {
  BITMAP_JPEG_SHARED_TABLES = 0,
  BITMAP_JPEG = 1,
  BITMAP_JPEG_ALPHA = 2,
  BITMAP_PNG = 3,
  BITMAP_GIF = 4,
  BITMAP_MAPPED = 5,
  BITMAP_RAW = 6,
  BITMAP_RAW_2 = 7,
  BITMAP_MAPPED_2 = 8,
  BITMAP_RAW_3 = 9,
};

// One decoded picture. The pixels run row by row, four bytes each with alpha in the top byte; an
// empty list means nothing was decoded.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Copies a decoder's buffer, which must hold four bytes per pixel, into `out` and then hands it to
// the matching release function. The buffer is released even when the reported size is unusable.
// The answer rests on `out.pixels` being filled, so `out` has to come in empty.
template <typename Free>
bool TakeDecoded(unsigned char* bytes, int width, int height, Free release, Image& out) {
  if (bytes == nullptr) return false;
  if (width > 0 && height > 0) {
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    std::memcpy(out.pixels.data(), bytes, out.pixels.size() * 4);
  }
  release(bytes);
  return !out.pixels.empty();
}

bool DecodeJPEG(const uint8_t* data, int length, Image& out) {
  if (data == nullptr || length <= 0) return false;
  int w = 0, h = 0;
  unsigned char* bytes = ReadJPEGFile(data, length, &w, &h, false);
  return TakeDecoded(bytes, w, h, FreeJPEGFile, out);
}

bool DecodeImageFile(int type, const uint8_t* data, int length, Image& out) {
  if (data == nullptr || length <= 0) return false;
  int w = 0, h = 0;
  if (type == BITMAP_PNG) {
    unsigned char* bytes = ReadPNGFile(data, length, &w, &h, false);
    // FreePNGFile takes no pointer, so the lambda drops the one that TakeDecoded passes.
    return TakeDecoded(
        bytes, w, h, [](void*) { FreePNGFile(); }, out);
  }
  unsigned char* bytes = ReadGIFFile(data, length, &w, &h, false, false);
  return TakeDecoded(bytes, w, h, FreeGIFFile, out);
}

// The inflated alpha replaces the image's alpha byte by byte; inflating
// stops at the image's size, and a short plane leaves the rest opaque.
void MergeAlpha(const uint8_t* packed, int length, Image& image) {
  if (packed == nullptr || length <= 0) return;
  std::vector<uint8_t> alpha(image.pixels.size(), 0xFF);
  z_stream z = {};
  // Returning here keeps the alpha the image already had, because the merge loop below is not
  // reached.
  if (inflateInit(&z) != Z_OK) return;
  z.next_in = const_cast<Bytef*>(packed);
  z.avail_in = uInt(length);
  z.next_out = alpha.data();
  z.avail_out = uInt(alpha.size());
  // The result is not examined: whether the stream ends early, is damaged or holds more than fits,
  // the bytes produced so far are merged.
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
}

// Builds the word byte by byte, lowest byte first, so neither the alignment of `data` nor the
// machine's byte order matters. The caller keeps `index` below the number of whole words.
uint32_t WordAt(const uint8_t* data, size_t index) {
  const uint8_t* p = data + index * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Colour indices in rows padded to four bytes, colours in `table`; an index
// past the table gives transparent black.
bool DecodeMapped(int width, int height, const uint8_t* indices, int indexLength, const uint8_t* table,
                  int tableLength, Image& out) {
  if (width <= 0 || height <= 0 || indices == nullptr) return false;
  // A width of 5 gives rows of 8 bytes; the 3 padding bytes are stepped over, never read as
  // indices.
  const uint64_t rowBytes = (uint64_t(width) + 3) & ~uint64_t(3);
  if (rowBytes * uint64_t(height) > uint64_t(indexLength)) return false;
  // Only whole entries count: a table of 10 bytes has 2 colours, so index 2 already gives
  // transparent black and WordAt stays inside the table.
  const size_t colours = table != nullptr && tableLength > 0 ? size_t(tableLength) / 4 : 0;
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t index = indices[uint64_t(y) * rowBytes + uint64_t(x)];
      out.pixels[size_t(y) * size_t(width) + size_t(x)] = index < colours ? WordAt(table, index) : 0;
    }
  return true;
}

bool DecodeRaw(int width, int height, const uint8_t* data, int length, Image& out) {
  if (width <= 0 || height <= 0 || data == nullptr) return false;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // Dividing the length rounds down, so a partial last pixel does not count: a 2 x 2 image with 15
  // bytes has 4 > 3 and is refused.
  if (pixels > uint64_t(length) / 4) return false;
  out.width = width;
  out.height = height;
  out.pixels.resize(size_t(pixels));
  std::memcpy(out.pixels.data(), data, size_t(pixels) * 4);
  return true;
}

// The type decides which blocks matter. `data1` holds the picture itself, `data2` is read only as
// the packed alpha of a JPEG, and `data3` only as the colour table of a mapped image. Width and
// height matter for mapped and raw data alone, since the image files carry their own.
bool Decode(int type, int width, int height, const uint8_t* data1, int length1, const uint8_t* data2,
            int length2, const uint8_t* data3, int length3, const uint8_t* tables, uint32_t tablesLength,
            Image& out) {
  switch (type) {
    case BITMAP_JPEG_SHARED_TABLES: {
      if (tables == nullptr || tablesLength == 0) return DecodeJPEG(data1, length1, out);
      if (data1 == nullptr || length1 <= 0) return false;
      // The shared tables go in front, because a JPEG decoder must have read its tables before the
      // picture data that uses them.
      std::vector<uint8_t> joined(tables, tables + tablesLength);
      joined.insert(joined.end(), data1, data1 + length1);
      return DecodeJPEG(joined.data(), int(joined.size()), out);
    }
    case BITMAP_JPEG:
      return DecodeJPEG(data1, length1, out);
    case BITMAP_JPEG_ALPHA:
      if (!DecodeJPEG(data1, length1, out)) return false;
      MergeAlpha(data2, length2, out);
      return true;
    case BITMAP_PNG:
    case BITMAP_GIF:
      return DecodeImageFile(type, data1, length1, out);
    case BITMAP_MAPPED:
    case BITMAP_MAPPED_2:
      return DecodeMapped(width, height, data1, length1, data3, length3, out);
    case BITMAP_RAW:
    case BITMAP_RAW_2:
    case BITMAP_RAW_3:
      return DecodeRaw(width, height, data1, length1, out);
    default:
      return false;
  }
}

Texture* TextureOf(int id) {
  const TextureTableEntry* entry = id >= 0 ? GR_Texture_Get_NoLoad(id) : nullptr;
  return entry != nullptr ? entry->texture : nullptr;
}

int MakeTexture(int width, int height, const std::vector<uint32_t>& texels) {
  return GR_Texture_Create_And_Fill(width, height, reinterpret_cast<const unsigned char*>(texels.data()),
                                    unsigned(texels.size() * 4), eTextureFormat_RGBA8, 0);
}

// Mixes each channel with weight `t` out of 256: 0 gives exactly `c0` and 256 exactly `c1`. Both
// halves round down separately, so 255 with 255 at 128 gives 127 + 127 = 254. The sum cannot pass
// 255, so no channel carries into the next.
uint32_t Blend(uint32_t c0, uint32_t c1, uint32_t t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
    out |= ((t * b) / 256 + ((256 - t) * a) / 256) << shift;
  }
  return out;
}

}  // namespace

// The bitmap is written only after both decoding and texture creation succeed; on failure its
// fields stay as they were. The size stored is that of the decoded image, which for image files
// may differ from the arguments.
void CSprite::SetupBitmapTexture(SWF_Bitmap* bitmap, int type, int width, int height, const uint8_t* data1,
                                 int length1, const uint8_t* data2, int length2, const uint8_t* data3,
                                 int length3, const uint8_t* jpegTables, uint32_t tablesLength) {
  if (bitmap == nullptr) return;
  Image image;
  if (!Decode(type, width, height, data1, length1, data2, length2, data3, length3, jpegTables, tablesLength,
              image))
    return;
  const int id = MakeTexture(image.width, image.height, image.pixels);
  if (id < 0) return;
  bitmap->textureId = id;
  bitmap->texture = TextureOf(id);
  bitmap->width = image.width;
  bitmap->height = image.height;
}

// Positions before the first ratio take the first colour, those after the last ratio the last
// colour, and no records give 0. In between, the first record whose ratio reaches the position
// closes the pair to blend. With ratios 0 and 128, position 32 gives t = 32 * 256 / 128 = 64, a
// quarter of the way.
uint32_t CSprite::SampleGradient(const Vector_FillStyle* fill, int position) {
  if (fill == nullptr || fill->records.empty()) return 0;
  const std::vector<Vector_GradientRecord>& r = fill->records;
  position = std::clamp(position, 0, 255);
  if (position < r[0].ratio) return r[0].colour;
  for (size_t i = 0; i + 1 < r.size(); ++i) {
    if (r[i + 1].ratio < position) continue;
    const int64_t span = int64_t(r[i + 1].ratio) - int64_t(r[i].ratio);
    // Ratios come from the block: a pair out of order blends as equal ones.
    const int64_t t =
        span > 0 ? std::clamp<int64_t>((int64_t(position) - r[i].ratio) * 256 / span, 0, 256) : 0;
    return Blend(r[i].colour, r[i + 1].colour, uint32_t(t));
  }
  return r.back().colour;
}

// Bakes the records into texels, row by row. A gradient type other than linear or radial, or a
// failed texture creation, leaves the fill unchanged.
void CSprite::SetupGradientTexture(Vector_FillStyle* fill) {
  if (fill == nullptr) return;
  std::vector<uint32_t> texels;
  int width = 0, height = 0;
  if (fill->gradientType == GRADIENT_LINEAR) {
    width = kLinearWidth;
    height = 1;
    for (int i = 0; i < kLinearWidth; ++i) texels.push_back(SampleGradient(fill, i));
  } else if (fill->gradientType == GRADIENT_RADIAL) {
    width = height = kRadialSide;
    for (int y = 0; y < kRadialSide; ++y)
      for (int x = 0; x < kRadialSide; ++x) texels.push_back(SampleGradient(fill, RadialPosition(x, y)));
  } else {
    return;
  }
  const int id = MakeTexture(width, height, texels);
  if (id < 0) return;
  fill->gradientTextureId = id;
  fill->gradientTexture = TextureOf(id);
}

// Distance from texel (31, 31), scaled so that 31 texels reach 255. Texel (46, 31) is 15 away and
// gives 123; the corner (0, 0) would give about 360 and is clamped.
int RadialPosition(int x, int y) {
  const float dx = float(x - kRadialCentre), dy = float(y - kRadialCentre);
  const float d = std::sqrt(dx * dx + dy * dy) / float(kRadialCentre) * 255.0f;
  return std::clamp(int(d), 0, 255);
}

// Loads the first run without yielding from it, so `m_left` is the full length: 0x82 sets the
// value to true and leaves 3 bits.
MaskRunReader::MaskRunReader(const uint8_t* data, int length)
    : m_at(data), m_end(data != nullptr && length > 0 ? data + length : data) {
  if (m_at == m_end) return;
  m_value = (*m_at & 0x80) != 0;
  m_left = (*m_at & 0x7F) + 1;
}

// `m_at` stays on the byte of the current run. When that run is spent, the next byte is loaded and
// its first bit is yielded by the same call, which is why no 1 is added to the length here, unlike
// in the constructor.
bool MaskRunReader::Next(bool& value) {
  if (m_at == m_end) return false;
  if (m_left == 0) {
    // Fewer than two bytes means the current run was the last. Moving `m_at` to the end makes
    // later calls fail at once.
    if (m_end - m_at < 2) {
      m_at = m_end;
      return false;
    }
    ++m_at;
    m_value = (*m_at & 0x80) != 0;
    m_left = *m_at & 0x7F;
  } else {
    --m_left;
  }
  value = m_value;
  return true;
}

void CSprite::SetupSWFCollisionMasks(const uint8_t* const* data, const int* lengths, int count) {
  if (data == nullptr || lengths == nullptr) return;
  // Old masks go before the checks below, so a sprite that is not precise, or whose masks are too
  // large, ends up without any.
  FreeMask();
  if (count <= 0 || i_collisionKind != COLLISION_KIND_PRECISE) return;
  const int rowBytes = MaskRowBytes(), rows = MaskRows();
  const uint64_t each = uint64_t(rowBytes) * uint64_t(rows);
  if (each * uint64_t(count) > kMaxMaskBytes) {
    dbg_csol->Output("Collision masks of sprite %s are too large: none made\n",
                     i_name != nullptr ? i_name : "");
    return;
  }
  i_masks.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    CMask& mask = i_masks[size_t(i)];
    mask.size = int32_t(each);
    // At least one byte is allocated, and the trailing parentheses clear the array, which the
    // early break below relies on.
    mask.mask = new uint8_t[size_t(each > 0 ? each : 1)]();
    MaskRunReader runs(data[i], lengths[i]);
    bool bit = false;
    for (uint64_t b = 0; b < each; ++b) {
      uint8_t byte = 0;
      int taken = 0;
      // The first bit lands in the highest place: bits 1, 0, 1 give 0xA0. One reader serves the
      // whole mask, so a run may cross bytes and rows.
      for (; taken < 8 && runs.Next(bit); ++taken) byte = uint8_t(byte | (bit ? 0x80 >> taken : 0));
      mask.mask[b] = byte;
      if (taken < 8) break;  // the stream ended: the rest stays clear
    }
  }
  i_ownsMasks = true;
}
