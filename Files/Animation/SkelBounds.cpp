/*
 * Collects the world polygons of a skeleton's shown bounding boxes and answers point and segment
 * queries on them. Update takes a snapshot of the pose, so it has to run again after the skeleton
 * moves; Rotate turns that snapshot in place, and repeated calls add up. boxes and polygons run in
 * parallel: a hit in polygons[i] is reported as boxes[i].
 */
#include "Files/Animation/SkelBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skel {
namespace {

// Positive when p lies left of the line from a to b, negative on the right, zero on it: a (0,0), b
// (2,0), p (1,1) gives 2 * 1 - 0 * 1 = 2.
float Cross(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Checks ranges only, so the answer holds just for a p already known to lie on the line through a
// and b.
bool OnSegment(float ax, float ay, float bx, float by, float px, float py) {
  return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
}

bool SegmentsMeet(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  const float d1 = Cross(cx, cy, dx, dy, ax, ay), d2 = Cross(cx, cy, dx, dy, bx, by);
  const float d3 = Cross(ax, ay, bx, by, cx, cy), d4 = Cross(ax, ay, bx, by, dx, dy);
  // A proper crossing has the ends of each segment strictly on opposite sides of the other;
  // touching and collinear cases give a zero and are settled below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && OnSegment(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && OnSegment(cx, cy, dx, dy, bx, by)) ||
         (d3 == 0 && OnSegment(ax, ay, bx, by, cx, cy)) || (d4 == 0 && OnSegment(ax, ay, bx, by, dx, dy));
}

}  // namespace

bool Polygon_ContainsPoint(const std::vector<float>& p, float x, float y) {
  const size_t n = p.size() / 2;
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
    // Counts the edges hit by a ray going right from the point. The first test also rules out yj
    // == yi before the division. In the square (0,0) to (4,4), point (1,2) passes only the edge x
    // = 4, so it is inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Only edges are tested: a segment lying wholly inside the polygon gives false.
bool Polygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2) {
  const size_t n = p.size() / 2;
  if (n < 2) return false;
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    if (SegmentsMeet(x1, y1, x2, y2, p[2 * j], p[2 * j + 1], p[2 * i], p[2 * i + 1])) return true;
  return false;
}

void SkeletonBounds::Update(const Skeleton& skeleton) {
  boxes.clear();
  polygons.clear();
  for (const Slot& slot : skeleton.slots) {
    if (!slot.bone->active || slot.attachment == nullptr ||
        slot.attachment->type != AttachmentType::BoundingBox)
      continue;
    const auto& box = static_cast<const BoundingBoxAttachment&>(*slot.attachment);
    // A negative length would turn into a huge size_t, hence the floor at zero.
    std::vector<float> polygon(size_t(std::max(0, box.worldVerticesLength)));
    if (!polygon.empty())
      VertexAttachment_ComputeWorldVertices(box, slot, skeleton, 0, box.worldVerticesLength, polygon.data(),
                                            0, 2);
    boxes.push_back(&box);
    polygons.push_back(std::move(polygon));
  }
  ComputeBox();
}

void SkeletonBounds::Rotate(float degrees, float cx, float cy) {
  if (boxes.empty()) return;
  const float radians = degrees * std::numbers::pi_v<float> / 180;
  const float s = std::sin(radians), c = std::cos(radians);
  for (auto& polygon : polygons)
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
      const float dx = polygon[i] - cx, dy = polygon[i + 1] - cy;
      polygon[i] = c * dx - s * dy + cx;
      polygon[i + 1] = s * dx + c * dy + cy;
    }
  ComputeBox();
}

void SkeletonBounds::ComputeBox() {
  bool first = true;
  minX = minY = maxX = maxY = 0;
  for (const auto& polygon : polygons)
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
      const float x = polygon[i], y = polygon[i + 1];
      // The first point seeds the box; starting from the zeros would pull the origin into it.
      if (first) {
        minX = maxX = x, minY = maxY = y;
        first = false;
        continue;
      }
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
}

const BoundingBoxAttachment* SkeletonBounds::ContainsPoint(float x, float y) const {
  for (size_t i = 0; i < polygons.size(); ++i)
    if (Polygon_ContainsPoint(polygons[i], x, y)) return boxes[i];
  return nullptr;
}

const BoundingBoxAttachment* SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
  for (size_t i = 0; i < polygons.size(); ++i)
    if (Polygon_IntersectsSegment(polygons[i], x1, y1, x2, y2)) return boxes[i];
  return nullptr;
}

}  // namespace skel
