// Bounds and collisions of a skeleton instance through its bounding-box
// attachments.
#include <algorithm>
#include <cmath>

#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/Sprite.h"

// Keeps the bounding-box polygons of a skeleton in step with its pose and tests them against
// points, lines, rectangles, ellipses, sprites and other skeletons. The collision tests first call
// SetAnimationTransform, which ends here when something changed, and then read m_bounds; they
// leave the instance at the tested frame and placement. World transforms must come first, since
// the polygons are built from them, and the turn by -m_angle about the skeleton's position comes
// last. Slot picking works apart from this, on the attachments' own vertices and the pose as it
// stands.
void CSkeletonInstance::UpdateWorldTransformAndBounds() {
  if (m_skeleton == nullptr) return;
  m_skeleton->UpdateWorldTransform();
  m_bounds.Update(*m_skeleton);
  m_bounds.Rotate(-m_angle, m_skeleton->x, m_skeleton->y);
}

// Uses the current pose without moving it; the four outputs are written only on success.
bool CSkeletonInstance::GetBoundingBox(float& minX, float& minY, float& maxX, float& maxY) {
  if (m_skeleton == nullptr) return false;
  UpdateWorldTransformAndBounds();
  if (m_bounds.Count() < 1) return false;
  minX = m_bounds.minX, minY = m_bounds.minY, maxX = m_bounds.maxX, maxY = m_bounds.maxY;
  return true;
}

int CSkeletonInstance::GetNumBoundingBoxAttachments() {
  if (m_skeleton == nullptr) return 0;
  UpdateWorldTransformAndBounds();
  return m_bounds.Count();
}

// Each output may be null if it is not wanted. The index is checked after the refresh, because the
// count belongs to the pose just computed.
bool CSkeletonInstance::GetBoundingBoxAttachment(int index, std::string* name, int* vertexCount,
                                                 std::vector<float>* vertices) {
  if (index < 0 || m_skeleton == nullptr) return false;
  UpdateWorldTransformAndBounds();
  if (index >= m_bounds.Count()) return false;
  const std::vector<float>& polygon = m_bounds.polygons[size_t(index)];
  if (name != nullptr) *name = m_bounds.boxes[size_t(index)]->name;
  // Vertices are stored as x, y pairs, so 8 floats make 4 vertices.
  if (vertexCount != nullptr) *vertexCount = int(polygon.size() / 2);
  if (vertices != nullptr) *vertices = polygon;
  return true;
}

// A null instance keeps the update event from firing during a test. If nothing changed since the
// last call, the polygons already in m_bounds are used again.
bool CSkeletonInstance::PointCollision(float frame, float x, float y, float xscale, float yscale, float angle,
                                       float px, float py) {
  if (m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  return m_bounds.ContainsPoint(px, py) != nullptr;
}

bool CSkeletonInstance::LineCollision(float frame, float x, float y, float xscale, float yscale, float angle,
                                      float x1, float y1, float x2, float y2) {
  if (m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  return m_bounds.IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::RectangleCollision(float frame, float x, float y, float xscale, float yscale,
                                           float angle, float x1, float y1, float x2, float y2) {
  if (m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  // One diagonal comes first, then the four sides; the first segment that meets a polygon settles
  // it.
  const float segments[5][4] = {
      {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& s : segments)
    if (m_bounds.IntersectsSegment(s[0], s[1], s[2], s[3]) != nullptr) return true;
  return false;
}

// Poses both instances, then tests each edge of the other's polygons against this one's bounds.
// Both keep their new poses afterwards.
bool CSkeletonInstance::SkeletonCollision(float frame, float x, float y, float xscale, float yscale,
                                          float angle, CSkeletonInstance& other, float otherFrame,
                                          float otherX, float otherY, float otherXscale, float otherYscale,
                                          float otherAngle) {
  if (m_skeleton == nullptr || other.m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  other.SetAnimationTransform(otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle, nullptr,
                              nullptr);
  for (const std::vector<float>& polygon : other.m_bounds.polygons) {
    const size_t n = polygon.size() / 2;
    if (polygon.size() <= 1) continue;
    for (size_t k = 0; k < n; ++k) {
      // The modulo closes the polygon: with 4 vertices, the edge from vertex 3 runs back to vertex
      // 0.
      const size_t next = (k + 1) % n;
      if (m_bounds.IntersectsSegment(polygon[2 * k], polygon[2 * k + 1], polygon[2 * next],
                                     polygon[2 * next + 1]) != nullptr)
        return true;
    }
  }
  return false;
}

namespace {

// The sign tells on which side of the line from a to b the point lies, and 0 means on it. For a =
// (0, 0), b = (10, 0) and p = (5, 5) it is 0 * 5 - 10 * 5 = -50. Swapping a and b flips the sign,
// so callers depend on the order of the corners.
float Side(float ax, float ay, float bx, float by, float px, float py) {
  return (by - ay) * (px - ax) - (bx - ax) * (py - ay);
}

// The point must be strictly on the negative side of all four edges, so a point on an edge is
// outside. Corners in the order (0, 0), (10, 0), (10, 10), (0, 10) give -50 for each edge at (5,
// 5).
bool PointInRegion(const skel::RegionAttachment& region, const skel::Bone& bone, float px, float py) {
  float p[8];
  skel::RegionAttachment_ComputeWorldVertices(region, bone, p, 0, 2);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    // The negated comparison also rejects a NaN, which a plain >= 0 would let through.
    if (!(Side(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], px, py) < 0)) return false;
  }
  return true;
}

// worldVerticesLength counts floats, not points. A length of zero or less gives an empty list,
// which the callers treat as a miss.
std::vector<float> WorldVertices(const skel::VertexAttachment& attachment, const skel::Slot& slot,
                                 const skel::Skeleton& skeleton) {
  std::vector<float> out(size_t(std::max(0, attachment.worldVerticesLength)));
  if (!out.empty())
    skel::VertexAttachment_ComputeWorldVertices(attachment, slot, skeleton, 0, attachment.worldVerticesLength,
                                                out.data(), 0, 2);
  return out;
}

bool PointInMesh(const skel::MeshAttachment& mesh, const skel::Slot& slot, const skel::Skeleton& skeleton,
                 float px, float py) {
  const std::vector<float> v = WorldVertices(mesh, slot, skeleton);
  const size_t points = v.size() / 2;
  // Three indices make a triangle, and the bound leaves out an incomplete group at the end.
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const size_t i[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
    // An index past the computed vertices would read outside v, so its triangle is skipped.
    if (i[0] >= points || i[1] >= points || i[2] >= points) continue;
    bool inside = true;
    for (int e = 0; e < 3 && inside; ++e) {
      const size_t a = i[e], b = i[(e + 1) % 3];
      // Same sign rule as for regions: each edge must have the point strictly on its negative
      // side.
      inside = Side(v[2 * a], v[2 * a + 1], v[2 * b], v[2 * b + 1], px, py) < 0;
    }
    if (inside) return true;
  }
  return false;
}

// Expects the opposite sign from regions and meshes, so its corners must run the other way round:
// (0, 0), (0, 10), (10, 10), (10, 0) gives 50 for each edge at (5, 5). As all edges must agree,
// the test suits convex boxes.
bool PointInBoundingBox(const skel::BoundingBoxAttachment& box, const skel::Slot& slot,
                        const skel::Skeleton& skeleton, float px, float py) {
  const std::vector<float> v = WorldVertices(box, slot, skeleton);
  const size_t n = v.size() / 2;
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    if (!(Side(v[2 * i], v[2 * i + 1], v[2 * j], v[2 * j + 1], px, py) > 0)) return false;
  }
  return true;
}

}  // namespace

// Does not pose or refresh anything, so the result reflects the last computed pose. m_angle is not
// applied here, though m_bounds is turned by it, so the point has to be given in the skeleton's
// unrotated space.
std::vector<std::string> CSkeletonInstance::SlotsAtPoint(float px, float py) const {
  std::vector<std::string> hits;
  if (m_skeleton == nullptr) return hits;
  const skel::Skeleton& skeleton = *m_skeleton;
  // Walks the draw order backwards, so the slot drawn last, on top of the others, comes first in
  // the result.
  for (auto it = skeleton.drawOrder.rbegin(); it != skeleton.drawOrder.rend(); ++it) {
    const skel::Slot& slot = **it;
    const skel::Attachment* attachment = slot.attachment;
    if (attachment == nullptr) continue;
    bool hit = false;
    switch (attachment->type) {
      case skel::AttachmentType::Region:
        hit = PointInRegion(static_cast<const skel::RegionAttachment&>(*attachment), *slot.bone, px, py);
        break;
      case skel::AttachmentType::Mesh:
        hit = PointInMesh(static_cast<const skel::MeshAttachment&>(*attachment), slot, skeleton, px, py);
        break;
      case skel::AttachmentType::BoundingBox:
        hit = PointInBoundingBox(static_cast<const skel::BoundingBoxAttachment&>(*attachment), slot, skeleton,
                                 px, py);
        break;
      default:
        break;
    }
    if (hit) hits.push_back(slot.data->name);
  }
  return hits;
}

namespace {

constexpr float kPiSingle = 3.1415927f;

// Pixel columns or rows from `low` to `high` (inclusive, truncated), the
// range between the box and the other shape.
bool PixelRange(float boxLow, float boxHigh, float low, float high, int& from, int& to) {
  // A box from 2.7 to 9.2 and a shape from 5.5 to 20 give pixels 5 to 9. Truncation goes towards
  // zero, so -2.5 becomes -2.
  const float a = std::trunc(std::max(boxLow, low)), b = std::trunc(std::min(boxHigh, high));
  // Ranges beyond the int range are far outside any room.
  if (!(a >= -2147483648.0f && b <= 2147483520.0f)) return false;
  // Converting an out-of-range float to int is undefined, hence the check before it. Its upper
  // limit is the largest float below 2^31, which also leaves the callers' loop counters room for
  // their last increment.
  from = int(a), to = int(b);
  return from <= to;
}

}  // namespace

// The rectangle is written only when the pose has at least one bounding box.
bool CSkeletonInstance::ComputeBoundingBox(tagQJRECT& out, float frame, float x, float y, float xscale,
                                           float yscale, float angle) {
  if (m_skeleton == nullptr) return false;
  // No instance is passed on below, so SetAnimationTransform would not look the sprite up itself,
  // and the frame would be converted at the game's rate.
  const CSprite* sprite = g_SkeletonDrawInstance != nullptr && g_SkeletonInstanceHooks.spriteOf != nullptr
                              ? g_SkeletonInstanceHooks.spriteOf(g_SkeletonDrawInstance)
                              : nullptr;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, sprite);
  if (m_bounds.Count() < 1) return false;
  out = {m_bounds.minX, m_bounds.minY, m_bounds.maxX, m_bounds.maxY};
  return true;
}

// Scans the pixels shared by the bounds and the ellipse's rectangle, and reports a hit at the
// first one inside the ellipse, the box and a polygon. The polygon test comes last, so it runs
// only for pixels that pass the others.
bool CSkeletonInstance::EllipseCollision(float frame, float x, float y, float xscale, float yscale,
                                         float angle, const tagQJRECT& r) {
  if (m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  if (m_bounds.Count() < 1) return false;
  const float minX = m_bounds.minX, minY = m_bounds.minY, maxX = m_bounds.maxX, maxY = m_bounds.maxY;
  const float w = maxX - minX, h = maxY - minY;
  // The skeleton's position measured from the top left corner of the bounds.
  const float ox = m_skeleton->x - minX, oy = m_skeleton->y - minY;
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const float hx = (r.right - r.left) / 2, hy = (r.bottom - r.top) / 2;
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (!PixelRange(minX, maxX, r.left, r.right, i0, i1) || !PixelRange(minY, maxY, r.top, r.bottom, j0, j1))
    return false;
  const bool plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001f;
  // For bounds from 10 to 30 this gives trunc(9.5) = 9, so pixel 10 has u = 1 and pixel 28, with u
  // = 19, is the last one below the width of 20.
  const float bx = std::trunc(x - ox - 0.5f), by = std::trunc(y - oy - 0.5f);
  const float radians = angle * -kPiSingle / 180;
  const float sinA = std::sin(radians), cosA = std::cos(radians);
  for (int i = i0; i <= i1; ++i) {
    for (int j = j0; j <= j1; ++j) {
      const float ex = (float(i) - cx) / hx, ey = (float(j) - cy) / hy;
      // An ellipse without width or height divides by zero; the infinity or NaN fails this
      // comparison, so it hits nothing.
      if (!(ex * ex + ey * ey <= 1)) continue;
      if (plain) {
        const float u = float(i) - bx, v = float(j) - by;
        if (u < 0 || u >= w || v < 0 || v >= h) continue;
      } else {
        const float dx = float(i) - x, dy = float(j) - y;
        // Undoes the rotation and scale about (x, y) before adding the offset. Unrotated, with
        // xscale 2 and ox 4, a pixel 10 to the right of x gives 10 / 2 + 4 = 9.
        const float u = std::floor((cosA * dx + sinA * dy) / xscale + ox);
        const float v = std::floor((cosA * dy - sinA * dx) / yscale + oy);
        if (!(u >= 0 && u < w && v >= 0 && v < h)) continue;
      }
      if (m_bounds.ContainsPoint(float(i), float(j)) != nullptr) return true;
    }
  }
  return false;
}

// Scans the pixels shared by the bounds and otherBox, maps each back into the other sprite's mask,
// and needs both a set mask pixel and a polygon there. otherBox must already match the other
// sprite's placement, as it is compared directly with the posed bounds.
bool CSkeletonInstance::SpriteCollision(float frame, float x, float y, float xscale, float yscale,
                                        float angle, const CSprite* other, const tagQJRECT& otherBox,
                                        int otherFrame, float otherX, float otherY, float otherXscale,
                                        float otherYscale, float otherAngle) {
  if (m_skeleton == nullptr) return false;
  SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
  // Checked after posing, so the instance takes the new pose even when the other sprite has no
  // frames.
  if (other == nullptr || other->GetCount() <= 0 || m_bounds.Count() < 1) return false;
  const uint8_t* mask = other->GetMaskData(otherFrame);
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  if (!PixelRange(m_bounds.minX, m_bounds.maxX, otherBox.left, otherBox.right, i0, i1) ||
      !PixelRange(m_bounds.minY, m_bounds.maxY, otherBox.top, otherBox.bottom, j0, j1))
    return false;
  const float radians = otherAngle * -kPiSingle / 180;
  const float sinA = std::sin(radians), cosA = std::cos(radians);
  // A scale of 0 makes these infinite. The mask position then becomes infinite or NaN and fails
  // the range check in the loop, so such a sprite is not hit.
  const float invX = 1 / otherXscale, invY = 1 / otherYscale;
  const float xo = float(other->i_xorigin), yo = float(other->i_yorigin);
  for (int i = i0; i <= i1; ++i) {
    for (int j = j0; j <= j1; ++j) {
      const float dx = float(i) - otherX, dy = float(j) - otherY;
      // Turns the offset back by the other's angle, undoes its scale and counts from its origin.
      // Unrotated, with origin 8 and scale 2, a pixel 10 to the right of otherX gives 8 + 10 * 0.5
      // = column 13.
      const float mx = std::trunc(xo + (cosA * dx + sinA * dy) * invX);
      const float my = std::trunc(yo + (cosA * dy - sinA * dx) * invY);
      // Positions beyond the int range lie outside every mask.
      if (!(std::fabs(mx) < 1e9f && std::fabs(my) < 1e9f)) continue;
      if (!other->ColMaskSet(int(mx), int(my), mask)) continue;
      if (m_bounds.ContainsPoint(float(i), float(j)) != nullptr) return true;
    }
  }
  return false;
}
