#pragma once

// The bounding-box attachments of a posed skeleton as world polygons, with
// the box around them, and the tests collision code asks of them.

#include <vector>

#include "Files/Animation/SkelSkeleton.h"

namespace skel {

// Even-odd rule over x, y pairs; fewer than three points contain nothing.
bool Polygon_ContainsPoint(const std::vector<float>& polygon, float x, float y);
// Whether the segment crosses or touches an edge of the polygon (closing
// edge included).
bool Polygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

class SkeletonBounds {
 public:
  // The polygons of every slot showing a bounding box (slot order), and
  // their box.
  void Update(const Skeleton& skeleton);
  // Turns every point by degrees about (cx, cy) and recomputes the box.
  void Rotate(float degrees, float cx, float cy);

  int Count() const { return int(boxes.size()); }
  // The first polygon containing the point, or null.
  const BoundingBoxAttachment* ContainsPoint(float x, float y) const;
  const BoundingBoxAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;

  std::vector<const BoundingBoxAttachment*> boxes;
  std::vector<std::vector<float>> polygons;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;

 private:
  void ComputeBox();
};

}  // namespace skel
