// Reads a PNG file into 8-bit RGBA rows with libpng itself, independent of
// the runner's own decoders, so that images the runner writes are checked by
// a reader that shares none of its code.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace runner_test {

struct PngPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top down
};

// False (and an empty image) when the file is missing or not a PNG.
inline bool ReadPngFile(const std::string& path, PngPixels& out) {
  out = PngPixels();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    out = PngPixels();
    return false;
  }
  out.width = int(image.width);
  out.height = int(image.height);
  return true;
}

// How many pixels differ from the reference by more than `tolerance` in
// some channel; -1 when the sizes differ.
inline long CountDifferentPixels(const PngPixels& a, const PngPixels& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return -1;
  long different = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      const int delta = int(a.rgba[i + c]) - int(b.rgba[i + c]);
      if (delta > tolerance || delta < -tolerance) {
        ++different;
        break;
      }
    }
  }
  return different;
}

}  // namespace runner_test
