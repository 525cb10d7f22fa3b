// The tests of one tile against an instance's sprite, a rectangle, an
// ellipse or a line. Room points map into the tileset image through the
// tile's corners (so mirrored, flipped and turned tiles sample the turned
// image); a texel counts only inside the image rectangle the corners span.
#include <algorithm>
#include <cmath>

#include "Files/Code/Compare.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteSampling.h"

namespace {

using sprite_sampling::Bit;
using sprite_sampling::TruncToInt;

// Room point to tileset-image pixel, and the pixel range the tile shows,
// from the first three corners.
struct TexelMap {
  float xa, ya, ua, va;
  // Texels crossed per room unit. A tile turned a quarter has u change with y, so u and v each
  // need a slope along both axes; an unturned tile leaves duy and dvx at 0.
  float dux = 0, duy = 0, dvx = 0, dvy = 0;
  float umin, umax, vmin, vmax;
  bool valid;

  // The slopes along x come from corners a and b, those along y from a and d. A mirrored tile 16
  // room units wide with ua = 32 and ub = 16 gets dux = -1, so the point 0.5 right of xa shows u =
  // 31.5. Corners a and c are opposite, which makes the min and max span the whole range.
  TexelMap(const ColVertPos& p, const ColVertTex& t)
      : xa(p.xa),
        ya(p.ya),
        ua(t.ua),
        va(t.va),
        umin(std::min({t.ua, t.ub, t.uc})),
        umax(std::max({t.ua, t.ub, t.uc})),
        vmin(std::min({t.va, t.vb, t.vc})),
        vmax(std::max({t.va, t.vb, t.vc})),
        valid(p.xb != p.xa && p.yd != p.ya) {
    if (!valid) return;  // a tile of no size shows nothing
    dux = (t.ub - t.ua) / (p.xb - p.xa);
    dvx = (t.vb - t.va) / (p.xb - p.xa);
    duy = (t.ud - t.ua) / (p.yd - p.ya);
    dvy = (t.vd - t.va) / (p.yd - p.ya);
  }
  float U(double x, double y) const { return ua + float(x - xa) * dux + float(y - ya) * duy; }
  float V(double x, double y) const { return va + float(x - xa) * dvx + float(y - ya) * dvy; }
  // A tile showing 16 to 32 takes u = 31.9 but not 32, which belongs to the next tile in the
  // image. Callers test before truncating, as a truncated value could slip back into range.
  bool HalfOpen(float u, float v) const { return umin <= u && u < umax && vmin <= v && v < vmax; }
  bool Closed(float u, float v) const { return umin <= u && u <= umax && vmin <= v && v <= vmax; }
};

// The line test reads the last texel row and column from the one before.
bool LineTexelSolid(const CSprite& tileset, const uint8_t* mask, const TexelMap& map, double x, double y) {
  const float u = map.U(x, y), v = map.V(x, y);
  if (!map.Closed(u, v)) return false;
  int tu = TruncToInt(u), tv = TruncToInt(v);
  // With a range of 16 to 32, u = 32 passes the closed test and is read as texel 31. Left alone it
  // would read the first column of the tile beside it in the image.
  if (tu == TruncToInt(map.umax)) tu = TruncToInt(map.umax - 1);
  if (tv == TruncToInt(map.vmax)) tv = TruncToInt(map.vmax - 1);
  return Bit(tileset, mask, tu, tv);
}

// Samples from floor(low) + 0.5 in steps of 1, the end excluded or included.
struct Samples {
  double first = 0, end = -1;
  Samples(float low, float high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    // Low 10.7 and high 12.2 give 10.5, 11.5 and 12.5: a pixel only partly covered still counts,
    // so the first and last samples can lie just outside the bounds. Bounds that aren't finite
    // keep the defaults, an empty range.
    first = std::floor(double(low)) + 0.5;
    end = std::ceil(double(high));
  }
};

// Scales the point by the radii and compares it with the unit circle, rim included. In a box from
// 0,0 to 10,4 the point 8.5,3.5 gives 0.49 + 0.5625, just over 1, so it is outside.
bool InsideEllipse(double x, double y, float x1, float y1, float x2, float y2) {
  const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
  const double rx = (double(x2) - x1) / 2, ry = (double(y2) - y1) / 2;
  if (rx <= 0 || ry <= 0) return false;  // no area: nothing lies inside
  const double ex = (x - cx) / rx, ey = (y - cy) / ry;
  return ex * ex + ey * ey <= 1;
}

// Pixel centres of the shape's rectangle over the tile (the ellipse takes
// the end sample too) that the shape accepts, whose texel lies in the
// tile's range and is solid.
template <typename Accept>
bool AnySolidSample(const CSprite& tileset, const uint8_t* mask, const ColVertPos& pos, const ColVertTex& tex,
                    float x1, float y1, float x2, float y2, bool inclusiveEnd, Accept accept) {
  const TexelMap map(pos, tex);
  if (!map.valid) return false;
  const Samples cols(std::max(x1, pos.xa), std::min(x2, pos.xc));
  const Samples rows(std::max(y1, pos.ya), std::min(y2, pos.yc));
  const auto before = [inclusiveEnd](double at, double end) { return inclusiveEnd ? at <= end : at < end; };
  for (double cy = rows.first; before(cy, rows.end); cy += 1)
    for (double cx = cols.first; before(cx, cols.end); cx += 1) {
      if (!accept(cx, cy)) continue;
      const float u = map.U(cx, cy), v = map.V(cx, cy);
      // The range test has to come before Bit: a sample rounded down past the tile's edge would
      // otherwise read a texel of another tile in the same image.
      if (map.HalfOpen(u, v) && Bit(tileset, mask, TruncToInt(u), TruncToInt(v))) return true;
    }
  return false;
}

}  // namespace

// Walks the pixel centres common to the box and the tile, maps each back into the sprite's image
// and then into the tileset, and stops at the first that is solid in both. Here this is the
// instance's sprite; in the masked rectangle, ellipse and line tests it is the tileset.
bool CSprite::PreciseCollisionTilemap(int img, const tagQJRECT* box, float x, float y, float xscale,
                                      float yscale, float angle, const ColVertPos* pos, const ColVertTex* tex,
                                      const uint8_t* tilemask, const CSprite* tileset) const {
  const TexelMap map(*pos, *tex);
  if (!map.valid || i_numFrames <= 0) return false;
  // Without a tileset sprite there is nothing to read the mask with, so the tile counts as solid
  // throughout.
  if (tileset == nullptr) tilemask = nullptr;
  const Samples cols(std::max(box->left, pos->xa), std::min(box->right, pos->xc));
  const Samples rows(std::max(box->top, pos->ya), std::min(box->bottom, pos->yc));
  // The box's right and bottom are the last pixels inside it, hence the + 1: left 2 and right 5
  // accept u from 2 up to but not including 6.
  float uLow = float(i_bbox.left), uHigh = float(i_bbox.right) + 1;
  float vLow = float(i_bbox.top), vHigh = float(i_bbox.bottom) + 1;
  if (i_collisionKind == COLLISION_KIND_PRECISE) {
    uLow = std::max(uLow, 0.0f), uHigh = std::min(uHigh, float(i_width));
    vLow = std::max(vLow, 0.0f), vHigh = std::min(vHigh, float(i_height));
  }
  const uint8_t* mask = GetMaskData(img);
  const sprite_sampling::PlacedSprite at(*this, x, y, xscale, yscale, angle);
  const bool rotated = std::fabs(angle) > g_KZLMathEpsilon;
  for (double cx = cols.first; cx < cols.end; cx += 1) {
    // Unrotated, u depends on the column alone, so a column off the sprite is dropped before its
    // rows are walked. Rotated, u and v each need both offsets.
    const float straightU = at.StraightU(float(cx - x));
    if (!rotated && (straightU < uLow || straightU >= uHigh)) continue;
    for (double cy = rows.first; cy < rows.end; cy += 1) {
      const float u = rotated ? at.U(float(cx - x), float(cy - y)) : straightU;
      const float v = rotated ? at.V(float(cx - x), float(cy - y)) : at.StraightV(float(cy - y));
      if (u < uLow || u >= uHigh || v < vLow || v >= vHigh) continue;
      if (mask != nullptr && !Bit(*this, mask, TruncToInt(u), TruncToInt(v))) continue;
      // With no tile mask an unrotated sprite hits without a texel lookup; a rotated one must
      // still land in the tile's range.
      if (tilemask == nullptr && !rotated) return true;
      const float tu = map.U(cx, cy), tv = map.V(cx, cy);
      if (!map.HalfOpen(tu, tv)) continue;
      if (tilemask == nullptr || Bit(*tileset, tilemask, TruncToInt(tu), TruncToInt(tv))) return true;
    }
  }
  return false;
}

bool CSprite::PreciseCollisionTilemapRect(const uint8_t* tilemask, const ColVertPos* pos,
                                          const ColVertTex* tex, float x1, float y1, float x2,
                                          float y2) const {
  return AnySolidSample(*this, tilemask, *pos, *tex, x1, y1, x2, y2, false,
                        [](double, double) { return true; });
}

bool CSprite::PreciseCollisionTilemapEllipse(const uint8_t* tilemask, const ColVertPos* pos,
                                             const ColVertTex* tex, float x1, float y1, float x2,
                                             float y2) const {
  return AnySolidSample(*this, tilemask, *pos, *tex, x1, y1, x2, y2, true,
                        [&](double x, double y) { return InsideEllipse(x, y, x1, y1, x2, y2); });
}

// Has no mask to sample, so it tests whole-number room points, both ends included: a tile from 0
// to 16 and an ellipse from 10.3 to 20.7 give columns 10 to 16.
bool CSprite::CollisionTilemapEllipse(const ColVertPos* pos, float x1, float y1, float x2, float y2) {
  const int left = TruncToInt(std::floor(std::max(x1, pos->xa)) + 0.5);
  const int right = TruncToInt(std::ceil(std::min(x2, pos->xc)));
  const int top = TruncToInt(std::floor(std::max(y1, pos->ya)) + 0.5);
  const int bottom = TruncToInt(std::ceil(std::min(y2, pos->yc)));
  if (left == INT32_MIN || top == INT32_MIN || right == INT32_MIN || bottom == INT32_MIN) return false;
  // The counters are 64-bit because a bound of INT32_MAX would overflow an int on the last
  // increment.
  for (int64_t y = top; y <= bottom; ++y)
    for (int64_t x = left; x <= right; ++x)
      if (InsideEllipse(double(x), double(y), x1, y1, x2, y2)) return true;
  return false;
}

// Steps one unit at a time along the axis on which the line is longer and computes the other
// coordinate, so the divisor is never 0. A line that isn't steep has to come with x1 <= x2, as
// only the steep case swaps its ends.
bool CSprite::PreciseCollisionTilemapLine(const uint8_t* tilemask, const ColVertPos* pos,
                                          const ColVertTex* tex, float x1, float y1, float x2,
                                          float y2) const {
  const TexelMap map(*pos, *tex);
  if (!map.valid) return false;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  if (dx == 0 && dy == 0) return LineTexelSolid(*this, tilemask, map, x1, y1);
  if (std::fabs(dx) >= std::fabs(dy)) {
    const int first = TruncToInt(std::max(pos->xa, x1)), last = TruncToInt(std::min(pos->xb, x2));
    if (first == INT32_MIN || last == INT32_MIN) return false;
    for (int64_t column = first; column <= last; ++column) {
      const double y = (double(column) - x1) / dx * dy + y1;
      if (LineTexelSolid(*this, tilemask, map, double(column), y)) return true;
    }
    return false;
  }
  // Swapping both pairs keeps the same line and makes y rise. The slope below is taken from the
  // swapped ends, since dx and dy still describe the old direction.
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const double end = std::min(pos->yc, y2);
  for (double y = std::max(pos->ya, y1); y <= end; y += 1.0) {
    const double x = (y - y1) / (double(y2) - y1) * (double(x2) - x1) + x1;
    if (LineTexelSolid(*this, tilemask, map, x, y)) return true;
  }
  return false;
}

bool CSprite::CollisionTilemapLine(const ColVertPos* pos, float x1, float y1, float x2, float y2) {
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  // A point takes half-open edges, so on the border between two adjoining tiles it belongs to just
  // one. A line with length counts both edges as touched.
  if (dx == 0 && dy == 0) return pos->xa <= x1 && x1 < pos->xb && pos->ya <= y1 && y1 < pos->yc;
  if (std::fabs(dx) >= std::fabs(dy)) {
    const int first = TruncToInt(std::max(pos->xa, x1)), last = TruncToInt(std::min(pos->xb, x2));
    if (first == INT32_MIN || last == INT32_MIN || first > last) return false;
    if (first < pos->xa || first > pos->xb) return false;
    for (int64_t column = first; column <= last; ++column) {
      const double y = (double(column) - x1) / dx * dy + y1;
      if (pos->ya <= y && y <= pos->yc) return true;
    }
    return false;
  }
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  const int first = TruncToInt(std::max(pos->ya, y1)), last = TruncToInt(std::min(pos->yc, y2));
  if (first == INT32_MIN || last == INT32_MIN || first > last) return false;
  if (first < pos->ya || first > pos->yc) return false;
  for (int64_t row = first; row <= last; ++row) {
    const double x = (double(row) - y1) / (double(y2) - y1) * (double(x2) - x1) + x1;
    if (pos->xa <= x && x <= pos->xb) return true;
  }
  return false;
}
