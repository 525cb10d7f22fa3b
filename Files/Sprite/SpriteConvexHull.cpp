// Hull of a sprite's first frame: a row scan keeps the two outermost visible
// pixels of each row, an angular sort around the lowest row's rightmost pixel
// orders them, and a Graham scan drops the inward turns.
#include "Files/Sprite/SpriteConvexHull.h"

#include <algorithm>
#include <cmath>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
constexpr float kStartKey = 8.0f;            // above every angle: sorts first
constexpr float kStartRowKey = -6.2831855f;  // below every angle: sorts last
constexpr uint32_t kVisible = 0x01000000u;   // any alpha but zero

// The frame's pixel, invisible outside the bitmap (a manual box may reach
// past the image).
bool Visible(const CBitmap32& frame, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= frame.GetWidth() || y >= frame.GetHeight()) return false;
  return frame.Pixel(int(x), int(y)) >= kVisible;
}

std::vector<HullPt> RowScan(const CSprite& sprite, const CBitmap32& frame) {
  std::vector<HullPt> points;
  const tagQJRECT& box = sprite.i_bbox;
  // Boxes come from 32-bit words or from the builders: within int64 range.
  if (!(std::fabs(box.bottom) < 2147483648.0f && std::fabs(box.left) < 2147483648.0f)) return points;
  const auto firstX = int64_t(box.left);
  for (int64_t y = int64_t(box.bottom); float(y) >= box.top; --y) {
    int64_t leftmost = -1, rightmost = -1;
    for (int64_t x = firstX; float(x) <= box.right; ++x) {
      if (!Visible(frame, x, y)) continue;
      if (leftmost < 0) leftmost = x;
      rightmost = x;
    }
    if (leftmost < 0) continue;
    if (rightmost != leftmost) points.push_back({float(rightmost), float(y), 0});
    points.push_back({float(leftmost), float(y), 0});
  }
  return points;
}

float SquaredLength(const HullPt& a, const HullPt& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// Merges the ends of the shortest edge until `maxPoints` remain.
void Reduce(std::vector<HullPt>& hull, size_t maxPoints) {
  std::vector<float> lengths;
  while (hull.size() > maxPoints) {
    lengths.clear();
    for (size_t i = 0; i < hull.size(); ++i)
      lengths.push_back(SquaredLength(hull[i], hull[(i + 1) % hull.size()]));
    const auto u = size_t(find_min_dist(lengths));
    const size_t next = (u + 1) % hull.size();
    hull[u].x = (hull[u].x + hull[next].x) * 0.5f;
    hull[u].y = (hull[u].y + hull[next].y) * 0.5f;
    hull.erase(hull.begin() + std::ptrdiff_t(next));
  }
}
}  // namespace

float anglebetween(const HullPt& p, const HullPt& q, const HullPt& r) {
  return (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
}

int find_min_dist(const std::vector<float>& lengths) {
  if (lengths.size() < 2) return 0;
  return int(std::min_element(lengths.begin(), lengths.end()) - lengths.begin());
}

std::vector<HullPt> GenConvHull(int index, int maxPoints) {
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return {};
  if (sprite->i_bitmaps.empty()) sprite->GenerateBitmapData();
  if (sprite->i_bitmaps.empty() || sprite->i_bitmaps[0] == nullptr) return {};
  std::vector<HullPt> points = RowScan(*sprite, *sprite->i_bitmaps[0]);
  if (points.empty()) return {};

  const HullPt start = points[0];
  points[0].key = kStartKey;
  for (size_t i = 1; i < points.size(); ++i) {
    HullPt& p = points[i];
    p.key = p.y != start.y ? std::atan2(p.y - start.y, p.x - start.x) : kStartRowKey;
  }
  std::sort(points.begin(), points.end(), [](const HullPt& a, const HullPt& b) { return a.key > b.key; });

  std::vector<HullPt> hull;
  for (const HullPt& p : points) {
    while (hull.size() >= 2 && anglebetween(hull[hull.size() - 2], hull.back(), p) >= 0) hull.pop_back();
    hull.push_back(p);
  }
  if (maxPoints > 0 && hull.size() > size_t(maxPoints)) Reduce(hull, size_t(maxPoints));
  return hull;
}
