// Bounds and collisions of a skeleton instance through its bounding-box
// attachments.
#include <algorithm>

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

namespace {

float Side(float ax, float ay, float bx, float by, float px, float py) {
  return (by - ay) * (px - ax) - (bx - ax) * (py - ay);
}

bool PointInRegion(const skel::RegionAttachment& region, const skel::Bone& bone, float px, float py) {
  float p[8];
  skel::RegionAttachment_ComputeWorldVertices(region, bone, p, 0, 2);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    if (!(Side(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], px, py) < 0)) return false;
  }
  return true;
}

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
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const size_t i[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
    if (i[0] >= points || i[1] >= points || i[2] >= points) continue;
    bool inside = true;
    for (int e = 0; e < 3 && inside; ++e) {
      const size_t a = i[e], b = i[(e + 1) % 3];
      inside = Side(v[2 * a], v[2 * a + 1], v[2 * b], v[2 * b + 1], px, py) < 0;
    }
    if (inside) return true;
  }
  return false;
}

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

std::vector<std::string> CSkeletonInstance::SlotsAtPoint(float px, float py) const {
  std::vector<std::string> hits;
  if (m_skeleton == nullptr) return hits;
  const skel::Skeleton& skeleton = *m_skeleton;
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
