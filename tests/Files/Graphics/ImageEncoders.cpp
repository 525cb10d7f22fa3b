/*
 * Turns pixels or raw fields into complete image files held in byte vectors. PNG, JPEG and GIF go
 * through libpng, libjpeg and giflib, whose output is appended by a write callback or, for JPEG,
 * copied from a heap buffer. The QOI variant and DDS are laid out by hand; the QOI encoder keeps
 * the previous pixel and a 64-entry table in step with what a decoder would rebuild, and the
 * packed form is that whole file compressed with bzip2. Random choices come from the caller's
 * generator, so a fixed seed repeats the same file.
 */
#include "ImageEncoders.h"

#include <bzlib.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Draws a kind from 0 to 9 per pixel: 0 to 2 repeat the last pixel, 3 and 4 reuse an earlier one,
// 5 to 7 step away from the last one, and 8 and 9 are fully random. With nothing seen yet, 3 and 4
// fall through to the step case.
Image MakeVariedImage(int width, int height, std::mt19937& random) {
  Image image{width, height, Bytes(size_t(width) * height * 4)};
  std::uniform_int_distribution<int> byte(0, 255), kind(0, 9), step(-20, 20);
  unsigned char last[4] = {0, 0, 0, 255};
  std::vector<std::array<unsigned char, 4>> seen;
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    unsigned char px[4];
    std::memcpy(px, last, 4);
    int k = kind(random);
    if (k <= 2) {
      // repeat the previous pixel
    } else if (k <= 4 && !seen.empty()) {
      std::memcpy(px, seen[size_t(byte(random)) % seen.size()].data(), 4);
    } else if (k <= 7) {
      // Kind 5 divides the step by 10, leaving -2 to 2, while 6 and 7 use -20 to 20. Alpha moves
      // only for kind 7, and sums wrap around at 256.
      for (int c = 0; c < 4; ++c)
        if (c < 3 || k == 7) px[c] = (unsigned char)(px[c] + step(random) / (k == 5 ? 10 : 1));
    } else {
      for (int c = 0; c < 4; ++c) px[c] = (unsigned char)byte(random);
    }
    std::memcpy(&image.rgba[i * 4], px, 4);
    std::memcpy(last, px, 4);
    // Only the first 32 pixels are kept for reuse.
    if (seen.size() < 32) seen.push_back({px[0], px[1], px[2], px[3]});
  }
  return image;
}

// PNG ------------------------------------------------------------------------------

namespace {
// libpng delivers the file in pieces, so each one is appended to the vector registered as the io
// pointer.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng would install its default one, which treats the io pointer as
// a FILE*.
void FlushNothing(png_structp) {}

int SamplesPerPixel(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}
}  // namespace

Bytes EncodePNG(const PNGSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png encode failed");
  }
  png_set_write_fn(png, &out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Bytes left over after the last full RGB triple are ignored: 7 bytes give two entries.
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
  png_write_info(png, info);
  // Rows are padded to whole bytes: 13 palette pixels at 1 bit need 13 bits, and (13 + 7) / 8
  // gives 2 bytes.
  size_t rowBytes = (size_t(spec.width) * SamplesPerPixel(spec.colourType) * spec.bitDepth + 7) / 8;
  std::vector<png_bytep> rows(spec.height);
  for (int y = 0; y < spec.height; ++y) rows[y] = const_cast<png_bytep>(spec.samples.data() + rowBytes * y);
  // Writing the image as a whole lets libpng run the interlace passes itself. The samples must
  // hold height times rowBytes bytes.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes EncodeRGBAPNG(const Image& image) {
  PNGSpec spec;
  spec.width = image.width;
  spec.height = image.height;
  spec.colourType = PNG_COLOR_TYPE_RGBA;
  spec.samples = image.rgba;
  return EncodePNG(spec);
}

// JPEG -----------------------------------------------------------------------------

Bytes EncodeJPEG(int width, int height, int components, const Bytes& samples, int quality, bool progressive) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one with malloc and grows it as needed; the caller must
  // free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  // The colour space has to be set before jpeg_set_defaults, which derives the file's own colour
  // space from it. Component counts other than 1 and 3 are taken as CMYK.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

// GIF ------------------------------------------------------------------------------

namespace {
// giflib compares the returned count with the length it asked for and treats a difference as a
// write error.
int WriteGIF(GifFileType* gif, const GifByteType* data, int length) {
  Bytes* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}
}  // namespace

Bytes EncodeGIF(const GIFSpec& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteGIF, &error);
  int entries = int(spec.palette.size() / 3);
  // giflib returns no map unless the entry count is a power of two, hence the rule on the palette
  // size.
  ColorMapObject* map = GifMakeMapObject(entries, nullptr);
  for (int i = 0; i < entries; ++i)
    map->Colors[i] = {spec.palette[i * 3], spec.palette[i * 3 + 1], spec.palette[i * 3 + 2]};
  // Selects GIF89a, which the graphic-control extension belongs to. It must precede the screen
  // descriptor, because the version is written along with it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, spec.localMap ? nullptr : map);
  if (spec.transparentIndex >= 0) {
    // The first byte sets the transparency flag, the next two are a zero delay, and the last is
    // the transparent index.
    GifByteType control[4] = {1, 0, 0, GifByteType(spec.transparentIndex)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  int fw = spec.frameWidth < 0 ? spec.width : spec.frameWidth;
  int fh = spec.frameHeight < 0 ? spec.height : spec.frameHeight;
  EGifPutImageDesc(gif, 0, 0, fw, fh, false, spec.localMap ? map : nullptr);
  for (int y = 0; y < fh; ++y)
    EGifPutLine(gif, const_cast<GifPixelType*>(spec.indexes.data() + size_t(y) * fw), fw);
  EGifCloseFile(gif, &error);
  // giflib works on its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// QOI variant ------------------------------------------------------------------------

namespace {
struct Px {
  uint8_t r, g, b, a;
  bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
// Table slot of a pixel: 1, 2, 4, 255 XOR to 248, and the low six bits give 56.
int Hash(Px p) { return (p.r ^ p.g ^ p.b ^ p.a) & 63; }
// Difference modulo 256 as a signed value, so going from 254 to 2 counts as 4, not -252.
int Delta(uint8_t now, uint8_t before) { return int8_t(uint8_t(now - before)); }
// Two's complement range: 2 bits hold -2 to 1, 4 bits -8 to 7, 5 bits -16 to 15.
bool Fits(int v, int bits) { return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1)); }
// Keeps the low bits of a value that fits: -1 in 2 bits becomes 3.
unsigned Field(int v, int bits) { return unsigned(v) & ((1u << bits) - 1); }
}  // namespace

Bytes EncodeQOIF(const Image& image, std::mt19937& choices) {
  Bytes out = {'f',
               'i',
               'o',
               'q',
               uint8_t(image.width),
               uint8_t(image.width >> 8),
               uint8_t(image.height),
               uint8_t(image.height >> 8),
               0,
               0,
               0,
               0};
  // The table starts as zeros and the previous pixel as opaque black. A decoder must start the
  // same way, since a first pixel of 0, 0, 0, 0 can already be coded as slot 0.
  Px index[64] = {};
  Px p{0, 0, 0, 255};
  size_t count = size_t(image.width) * image.height;
  for (size_t i = 0; i < count;) {
    Px px{image.rgba[i * 4], image.rgba[i * 4 + 1], image.rgba[i * 4 + 2], image.rgba[i * 4 + 3]};
    if (px == p) {
      size_t run = 1;
      // The long form stores run - 33 in 13 bits, so the longest run is 8191 + 33 = 8224.
      while (i + run < count && run < 8224 &&
             Px{image.rgba[(i + run) * 4], image.rgba[(i + run) * 4 + 1], image.rgba[(i + run) * 4 + 2],
                image.rgba[(i + run) * 4 + 3]} == p)
        ++run;
      // Sometimes split a run to mix short and long forms.
      if (run > 1 && choices() % 4 == 0) run = 1 + choices() % run;
      // A run of 32 becomes 0x5F. A run of 300 stores 267, which is 0x10B, as 0x61 0x0B.
      if (run <= 32) {
        out.push_back(uint8_t(0x40 | (run - 1)));
      } else {
        size_t n = run - 33;
        out.push_back(uint8_t(0x60 | (n >> 8)));
        out.push_back(uint8_t(n & 0xFF));
      }
      i += run;
      continue;
    }
    // A table hit is one byte from 0 to 63. One hit in four on average is passed over so that the
    // other forms also occur for known pixels.
    if (index[Hash(px)] == px && choices() % 4 != 0) {
      out.push_back(uint8_t(Hash(px)));
      p = px;
      ++i;
      continue;
    }
    int dr = Delta(px.r, p.r), dg = Delta(px.g, p.g), db = Delta(px.b, p.b), da = Delta(px.a, p.a);
    bool colourAnyway = choices() % 5 == 0;
    if (!colourAnyway && da == 0 && Fits(dr, 2) && Fits(dg, 2) && Fits(db, 2)) {
      // Steps of 1, -1 and 0 give 0x80 | 0x10 | 0x0C, which is 0x9C.
      out.push_back(uint8_t(0x80 | Field(dr, 2) << 4 | Field(dg, 2) << 2 | Field(db, 2)));
    } else if (!colourAnyway && da == 0 && Fits(dr, 5) && Fits(dg, 4) && Fits(db, 4)) {
      out.push_back(uint8_t(0xC0 | Field(dr, 5)));
      out.push_back(uint8_t(Field(dg, 4) << 4 | Field(db, 4)));
    } else if (!colourAnyway && Fits(dr, 5) && Fits(dg, 5) && Fits(db, 5) && Fits(da, 5)) {
      // Four 5-bit steps make 20 bits; the top four share the first byte with the 0xE0 tag.
      unsigned bits = Field(dr, 5) << 15 | Field(dg, 5) << 10 | Field(db, 5) << 5 | Field(da, 5);
      out.push_back(uint8_t(0xE0 | (bits >> 16)));
      out.push_back(uint8_t(bits >> 8));
      out.push_back(uint8_t(bits));
    } else {
      // The low four bits say which channels follow in full: a change in red and alpha gives 0xF9
      // and two bytes. Equal pixels were handled as a run, so at least one bit is set.
      uint8_t tag = 0xF0 | (px.r != p.r) << 3 | (px.g != p.g) << 2 | (px.b != p.b) << 1 | (px.a != p.a);
      out.push_back(tag);
      if (tag & 8) out.push_back(px.r);
      if (tag & 4) out.push_back(px.g);
      if (tag & 2) out.push_back(px.b);
      if (tag & 1) out.push_back(px.a);
    }
    p = px;
    // Only pixels coded by difference or value enter the table; runs leave it alone, and a table
    // hit already sits in its slot.
    index[Hash(p)] = p;
    ++i;
  }
  // The total includes the 12-byte header, so it can be filled in only once the last pixel is
  // written.
  uint32_t size = uint32_t(out.size());
  std::memcpy(&out[8], &size, 4);
  return out;
}

Bytes PackQOIF(const Bytes& plain) {
  // bzip2 asks for the input size plus 1% plus 600 bytes to be sure of fitting. The call replaces
  // this capacity with the compressed length, which the resize below relies on.
  unsigned length = unsigned(plain.size() + plain.size() / 100 + 600);
  Bytes packed(12 + length);
  BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data() + 12), &length,
                           const_cast<char*>(reinterpret_cast<const char*>(plain.data())),
                           unsigned(plain.size()), 9, 0, 0);
  packed.resize(12 + length);
  std::memcpy(packed.data(), "2zoq", 4);
  // Width and height are repeated outside the compressed part; the size stored after them is that
  // of the whole plain file, header included.
  std::memcpy(packed.data() + 4, plain.data() + 4, 4);
  uint32_t unpacked = uint32_t(plain.size());
  std::memcpy(packed.data() + 8, &unpacked, 4);
  return packed;
}

// DDS ------------------------------------------------------------------------------

Bytes EncodeDDS(const DDSSpec& spec) {
  bool dx10 = spec.fourCC == 0x30315844;  // "DX10"
  // Fields that are not put below stay zero, such as the header flags at offset 8. Offsets count
  // from the start of the file, so they include the 4-byte magic.
  Bytes out(dx10 ? 148 : 128, 0);
  auto put = [&](int at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  std::memcpy(out.data(), "DDS ", 4);
  put(4, spec.headerSize);
  put(12, spec.height);
  put(16, spec.width);
  put(28, spec.mipCount);
  put(32, spec.extra1);
  put(36, spec.extra2);
  put(76, spec.pixelFormatSize);
  put(80, spec.pixelFormatFlags);
  put(84, spec.fourCC);
  if (dx10) put(128, spec.dxgiFormat);
  out.insert(out.end(), spec.payload.begin(), spec.payload.end());
  return out;
}
