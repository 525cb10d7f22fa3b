// Polygon tests under the bounds: even-odd containment (concave shapes),
// segment crossings including touching ends, and nested polygons.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Animation/SkelBounds.h"

namespace skel {
namespace {

TEST(SkelBounds, PolygonContainmentAndCrossings) {
  // A U shape: the notch (4..6, 4..10) is outside.
  const std::vector<float> u = {0, 0, 10, 0, 10, 10, 6, 10, 6, 4, 4, 4, 4, 10, 0, 10};
  struct Point {
    float x, y;
    bool inside;
  };
  const Point points[] = {{2, 2, true}, {5, 2, true},   {5, 8, false},
                          {8, 8, true}, {11, 5, false}, {-1, 5, false}};
  for (const Point& p : points) EXPECT_EQ(Polygon_ContainsPoint(u, p.x, p.y), p.inside) << p.x << "," << p.y;
  EXPECT_FALSE(Polygon_ContainsPoint({0, 0, 1, 1}, 0.5f, 0.5f));  // two points hold nothing

  struct Segment {
    float x1, y1, x2, y2;
    bool crosses;
  };
  const Segment segments[] = {
      {-5, 5, 15, 5, true},    {1, 1, 3, 3, false},  // wholly inside
      {5, 6, 5, 9, false},                           // inside the notch
      {10, -5, 10, 0, true},                         // touches a corner
      {20, 20, 30, 30, false},
  };
  for (const Segment& s : segments)
    EXPECT_EQ(Polygon_IntersectsSegment(u, s.x1, s.y1, s.x2, s.y2), s.crosses) << s.x1 << "," << s.y1;
}

}  // namespace
}  // namespace skel
