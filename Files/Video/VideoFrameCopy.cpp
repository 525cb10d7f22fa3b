#include "Files/Video/VideoFrameCopy.h"

#include <algorithm>
#include <cstddef>

int CopyArgbToRgba(const VideoFrameView& frame, uint8_t* destination, int destWidth, int destHeight) {
  if (frame.argb == nullptr || destination == nullptr) return 0;
  // The destination was sized for the size the player announced; a frame of
  // another size must not write past it.
  const int width = std::min(frame.width, destWidth);
  const int height = std::min(frame.height, destHeight);
  if (width <= 0 || height <= 0) return 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = frame.argb + std::ptrdiff_t(y) * frame.stride;
    uint8_t* out = destination + std::ptrdiff_t(y) * destWidth * 4;
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[1];
      out[1] = in[2];
      out[2] = in[3];
      out[3] = in[0];
    }
  }
  return height;
}
