// The box an instance occupies for its sprite under given scales. With
// nine-slice on, the corners keep their size and only the middle stretches,
// so the box edges map through the same stretch the drawing uses.
#include <algorithm>
#include <cmath>

#include "Files/Option/Option.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

namespace {
// One axis of the nine-slice stretch: `low` and `high` are the slices at the
// two ends, `size` the image side and `scaled` the drawn side.
struct SliceAxis {
  float low, high, size, middle, base;

  SliceAxis(int lowSlice, int highSlice, int imageSize, float scaledSize)
      : low(float(lowSlice)), high(float(highSlice)), size(float(imageSize)) {
    if (low > scaledSize) {
      middle = 0;
      base = scaledSize;
    } else if (low + high > scaledSize) {
      middle = 0;
      base = low;
    } else {
      middle = scaledSize - (low + high);
      base = low;
    }
  }

  float Map(float q) const {
    if (q <= low) return q;
    if (q >= size - high) return q - (size - high) + middle + base;
    return (q - low) / (size - low - high) * middle + base;
  }
};
}  // namespace

tagQJRECT CSprite::GetScaledBoundingBox(float xscale, float yscale) const {
  const float sx = std::fabs(xscale), sy = std::fabs(yscale);
  const float e = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  const float L = i_bbox.left, T = i_bbox.top, R = i_bbox.right, B = i_bbox.bottom;
  const float ox = float(i_xorigin) * sx, oy = float(i_yorigin) * sy;
  float nearX, nearY, farX, farY;
  if (!NineSliceEnabled()) {
    nearX = (L - float(i_xorigin)) * sx;
    nearY = (T - float(i_yorigin)) * sy;
    farX = (R + 1 - float(i_xorigin)) * sx;
    farY = (B + 1 - float(i_yorigin)) * sy;
  } else if (L == 0 && T == 0 && int(R + 1) == int(float(i_width) - 1 + e) &&
             int(B + 1) == int(float(i_height) - 1 + e)) {
    nearX = -ox;
    nearY = -oy;
    farX = (R + 1) * sx - ox;
    farY = (B + 1) * sy - oy;
  } else {
    const float sw = float(i_width) * sx, sh = float(i_height) * sy;
    const SliceAxis h(i_nineSlice->m_left, i_nineSlice->m_right, i_width, sw);
    const SliceAxis v(i_nineSlice->m_top, i_nineSlice->m_bottom, i_height, sh);
    nearX = std::min(h.Map(L), sw) - ox;
    nearY = std::min(v.Map(T), sh) - oy;
    farX = std::min(h.Map(R + 1), sw) - ox;
    farY = std::min(v.Map(B + 1), sh) - oy;
  }
  if (xscale < 0) {
    nearX = -nearX;
    farX = -farX;
  }
  if (yscale < 0) {
    nearY = -nearY;
    farY = -farY;
  }
  return {std::min(nearX, farX), std::min(nearY, farY), std::max(nearX, farX) - e, std::max(nearY, farY) - e};
}
