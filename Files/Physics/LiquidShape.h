// The shapes liquid particles are made in and deleted by: a circle, an
// unrotated box, or a convex polygon of up to 32 points (our own hull; the
// library's polygons hold 8). Coordinates are metres in the shape's frame.
#pragma once

#include <box2d/box2d.h>

#include <vector>

constexpr int kLiquidMaxPolygonPoints = 32;

struct LiquidShape {
  enum class Kind { None, Circle, Box, Polygon };
  Kind kind = Kind::None;
  float radius = 0.0f;                        // circle
  float halfWidth = 0.0f, halfHeight = 0.0f;  // box
  std::vector<b2Vec2> points;                 // polygon: as given, then the hull

  // Whether a point of the shape's frame lies inside (edges included). An
  // empty or degenerate shape holds nothing.
  bool Contains(const b2Vec2& p) const;
  // The shape's bounds in its frame; false for a shape holding nothing.
  bool Bounds(b2Vec2* lower, b2Vec2* upper) const;
};

// The convex hull of the points, counter-clockwise, with points nearer than
// the library's weld distance merged and non-finite points dropped; empty
// when fewer than 3 points remain or they are all on one line.
std::vector<b2Vec2> Liquid_ConvexHull(const std::vector<b2Vec2>& points);
