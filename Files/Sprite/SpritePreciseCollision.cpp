// Precise tests of the current rules: samples at pixel centres in floating
// point, each mapped into the placed sprite's image and read from its mask.
// The instance code has already found that the boxes overlap; these walk the
// overlap only, one sample per pixel, and stop at the first hit.
#include <algorithm>
#include <bit>
#include <cmath>

#include "Files/Code/Compare.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteMaskWords.h"
#include "Files/Sprite/SpriteSampling.h"

using namespace sprite_sampling;

namespace {
// Both comparisons are false for a NaN angle, so it counts as unturned, as it does in Unturned.
bool TurnedBeyondEpsilon(float angle) { return angle > g_KZLMathEpsilon || angle < -g_KZLMathEpsilon; }

// Scales of exactly 1 and angles within the epsilon, tested as bits and
// magnitudes (the same answers, NaN angles counting as unturned).
bool Unscaled(float xscale, float yscale) {
  // The bits of 1.0f. Either XOR leaves a set bit for another value, -1 and NaN included, and the
  // OR joins both answers into one comparison.
  constexpr uint32_t kOne = 0x3F800000u;
  return ((std::bit_cast<uint32_t>(xscale) ^ kOne) | (std::bit_cast<uint32_t>(yscale) ^ kOne)) == 0;
}
bool Unturned(float angle) { return !(std::fabs(double(angle)) > g_KZLMathEpsilon); }

// One placed sprite of a sprite-against-sprite test. Unrotated, its image
// point moves by 1 / scale from one sample to the next, counted from the
// first sample so no rounding builds up.
struct CurrentSide {
  // Start must run before the first Column, and Column(c) before the Hit calls of that column,
  // since an unrotated Hit reads the u that Column left behind.
  const CSprite& sprite;
  const uint8_t* mask;
  PlacedSprite at;
  bool rotated;
  double u0 = 0, v0 = 0;  // image point of the first sample
  // Image pixels per sample: a scale of 2 gives 0.5, a scale of -1 walks the image backwards.
  double du = 1, dv = 1;
  double u = 0;  // image x of the current column

  // Takes the first sample's position in the same space as at.x and at.y. The divisions need
  // scales other than zero, which SampledPairCollision checks beforehand.
  void Start(float px, float py) {
    u0 = at.StraightU(px - at.x);
    v0 = at.StraightV(py - at.y);
    du = 1.0 / at.xscale;
    dv = 1.0 / at.yscale;
  }
  // A turned sprite's image x changes with the row too, so no column can be ruled out here.
  // Otherwise false lets the caller skip all rows of the column. With u0 = 0.25 and du = 0.5,
  // column 3 reads image x 1.75.
  bool Column(int64_t c) {
    if (rotated) return true;
    u = u0 + double(c) * du;
    return InColumns(sprite, u);
  }
  // The turned case maps px and py afresh for each sample; the other ignores them and uses the
  // column's u with row r.
  bool Hit(float px, float py, int64_t r) const {
    if (rotated) return Solid(sprite, mask, at.U(px - at.x, py - at.y), at.V(px - at.x, py - at.y));
    return Solid(sprite, mask, u, v0 + double(r) * dv);
  }
};

}  // namespace

bool SampledPairCollision(const CSprite& sprite, int img1, const tagQJRECT* box1, float x1, float y1,
                          float xscale1, float yscale1, float angle1, const CSprite* other, int img2,
                          const tagQJRECT* box2, float x2, float y2, float xscale2, float yscale2,
                          float angle2) {
  // This also answers for PreciseCollision, which passes a null other or a zero scale on to here.
  if (other == nullptr || xscale1 == 0 || yscale1 == 0 || xscale2 == 0 || yscale2 == 0) return false;
  const Centres columns(std::max(box1->left, box2->left), std::min(box1->right, box2->right));
  const Centres rows(std::max(box1->top, box2->top), std::min(box1->bottom, box2->bottom));
  if (columns.Empty() || rows.Empty()) return false;
  CurrentSide one{sprite, sprite.GetMaskData(img1), PlacedSprite(sprite, x1, y1, xscale1, yscale1, angle1),
                  TurnedBeyondEpsilon(angle1)};
  CurrentSide two{*other, other->GetMaskData(img2), PlacedSprite(*other, x2, y2, xscale2, yscale2, angle2),
                  TurnedBeyondEpsilon(angle2)};
  one.Start(float(columns.first), float(rows.first));
  two.Start(float(columns.first), float(rows.first));
  // Adding 0.5 before the cast rounds to the nearest count: distances of 3.5 and 4.4 both give 4
  // samples.
  const auto columnCount = int64_t(columns.end - columns.first + 0.5);
  const auto rowCount = int64_t(rows.end - rows.first + 0.5);
  for (int64_t c = 0; c < columnCount; ++c) {
    // If the first sprite rejects the column, the second keeps its old u. That does no harm, as no
    // Hit runs before the next Column.
    if (!one.Column(c) || !two.Column(c)) continue;
    // Worked out from the index, so px stays in step with the u that Column derived from the same
    // c.
    const auto px = float(columns.first + double(c));
    for (int64_t r = 0; r < rowCount; ++r) {
      const auto py = float(rows.first + double(r));
      if (one.Hit(px, py, r) && two.Hit(px, py, r)) return true;
    }
  }
  return false;
}

bool CSprite::PreciseCollision(int img1, const tagQJRECT* box1, float x1, float y1, float xscale1,
                               float yscale1, float angle1, const CSprite* other, int img2,
                               const tagQJRECT* box2, float x2, float y2, float xscale2, float yscale2,
                               float angle2) const {
  // Unscaled and unturned, consecutive samples read consecutive mask bits:
  // the word-wise test reads them from the masks' word copies.
  if (other != nullptr && Unscaled(xscale1, yscale1) && Unscaled(xscale2, yscale2) && Unturned(angle1) &&
      Unturned(angle2)) {
    // Scales and angles are dropped here: the test above has established that they change nothing.
    return StraightPairCollision(*this, img1, box1, x1, y1, other, img2, box2, x2, y2);
  }
  return SampledPairCollision(*this, img1, box1, x1, y1, xscale1, yscale1, angle1, other, img2, box2, x2, y2,
                              xscale2, yscale2, angle2);
}

bool CSprite::PreciseCollisionPoint(int img, int x, int y, float xscale, float yscale, float angle, float px,
                                    float py) const {
  // PointHit takes the point as an offset from the sprite's position, not as a room position.
  return PointHit(*this, img, x, y, xscale, yscale, angle, px - float(x), py - float(y));
}

bool CSprite::PreciseCollisionRectangle(int img, const tagQJRECT* box, float x, float y, float xscale,
                                        float yscale, float angle, const tagQJRECT* rect) const {
  const uint8_t* mask = GetMaskData(img);
  // Without a mask the sprite is solid, and the overlap found by the caller is already the answer.
  if (mask == nullptr) return true;
  if (i_numFrames <= 0) return false;
  const Centres columns(std::max(box->left, rect->left), std::min(box->right, rect->right));
  const Centres rows(std::max(box->top, rect->top), std::min(box->bottom, rect->bottom));
  if (columns.Empty() || rows.Empty()) return false;
  const PlacedSprite at(*this, x, y, xscale, yscale, angle);
  const bool rotated = TurnedBeyondEpsilon(angle);
  for (double cx = columns.first; cx < columns.end; cx += 1.0) {
    const auto px = float(cx);
    // The sample, now rounded to float, is held against the rectangle itself, with both edges
    // counted as inside.
    if (px < rect->left || px > rect->right) continue;
    // Depends on the column alone when unrotated, so it is worked out once, outside the row loop;
    // a turned sprite does not use it.
    const float u = at.StraightU(px - x);
    if (!rotated && !InColumns(*this, u)) continue;
    for (double cy = rows.first; cy < rows.end; cy += 1.0) {
      const auto py = float(cy);
      if (py < rect->top || py > rect->bottom) continue;
      const bool hit = rotated ? Solid(*this, mask, at.U(px - x, py - y), at.V(px - x, py - y))
                               : Solid(*this, mask, u, at.StraightV(py - y));
      if (hit) return true;
    }
  }
  return false;
}

bool CSprite::PreciseCollisionEllipse(int img, const tagQJRECT* box, int x, int y, float xscale, float yscale,
                                      float angle, const tagQJRECT* rect) const {
  const uint8_t* mask = GetMaskData(img);
  if (mask == nullptr) return true;
  if (i_numFrames <= 0) return false;
  // Centre and radii of the ellipse inscribed in rect: left 10 and right 30 give cx = 20 and rx =
  // 10.
  const float cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
  const float rx = (rect->right - rect->left) / 2, ry = (rect->bottom - rect->top) / 2;
  const int firstColumn = TruncToInt(std::max(box->left, rect->left));
  const int lastColumn = TruncToInt(std::min(box->right, rect->right));
  const int firstRow = TruncToInt(std::max(box->top, rect->top));
  const int lastRow = TruncToInt(std::min(box->bottom, rect->bottom));
  // INT32_MIN is treated as an edge without a usable pixel position, so there is no range to walk.
  if (firstColumn == INT32_MIN || lastColumn == INT32_MIN || firstRow == INT32_MIN || lastRow == INT32_MIN)
    return false;
  // The limit on the angle is this test's own, not g_KZLMathEpsilon.
  const bool straight = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
  const PlacedSprite at(*this, float(x), float(y), xscale, yscale, angle);
  // 64-bit counters can step past a last column or row of INT32_MAX, where an int would overflow.
  for (int64_t i = firstColumn; i <= lastColumn; ++i)
    for (int64_t j = firstRow; j <= lastRow; ++j) {
      // Offsets in units of the radii. With centre 20 and radius 10 on both axes, pixel (25, 25)
      // gives 0.25 + 0.25 and is inside; (29, 29) gives 1.62 and is not.
      const float u = (float(i) - cx) / rx, v = (float(j) - cy) / ry;
      // Written as a negation so that NaN is skipped too: a zero radius gives 0 / 0 at the centre
      // and infinity elsewhere.
      if (!(u * u + v * v <= 1.0f)) continue;
      bool hit;
      if (straight) {
        // Whole-pixel arithmetic: with x = 100 and an origin of 8, pixel 95 reads image column 3.
        hit = Bit(*this, mask, int(i + i_xorigin - x), int(j + i_yorigin - y));
      } else {
        // Taking half a pixel off the position samples the pixel's centre: pixel 12 with x = 10
        // gives 2.5.
        const float dx = float(i) - (float(x) - 0.5f), dy = float(j) - (float(y) - 0.5f);
        // Flooring sends -0.3 to -1, outside the image; truncation would turn it into column 0.
        hit = Bit(*this, mask, FloorToInt(at.U(dx, dy)), FloorToInt(at.V(dx, dy)));
      }
      if (hit) return true;
    }
  return false;
}

bool CSprite::PreciseCollisionLine(int img, const tagQJRECT* box, float x, float y, float xscale,
                                   float yscale, float angle, float x1, float y1, float x2, float y2) const {
  const uint8_t* mask = GetMaskData(img);
  if (mask == nullptr) return true;
  if (i_numFrames <= 0) return false;
  // A line of no length would divide 0 by 0 below, so it is tested as a point, with the sprite's
  // position cut to whole pixels.
  if (x1 == x2 && y1 == y2)
    return PreciseCollisionPoint(img, TruncToInt(x), TruncToInt(y), xscale, yscale, angle, x1, y1);
  const PlacedSprite at(*this, x, y, xscale, yscale, angle);
  auto hits = [&](float px, float py) {
    const float dx = px - x, dy = py - y;
    return Bit(*this, mask, FloorToInt(at.U(dx, dy)), FloorToInt(at.V(dx, dy)));
  };
  // The walk follows the longer axis, so neighbouring samples lie at most one pixel apart on the
  // other. Equal lengths go by columns.
  if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
    // Both coordinates are swapped together, so the line stays the same and the walk can count
    // upwards.
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const double end = std::min(box->bottom, y2);
    // Starts at the line's end or the box's edge, fraction kept: a start of 3.25 is followed by
    // 4.25.
    for (double row = std::max(box->top, y1); row <= end; row += 1.0) {
      const auto py = float(row);
      // Measured from the line's own end, not the clipped start, so clipping does not shift it.
      // From (0, 0) to (2, 10), row 5 gives x = 1.
      if (hits((py - y1) * (x2 - x1) / (y2 - y1) + x1, py)) return true;
    }
    return false;
  }
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const double end = std::min(box->right, x2);
  for (double column = std::max(box->left, x1); column <= end; column += 1.0) {
    const auto px = float(column);
    // The divisor is not zero: x1 equal to x2 would mean either a point or a steeper line, both
    // handled above.
    if (hits(px, (px - x1) * (y2 - y1) / (x2 - x1) + y1)) return true;
  }
  return false;
}
