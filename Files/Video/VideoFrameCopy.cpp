#include "Files/Video/VideoFrameCopy.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

int CopyFrameToRgba(const VideoFrameView& frame, uint8_t* destination, int destWidth, int destHeight) {
  if (frame.pixels == nullptr || destination == nullptr) return 0;
  // The destination was sized for the size the player announced; a frame of
  // another size must not write past it.
  const int width = std::min(frame.width, destWidth);
  const int height = std::min(frame.height, destHeight);
  if (width <= 0 || height <= 0) return 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = frame.pixels + std::ptrdiff_t(y) * frame.stride;
    uint8_t* out = destination + std::ptrdiff_t(y) * destWidth * 4;
    if (frame.order == VideoPixelOrder::kRgba) {
      std::memcpy(out, in, size_t(width) * 4);
      continue;
    }
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
      // Bytes A R G B read as one little-endian word and turned a byte to
      // the right are R G B A: one rotation a pixel, which the compiler
      // does many at a time.
      uint32_t pixel;
      std::memcpy(&pixel, in, 4);
      pixel = std::rotr(pixel, 8);
      std::memcpy(out, &pixel, 4);
    }
  }
  return height;
}

int IVideoClip::DrawFrame(uint8_t* destination, int destWidth, int destHeight) {
  VideoFrameView frame;
  if (!CurrentFrame(frame)) return -1;
  return CopyFrameToRgba(frame, destination, destWidth, destHeight);
}
