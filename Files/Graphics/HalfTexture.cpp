// Half-size reductions used by the global texture scale and mip chains.
#include <cstdint>

#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"

namespace {

// 16.16 fixed-point source step for one destination pixel.
int64_t Step(int src, int dst) { return (int64_t(src) << 16) / dst; }

// Averages 2 x 2 source pixels of `bpp` bytes into each destination pixel.
// Destination pixel (i, j) lies at or before its first source pixel, so the
// reduction may run in place. The right and bottom neighbours are clamped to
// the image so a destination wider than half the source never reads past it.
void HalfTexture(int dw, int dh, uint8_t* dst, int sw, int sh, const uint8_t* src, int bpp) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !dst || !src) return;
  int64_t sx = Step(sw, dw);
  int64_t sy = Step(sh, dh);
  for (int j = 0; j < dh; ++j) {
    int y0 = int((j * sy) >> 16);
    int y1 = y0 + 1 < sh ? y0 + 1 : sh - 1;
    const uint8_t* row0 = src + int64_t(y0) * sw * bpp;
    const uint8_t* row1 = src + int64_t(y1) * sw * bpp;
    uint8_t* out = dst + int64_t(j) * dw * bpp;
    for (int i = 0; i < dw; ++i) {
      int x0 = int((i * sx) >> 16);
      int x1 = x0 + 1 < sw ? x0 + 1 : sw - 1;
      for (int c = 0; c < bpp; ++c) {
        int sum = row0[x0 * bpp + c] + row0[x1 * bpp + c] + row1[x0 * bpp + c] + row1[x1 * bpp + c];
        out[i * bpp + c] = uint8_t(sum >> 2);
      }
    }
  }
}

unsigned Low32(const void* p) { return unsigned(uintptr_t(p)); }

}  // namespace

void HalfTextureRGBA(int dw, int dh, void* dst, int sw, int sh, const void* src) {
  HalfTexture(dw, dh, static_cast<uint8_t*>(dst), sw, sh, static_cast<const uint8_t*>(src), 4);
}

void HalfTextureRGB(int dw, int dh, void* dst, int sw, int sh, const void* src) {
  GraphicsLog("HalfTextureRGB( %d, %d, 0x%X, %d,%d, 0x%X\n", dw, dh, Low32(dst), sw, sh, Low32(src));
  HalfTexture(dw, dh, static_cast<uint8_t*>(dst), sw, sh, static_cast<const uint8_t*>(src), 3);
}

void ScaleTexture(int dw, int dh, void* dst, int sw, int sh, const void* src) {
  GraphicsLog("ScaleTexture( %d, %d, 0x%X, %d,%d, 0x%X\n", dw, dh, Low32(dst), sw, sh, Low32(src));
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !dst || !src) return;
  const uint32_t* in = static_cast<const uint32_t*>(src);
  uint32_t* out = static_cast<uint32_t*>(dst);
  int64_t sx = Step(sw, dw);
  int64_t sy = Step(sh, dh);
  for (int j = 0; j < dh; ++j) {
    int y = int((j * sy) >> 16);
    if (y >= sh) y = sh - 1;
    for (int i = 0; i < dw; ++i) {
      int x = int((i * sx) >> 16);
      if (x >= sw) x = sw - 1;
      out[int64_t(j) * dw + i] = in[int64_t(y) * sw + x];
    }
  }
}
