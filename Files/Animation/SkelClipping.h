#pragma once

// Clipping of drawn triangles by a clipping attachment's polygon. The
// polygon may be concave: it is cut into triangles once per clip start and
// every drawn triangle is clipped against each of them, so the pieces cover
// exactly the part of the triangle inside the polygon.

#include <cstdint>
#include <vector>

#include "Files/Animation/SkelSkeleton.h"

namespace skel {

// Ear-clipping triangulation of a simple polygon (x, y pairs, either
// winding): triangle corner indices, three at a time. Fewer than three
// points give none.
std::vector<int> Polygon_Triangulate(const std::vector<float>& polygon);

class SkeletonClipping {
 public:
  // Starts clipping with the attachment's world polygon, until the slot its
  // end slot names ends (to the end without one). Nothing while clipping.
  void ClipStart(const Slot& slot, const ClippingAttachment& clip, const Skeleton& skeleton);
  // Ends clipping when slot is the end slot of the clipping in force.
  void ClipEnd(const Slot& slot);
  // Ends any clipping.
  void ClipEnd();
  bool IsClipping() const { return m_clipping; }

  // Clips the triangles (indices into x, y pairs of vertices and their uvs)
  // to the polygon. The results replace ClippedVertices, ClippedUVs and
  // ClippedTriangles, which index the clipped pairs.
  void ClipTriangles(const float* vertices, const uint16_t* triangles, int triangleIndexCount,
                     const float* uvs);
  const std::vector<float>& ClippedVertices() const { return m_vertices; }
  const std::vector<float>& ClippedUVs() const { return m_uvs; }
  const std::vector<uint16_t>& ClippedTriangles() const { return m_triangles; }

 private:
  bool m_clipping = false;
  const SlotData* m_endSlot = nullptr;
  // The polygon's triangles, each anticlockwise (positive area), six floats.
  std::vector<float> m_clipTriangles;
  std::vector<float> m_vertices, m_uvs;
  std::vector<uint16_t> m_triangles;
};

}  // namespace skel
