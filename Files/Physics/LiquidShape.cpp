/*
 * Builds convex hulls and answers, for a circle, a box or a polygon, whether a point lies inside
 * and which upright box encloses it. Cross ties the two polygon parts together: Liquid_ConvexHull
 * uses its sign to throw out corners that turn clockwise, and Contains relies on the
 * counter-clockwise order that results. Points must therefore go through the hull before Contains
 * can judge them.
 */
#include "Files/Physics/LiquidShape.h"

#include <algorithm>
#include <cmath>

namespace {
// The library welds polygon points nearer than half its linear slop.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;

// Positive when b lies to the left of the line from o to a, negative to the right, zero on it. The
// floats are widened first so that nearly straight corners keep their sign.
double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}
}  // namespace

std::vector<b2Vec2> Liquid_ConvexHull(const std::vector<b2Vec2>& given) {
  std::vector<b2Vec2> points;
  for (const b2Vec2& p : given) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    bool unique = true;
    // Compares only with points already kept, so the first of a cluster survives and a dropped
    // point cannot cause further drops.
    for (const b2Vec2& q : points) {
      if (b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance) {
        unique = false;
        break;
      }
    }
    if (unique) points.push_back(p);
  }
  if (points.size() < 3) return {};
  std::sort(points.begin(), points.end(),
            [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Andrew's monotone chain; collinear points are left out.
  std::vector<b2Vec2> hull(points.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The upper chain runs back from the last point but one; lower keeps it from popping the
  // finished lower chain.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The walk ends on its starting point again, so the last entry is cut. A unit square reaches k =
  // 5 and leaves 4 corners; points on one line leave 2 and are refused below.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3) return {};
  return hull;
}

bool LiquidShape::Contains(const b2Vec2& p) const {
  switch (kind) {
    case Kind::Circle:
      return double(p.x) * p.x + double(p.y) * p.y <= double(radius) * radius;
    case Kind::Box:
      return std::fabs(p.x) <= halfWidth && std::fabs(p.y) <= halfHeight;
    case Kind::Polygon: {
      if (points.size() < 3) return false;
      for (size_t i = 0; i < points.size(); ++i) {
        if (Cross(points[i], points[(i + 1) % points.size()], p) < 0) return false;
      }
      return true;
    }
    case Kind::None:
      break;
  }
  return false;
}

bool LiquidShape::Bounds(b2Vec2* lower, b2Vec2* upper) const {
  switch (kind) {
    case Kind::Circle:
      if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
      *lower = b2Vec2(-radius, -radius);
      *upper = b2Vec2(radius, radius);
      return true;
    case Kind::Box:
      if (!std::isfinite(halfWidth) || !std::isfinite(halfHeight)) return false;
      *lower = b2Vec2(-halfWidth, -halfHeight);
      *upper = b2Vec2(halfWidth, halfHeight);
      return true;
    case Kind::Polygon:
      if (points.size() < 3) return false;
      *lower = *upper = points[0];
      for (const b2Vec2& p : points) {
        *lower = b2Min(*lower, p);
        *upper = b2Max(*upper, p);
      }
      return true;
    case Kind::None:
      break;
  }
  return false;
}
