// Decoded pictures to packed RGBA rows through libswscale, written straight
// into the caller's memory: a picture is converted once, where it is wanted,
// instead of into a buffer of its own and then copied.
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

class AvRgbaConverter {
 public:
  AvRgbaConverter() = default;
  ~AvRgbaConverter();
  AvRgbaConverter(const AvRgbaConverter&) = delete;
  AvRgbaConverter& operator=(const AvRgbaConverter&) = delete;

  // Sets up the conversion of pictures like `picture` (kept while the size
  // and the pixel format stay); false when libswscale cannot convert them.
  bool Prepare(const AVFrame& picture);
  // Writes the whole picture to `destination`, rows `stride` bytes apart;
  // false when it cannot be converted (nothing written then). Always whole:
  // a part converted alone may come out otherwise at its edges, where the
  // colour is sampled more coarsely than the brightness.
  bool Convert(const AVFrame& picture, uint8_t* destination, int stride);

 private:
  SwsContext* m_scaler = nullptr;
};
