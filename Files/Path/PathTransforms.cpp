// Geometric transforms of a path's points about the centre of their
// bounding box; each recomputes the internal points once.
#include <algorithm>
#include <cmath>

#include "Files/Path/Path.h"

namespace {
constexpr float kPathPi = 3.1415927f;  // single precision on purpose
}  // namespace

void CPath::ShiftPoints(float dx, float dy) {
  for (PathPoint& point : m_points) {
    point.x += dx;
    point.y += dy;
  }
}

void CPath::Shift(float dx, float dy) {
  ShiftPoints(dx, dy);
  ComputeInternal();
}

// Each speed travels with its point. With fewer than two points the order cannot change, so
// nothing is recomputed.
void CPath::Reverse() {
  if (m_points.size() < 2) return;
  std::reverse(m_points.begin(), m_points.end());
  ComputeInternal();
}

// Moves the centre to the origin, transforms, then moves back with Shift, whose recompute is the
// only one. Mirroring x values 0 and 10 goes through -5 and 5, then 5 and -5, to 10 and 0. The
// factors are passed as arguments because a plain function pointer cannot carry lambda captures.
void CPath::AboutCentre(float a, float b, void (*transform)(PathPoint& point, float a, float b)) {
  float cx = 0.0f, cy = 0.0f;
  Center(&cx, &cy);
  ShiftPoints(-cx, -cy);
  for (PathPoint& point : m_points) transform(point, a, b);
  Shift(cx, cy);
}

void CPath::Mirror() {
  AboutCentre(0.0f, 0.0f, [](PathPoint& point, float, float) { point.x = -point.x; });
}

void CPath::Flip() {
  AboutCentre(0.0f, 0.0f, [](PathPoint& point, float, float) { point.y = -point.y; });
}

void CPath::Rotate(float angle) {
  const float a = angle * kPathPi / 180.0f;
  AboutCentre(std::cos(a), std::sin(a), [](PathPoint& point, float co, float si) {
    // Both old coordinates are saved, since y needs the x from before the turn. At 90 degrees (1,
    // 0) becomes (0, -1), which is up on screen.
    const float x = point.x, y = point.y;
    point.x = x * co + y * si;
    point.y = y * co - x * si;
  });
}

void CPath::Scale(float sx, float sy) {
  AboutCentre(sx, sy, [](PathPoint& point, float x, float y) {
    point.x *= x;
    point.y *= y;
  });
}

void CPath::Append(const CPath* other) {
  if (other == nullptr || other->m_points.empty()) return;
  const std::vector<PathPoint> copies = other->m_points;  // other may be this path
  m_points.insert(m_points.end(), copies.begin(), copies.end());
  ComputeInternal();
}
