// Bounds and collisions of a skeleton instance through its bounding-box
// attachments.
#include "Files/Sprite/SkeletonInstance.h"

void CSkeletonInstance::UpdateWorldTransformAndBounds() {
  if (m_skeleton == nullptr) return;
  m_skeleton->UpdateWorldTransform();
  m_bounds.Update(*m_skeleton);
  m_bounds.Rotate(-m_angle, m_skeleton->x, m_skeleton->y);
}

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

bool CSkeletonInstance::GetBoundingBoxAttachment(int index, std::string* name, int* vertexCount,
                                                 std::vector<float>* vertices) {
  if (index < 0 || m_skeleton == nullptr) return false;
  UpdateWorldTransformAndBounds();
  if (index >= m_bounds.Count()) return false;
  const std::vector<float>& polygon = m_bounds.polygons[size_t(index)];
  if (name != nullptr) *name = m_bounds.boxes[size_t(index)]->name;
  if (vertexCount != nullptr) *vertexCount = int(polygon.size() / 2);
  if (vertices != nullptr) *vertices = polygon;
  return true;
}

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
  const float segments[5][4] = {
      {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& s : segments)
    if (m_bounds.IntersectsSegment(s[0], s[1], s[2], s[3]) != nullptr) return true;
  return false;
}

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
      const size_t next = (k + 1) % n;
      if (m_bounds.IntersectsSegment(polygon[2 * k], polygon[2 * k + 1], polygon[2 * next],
                                     polygon[2 * next + 1]) != nullptr)
        return true;
    }
  }
  return false;
}
