/*
 * Decides whether an instance's turned sprite box meets another shape by projecting both onto edge
 * normals and looking for a gap. One gap is enough to rule out a collision, so each check stops at
 * the first. The public functions get the corners from getPoints, answer false when there are
 * none, and pass them to the matching sa_ check. Corners must run around the outline: two adjacent
 * edges then supply both axes, as the opposite edges are parallel.
 */
#include "Files/Instance/SeparatingAxis.h"

#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Instance/InstanceCollisionSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
struct Interval {
  float min, max;
};

// The unit normal (-dy, dx) of the edge from corner `from` to corner `from + 1`.
void sa_getAxisEdge(const float corners[8], int from, float axis[2]) {
  const float dx = corners[from * 2 + 2] - corners[from * 2];
  const float dy = corners[from * 2 + 3] - corners[from * 2 + 1];
  const float length = std::sqrt(dx * dx + dy * dy);
  // An edge of no length gives the axis (0, 0) instead of a division by zero. Everything projects
  // to 0 on it, so it never separates anything. The edge (0,0) to (10,0) gives (0, 1).
  axis[0] = length > 0.0f ? -dy / length : 0.0f;
  axis[1] = length > 0.0f ? dx / length : 0.0f;
}

// Normals of the edges p0-p1 and p1-p2.
void sa_getAxes(const float corners[8], float axes[4]) {
  sa_getAxisEdge(corners, 0, axes);
  sa_getAxisEdge(corners, 1, axes + 2);
}

void sa_getAxisLine(const float line[4], float axis[2]) {
  const float dx = line[2] - line[0];
  const float dy = line[3] - line[1];
  const float length = std::sqrt(dx * dx + dy * dy);
  axis[0] = length > 0.0f ? -dy / length : 0.0f;
  axis[1] = length > 0.0f ? dx / length : 0.0f;
}

// On a unit axis the interval is in the same units as the corners, which lets the ellipse check
// compare it with a radius.
Interval sa_getProjection(const float corners[8], const float axis[2]) {
  Interval result{corners[0] * axis[0] + corners[1] * axis[1], 0.0f};
  result.max = result.min;
  for (int i = 1; i < 4; ++i) {
    const float dot = corners[i * 2] * axis[0] + corners[i * 2 + 1] * axis[1];
    result.min = std::fmin(result.min, dot);
    result.max = std::fmax(result.max, dot);
  }
  return result;
}

Interval sa_getProjectionLine(const float line[4], const float axis[2]) {
  const float a = line[0] * axis[0] + line[1] * axis[1];
  const float b = line[2] * axis[0] + line[3] * axis[1];
  return {std::fmin(a, b), std::fmax(a, b)};
}

bool Disjoint(Interval a, Interval b) { return a.max < b.min || b.max < a.min; }

bool sa_checkCollision(const float a[8], const float b[8]) {
  float axes[8];
  sa_getAxes(a, axes);
  sa_getAxes(b, axes + 4);
  for (int i = 0; i < 4; ++i) {
    if (Disjoint(sa_getProjection(a, axes + i * 2), sa_getProjection(b, axes + i * 2))) return false;
  }
  return true;
}

// A point has no edges, so the rectangle's own two axes are enough.
bool sa_checkCollisionPoint(const float corners[8], float x, float y) {
  float axes[4];
  sa_getAxes(corners, axes);
  for (int i = 0; i < 2; ++i) {
    const Interval range = sa_getProjection(corners, axes + i * 2);
    const float dot = x * axes[i * 2] + y * axes[i * 2 + 1];
    if (dot < range.min || dot > range.max) return false;
  }
  return true;
}

// The ellipse is made a circle of radius |ry| by scaling every x by |ry/rx|.
bool sa_checkCollisionEllipse(float corners[8], float cx, float cy, float rx, float ry) {
  const float scale = std::fabs(ry / rx);
  const float radius = std::fabs(ry);
  // Scaling changes the directions of turned edges, so it must come before the axes are taken.
  // With rx 20 and ry 10 the scale is 0.5: a corner at x 40 moves to 20, and the radius is 10. The
  // caller's array is overwritten.
  for (int i = 0; i < 4; ++i) corners[i * 2] *= scale;
  cx *= scale;
  float axes[4];
  sa_getAxes(corners, axes);
  for (int i = 0; i < 2; ++i) {
    const Interval range = sa_getProjection(corners, axes + i * 2);
    const float centre = cx * axes[i * 2] + cy * axes[i * 2 + 1];
    if (Disjoint(range, {centre - radius, centre + radius})) return false;
  }
  return true;
}

bool sa_checkCollisionLine(const float corners[8], const float line[4]) {
  float axes[6];
  sa_getAxes(corners, axes);
  // The line's normal is the third axis; without it a slanted line passing close to a corner could
  // count as a hit. For a line of no length this axis is zero and the box axes decide alone.
  sa_getAxisLine(line, axes + 4);
  for (int i = 0; i < 3; ++i) {
    if (Disjoint(sa_getProjection(corners, axes + i * 2), sa_getProjectionLine(line, axes + i * 2)))
      return false;
  }
  return true;
}
}  // namespace

bool getPoints(CInstance* instance, float corners[8]) {
  const CSprite* sprite = Instance_CollisionSprite(instance);
  if (sprite == nullptr) return false;
  const LocalBox local = Instance_LocalBox(instance, sprite);
  // The sign is turned because y grows downwards. At an angle of 90, co is 0 and si is -1, so a
  // corner at local (10, 0) lands at (i_x, i_y - 10).
  const double radians = instance->i_imageangle * -M_PI / 180.0;
  const float co = static_cast<float>(std::cos(radians));
  const float si = static_cast<float>(std::sin(radians));
  const float u[4] = {local.left, local.right, local.right, local.left};
  const float v[4] = {local.top, local.top, local.bottom, local.bottom};
  for (int i = 0; i < 4; ++i) {
    corners[i * 2] = instance->i_x + co * u[i] - si * v[i];
    corners[i * 2 + 1] = instance->i_y + si * u[i] + co * v[i];
  }
  return true;
}

bool SeparatingAxisCollision(CInstance* a, CInstance* b) {
  float pa[8], pb[8];
  if (!getPoints(a, pa) || !getPoints(b, pb)) return false;
  return sa_checkCollision(pa, pb);
}

bool SeparatingAxisCollisionPoint(CInstance* instance, float x, float y) {
  float corners[8];
  return getPoints(instance, corners) && sa_checkCollisionPoint(corners, x, y);
}

bool SeparatingAxisCollisionBox(CInstance* instance, float x1, float y1, float x2, float y2) {
  float corners[8];
  if (!getPoints(instance, corners)) return false;
  // Listed around the outline, as the axis code needs. Swapped ends, such as x1 above x2, give the
  // same answer because projections take their own minimum and maximum.
  const float box[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  return sa_checkCollision(corners, box);
}

bool SeparatingAxisCollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2) {
  float corners[8];
  if (!getPoints(instance, corners)) return false;
  // Centre and half sizes, whichever way round the ends come: x from 10 to 50 gives centre 30 and
  // rx 20.
  return sa_checkCollisionEllipse(corners, (x1 + x2) / 2.0f, (y1 + y2) / 2.0f, std::fabs(x1 - x2) / 2.0f,
                                  std::fabs(y1 - y2) / 2.0f);
}

bool SeparatingAxisCollisionLine(CInstance* instance, float x1, float y1, float x2, float y2) {
  float corners[8];
  if (!getPoints(instance, corners)) return false;
  const float line[4] = {x1, y1, x2, y2};
  return sa_checkCollisionLine(corners, line);
}
