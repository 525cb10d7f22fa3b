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

tagQJRECT CSprite::GetNineSliceScaledBoundingBox(float xscale, float yscale) const {
  const float sx = std::fabs(xscale), sy = std::fabs(yscale);
  const float e = g_Collision_Compatibility_Mode ? 1.0f : 0.0f;
  const float L = i_bbox.left, T = i_bbox.top, R = i_bbox.right, B = i_bbox.bottom;
  const float ox = float(i_xorigin) * sx, oy = float(i_yorigin) * sy;
  // The whole image stretches as a whole. (Edges compared as truncated
  // whole numbers; in floating point, so a huge edge is simply unequal.)
  if (L == 0 && T == 0 && std::trunc(R + 1) == std::trunc(float(i_width) - 1 + e) &&
      std::trunc(B + 1) == std::trunc(float(i_height) - 1 + e))
    return OrderScaledBox(-ox, -oy, (R + 1) * sx - ox, (B + 1) * sy - oy, xscale, yscale);
  const float sw = float(i_width) * sx, sh = float(i_height) * sy;
  const SliceAxis h(i_nineSlice->m_left, i_nineSlice->m_right, i_width, sw);
  const SliceAxis v(i_nineSlice->m_top, i_nineSlice->m_bottom, i_height, sh);
  return OrderScaledBox(std::min(h.Map(L), sw) - ox, std::min(v.Map(T), sh) - oy,
                        std::min(h.Map(R + 1), sw) - ox, std::min(v.Map(B + 1), sh) - oy, xscale, yscale);
}
