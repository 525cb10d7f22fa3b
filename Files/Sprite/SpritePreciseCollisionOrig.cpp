// Precise tests of the compatibility mode: integer pixel positions instead of
// pixel centres, positions moved half a pixel (or one pixel when mirrored)
// the way older games were tuned against.
#include <algorithm>
#include <cmath>

#include "Files/Code/Compare.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteSampling.h"

using namespace sprite_sampling;

namespace {
// Inclusive integer pixels of the overlap of [a, b] and [c, d], truncated.
struct PixelRange {
  int first = 0, last = -1;
  // Truncation goes toward zero: 2.9 to 6.2 covers pixels 2 to 6, and an edge of -0.5 becomes 0.
  PixelRange(float low, float high) {
    first = TruncToInt(low);
    last = TruncToInt(high);
    if (first == INT32_MIN || last == INT32_MIN) last = first - 1;
  }
  bool Empty() const { return int64_t(last) < int64_t(first); }
};

// One placed sprite of a sprite-against-sprite test.
struct OrigSide {
  // Unlike CurrentSide this carries nothing from one pixel to the next, so the tests may be called
  // in any order.
  const CSprite& sprite;
  // May be null. Rotated allows for that; Straight and Scaled are reached through a check for it
  // in OrigPreciseCollision.
  const uint8_t* mask;
  PlacedSprite at;

  // Unscaled, unrotated: whole-pixel offsets.
  bool Straight(int64_t i, int64_t k) const {
    // The position is rounded to a whole pixel first: with x = 10.4 and an origin of 4, pixel 15
    // reads image column 9. The sum is made in 64 bits.
    const int64_t u = i - int64_t(std::nearbyint(at.x)) + sprite.i_xorigin;
    const int64_t v = k - int64_t(std::nearbyint(at.y)) + sprite.i_yorigin;
    // Checked before the casts to int, which would otherwise wrap a far-off position back into the
    // image.
    if (u < INT32_MIN + 1 || u > INT32_MAX || v < INT32_MIN + 1 || v > INT32_MAX) return false;
    return Bit(sprite, mask, int(u), int(v));
  }
  // With x = 10, an origin of 0 and a scale of -1, the move makes pixel 9 read image column 0;
  // without it pixel 9 would read column 1.
  float MirroredX() const { return at.xscale < 0 ? at.x - 1 : at.x; }
  float MirroredY() const { return at.yscale < 0 ? at.y - 1 : at.y; }
  bool Scaled(int64_t i, int64_t k) const {
    // With x = 10, a scale of 2 and an origin of 4, pixel 13 gives 3 * 0.5 + 4 = 5.5, image column
    // 5.
    const int u = TruncToInt((float(i) - MirroredX()) * (1.0f / at.xscale) + at.xorigin);
    const int v = TruncToInt((float(k) - MirroredY()) * (1.0f / at.yscale) + at.yorigin);
    return Bit(sprite, mask, u, v);
  }
  // Rotated: the image, not the box, bounds the sample; the mask still
  // decides within the box.
  bool Rotated(int64_t i, int64_t k) const {
    const float dx = float(i) - MirroredX(), dy = float(k) - MirroredY();
    const float u = at.U(dx, dy), v = at.V(dx, dy);
    // Tested before truncating, so that -0.3 is rejected and not read as column 0. The negated
    // form rejects NaN as well.
    if (!(u >= 0 && u < float(sprite.i_width) && v >= 0 && v < float(sprite.i_height))) return false;
    // Without a mask a turned sprite is solid within its image, not over its whole box.
    return mask == nullptr || Bit(sprite, mask, TruncToInt(u), TruncToInt(v));
  }
};

bool BeyondEpsilon(float angle) { return angle > g_KZLMathEpsilon || angle < -g_KZLMathEpsilon; }
}  // namespace

// One way of sampling serves both sprites: a turn of either sends both through Rotated, else a
// scale of either sends both through Scaled, else both go through Straight.
bool CSprite::OrigPreciseCollision(int img1, const tagQJRECT* box1, float x1, float y1, float xscale1,
                                   float yscale1, float angle1, const CSprite* other, int img2,
                                   const tagQJRECT* box2, float x2, float y2, float xscale2, float yscale2,
                                   float angle2) const {
  if (other == nullptr || i_numFrames <= 0 || other->i_numFrames <= 0) return false;
  // The samplers use 1 / scale, so a zero must not get past here.
  if (xscale1 == 0 || yscale1 == 0 || xscale2 == 0 || yscale2 == 0) return false;
  const auto high = float(1 + g_KZLMathEpsilon), low = float(1 - g_KZLMathEpsilon);
  bool scaled = false;
  // Scales within the epsilon of 1 count as unscaled. A mirrored sprite at -1 falls below low and
  // so takes the scaled path, which applies the one-pixel move.
  for (float s : {xscale1, yscale1, xscale2, yscale2}) scaled = scaled || s > high || s < low;
  const bool rotated = BeyondEpsilon(angle1) || BeyondEpsilon(angle2);
  const PixelRange columns(std::max(box1->left, box2->left), std::min(box1->right, box2->right));
  const PixelRange rows(std::max(box1->top, box2->top), std::min(box1->bottom, box2->bottom));
  if (columns.Empty() || rows.Empty()) return false;
  const OrigSide one{*this, GetMaskData(img1), PlacedSprite(*this, x1, y1, xscale1, yscale1, angle1)};
  const OrigSide two{*other, other->GetMaskData(img2),
                     PlacedSprite(*other, x2, y2, xscale2, yscale2, angle2)};

  if (rotated) {
    // 64-bit counters let the inclusive loops end even when the last pixel is INT32_MAX.
    for (int64_t i = columns.first; i <= columns.last; ++i)
      for (int64_t k = rows.first; k <= rows.last; ++k)
        if (one.Rotated(i, k) && two.Rotated(i, k)) return true;
    return false;
  }
  // A sprite without a mask is solid over the whole overlap.
  if (one.mask == nullptr && two.mask == nullptr) return true;
  // The mask is looked at first because a sprite without one hits at each pixel of the overlap,
  // leaving the other sprite to decide.
  auto passes = [scaled](const OrigSide& side, int64_t i, int64_t k) {
    if (side.mask == nullptr) return true;
    return scaled ? side.Scaled(i, k) : side.Straight(i, k);
  };
  for (int64_t i = columns.first; i <= columns.last; ++i)
    for (int64_t k = rows.first; k <= rows.last; ++k)
      if (passes(one, i, k) && passes(two, i, k)) return true;
  return false;
}

bool CSprite::OrigPreciseCollisionPoint(int img, int x, int y, float xscale, float yscale, float angle,
                                        int px, int py) const {
  // The centre of the integer pixel.
  return PointHit(*this, img, x, y, xscale, yscale, angle, float(px) - float(x) + 0.5f,
                  float(py) - float(y) + 0.5f);
}

bool CSprite::OrigPreciseCollisionRectangle(int img, const tagQJRECT* box, int x, int y, float xscale,
                                            float yscale, float angle, const tagQJRECT* rect) const {
  const uint8_t* mask = GetMaskData(img);
  // No mask means solid, and the caller has already found the boxes to overlap.
  if (mask == nullptr) return true;
  if (i_numFrames <= 0) return false;
  const PixelRange columns(std::max(box->left, rect->left), std::min(box->right, rect->right));
  const PixelRange rows(std::max(box->top, rect->top), std::min(box->bottom, rect->bottom));
  // The exact comparison with 1 sends mirrored sprites, at -1, through the general mapping.
  const bool straight = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
  const PlacedSprite at(*this, float(x), float(y), xscale, yscale, angle);
  // Half a pixel less on the position makes dx and dy point at pixel centres: pixel 12 with x = 10
  // gives 2.5.
  const float left = float(x) - 0.5f, top = float(y) - 0.5f;
  // An empty range has last below first, so the loops do not run and the answer is false without a
  // separate check.
  for (int64_t i = columns.first; i <= columns.last; ++i)
    for (int64_t j = rows.first; j <= rows.last; ++j) {
      const float dx = float(i) - left, dy = float(j) - top;
      // Unturned, the origin is simply added: dx = 2.5 with an origin of 4 reads column 6. The
      // general mapping floors, so a point just below 0 stays outside the image.
      const bool hit = straight ? Bit(*this, mask, TruncToInt(dx + at.xorigin), TruncToInt(dy + at.yorigin))
                                : Bit(*this, mask, FloorToInt(at.U(dx, dy)), FloorToInt(at.V(dx, dy)));
      if (hit) return true;
    }
  return false;
}

bool CSprite::OrigPreciseCollisionLine(int img, const tagQJRECT* box, int x, int y, float xscale,
                                       float yscale, float angle, int x1, int y1, int x2, int y2) const {
  const uint8_t* mask = GetMaskData(img);
  if (mask == nullptr) return true;
  if (i_numFrames <= 0) return false;
  // An upright line at x = 7 becomes a rectangle of no width, which still covers column 7 because
  // PixelRange includes both its ends.
  if (x1 == x2 || y1 == y2) {
    const tagQJRECT line = {float(x1), float(std::min(y1, y2)), float(x2), float(std::max(y1, y2))};
    return OrigPreciseCollisionRectangle(img, box, x, y, xscale, yscale, angle, &line);
  }
  const PlacedSprite at(*this, float(x), float(y), xscale, yscale, angle);
  // Takes a point on the line in room pixels and uses the same half-pixel offset as the rectangle
  // test.
  auto hits = [&](float px, float py) {
    const float dx = px - (float(x) - 0.5f), dy = py - (float(y) - 0.5f);
    return Bit(*this, mask, FloorToInt(at.U(dx, dy)), FloorToInt(at.V(dx, dy)));
  };
  // Widened before subtracting, as the distance between two ints may not fit in an int.
  if (std::abs(int64_t(x1) - x2) < std::abs(int64_t(y1) - y2)) {
    const float ymin = float(std::min(y1, y2)), ymax = float(std::max(y1, y2));
    // xs is the x at ymin and xe the x at ymax, whichever way the line was given. From (8, 20) to
    // (2, 5), xs is 2 and xe is 8, and row 10 gives x = 4.
    const float xs = float(y1 < y2 ? x1 : x2), xe = float(y1 < y2 ? x2 : x1);
    const PixelRange range(std::max(box->top, ymin), std::min(box->bottom, ymax));
    for (int64_t i = range.first; i <= range.last; ++i)
      if (hits((float(i) - ymin) * (xe - xs) / (ymax - ymin) + xs, float(i))) return true;
    return false;
  }
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Clipped to the box, while the y below is still measured from the line's own x1, so clipping
  // does not move the line.
  const PixelRange range(std::max(box->left, float(x1)), std::min(box->right, float(x2)));
  // x1 and x2 differ here, equal ones having gone to the rectangle test. From (0, 0) to (10, 4)
  // the slope is 0.4, and column 5 gives y = 2.
  const float slope = float(y2 - y1) / float(x2 - x1);
  for (int64_t i = range.first; i <= range.last; ++i)
    if (hits(float(i), slope * (float(i) - float(x1)) + float(y1))) return true;
  return false;
}
