#include "Files/Graphics/ColourConversions.h"

#include <cmath>

int ConvertAlpha(float alpha) {
  if (!(alpha > 0.0f)) return 0;
  if (alpha > 1.0f) alpha = 1.0f;
  return int(alpha * 255.0f);
}

uint32_t GR_Color_To_D3DColor(uint32_t colour, uint32_t alpha) { return (alpha << 24) + (colour & 0xFFFFFF); }

uint32_t GR_D3DColor_Change_Alpha(uint32_t word, uint32_t alpha) { return (alpha << 24) + (word & 0xFFFFFF); }

uint32_t GR_D3DColor_To_Color(uint32_t word) { return word; }

uint32_t GR_RGBA_To_D3DColor(int red, int green, int blue, uint32_t alpha) {
  return (alpha << 24) | (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) | uint32_t(blue & 255);
}

uint32_t GR_Color_Merge(uint32_t c1, uint32_t c2, float t) {
  uint32_t merged = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = double((c1 >> shift) & 255);
    const double b = double((c2 >> shift) & 255);
    // The default rounding mode takes halves to the even neighbour.
    const double mixed = std::nearbyint(a * (1.0 - double(t)) + b * double(t));
    const uint32_t channel =
        std::isfinite(mixed) && std::fabs(mixed) < 1e9 ? uint32_t(int64_t(mixed)) & 255 : 0;
    merged |= channel << shift;
  }
  return merged;
}
