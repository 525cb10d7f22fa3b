/*
 * Converts canvases to and from PNG in memory with libpng, and halves images. Encoding and
 * decoding hand libpng callbacks that append to or read from a byte vector. libpng reports errors
 * by jumping back to the setjmp point, where the structs are released and the failure is returned:
 * an empty vector when encoding, false when decoding.
 */
#include "tools/gameart/PngWrite.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace gameart {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but without a callback libpng would fall back to its own, which
// expects a FILE.
void NoFlush(png_structp) {}

struct ReadSource {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below never runs past the end of the bytes.
  if (src->at + length > src->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, src->bytes->data() + src->at, length);
  src->at += length;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A later libpng error resumes here with a non-zero setjmp result. A canvas without width or
  // height ends up here too, as libpng refuses the header.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_compression_level(png, 6);
  // Flat placeholder art compresses about as well without row filters, in
  // half the time.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, png_uint_32(canvas.Width()), png_uint_32(canvas.Height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.Height(); ++y) png_write_row(png, const_cast<png_bytep>(canvas.Row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool DecodePng(const std::vector<uint8_t>& bytes, Canvas& canvas) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  ReadSource source{&bytes, 0};
  png_set_read_fn(png, &source, ReadBytes);
  png_read_info(png, info);
  // Rows are read straight into the canvas, so only its own layout of four 8-bit channels is
  // accepted; palette, grey, RGB and 16-bit images return false.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA || png_get_bit_depth(png, info) != 8 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // From here on the caller's canvas is replaced, even if a later row fails and the result is
  // false.
  canvas = Canvas(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
  for (int y = 0; y < canvas.Height(); ++y) png_read_row(png, canvas.Row(y), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Canvas Downscale(const Canvas& canvas, int times) {
  Canvas current = canvas;
  for (int t = 0; t < times; ++t) {
    // Odd sizes round down, so a width of 5 becomes 2 and the last column is left out. A side
    // never drops below 1.
    Canvas half(std::max(1, current.Width() / 2), std::max(1, current.Height() / 2));
    for (int y = 0; y < half.Height(); ++y) {
      for (int x = 0; x < half.Width(); ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int k = 0; k < 4; ++k) {
            // k walks the 2 x 2 source block. The clamp matters when a side is already 1: the same
            // column or row is then sampled twice.
            const int sx = std::min(current.Width() - 1, 2 * x + k % 2);
            const int sy = std::min(current.Height() - 1, 2 * y + k / 2);
            sum += current.Row(sy)[sx * 4 + c];
          }
          half.Row(y)[x * 4 + c] = uint8_t(sum / 4);
        }
      }
    }
    current = std::move(half);
  }
  return current;
}

}  // namespace gameart
