/*
 * Works out directions, distances and normalised dot products in float, and a point-in-triangle
 * test in double. Angles are degrees that grow anticlockwise where y points down, which is why the
 * direction and the y component both flip a sign. The functions share no state.
 */
#include "Files/Support/Geometry.h"

#include <cmath>

namespace {

constexpr float kSnapThreshold = 0.0001f;

// Drops a fraction below the threshold, toward zero.
float Snap(float v) {
  // Cleans up only values just past a whole number: 1.00005 becomes 1, but 0.99995 truncates to 0
  // and stays as it is.
  const float whole = std::trunc(v);
  return std::fabs(v - whole) < kSnapThreshold ? whole : v;
}

}  // namespace

float Geometry_PointDirection(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  if (dx == 0) {
    if (dy > 0) return 270;
    if (dy < 0) return 90;
    return 0;
  }
  const float a = std::atan2(dy, dx) * 180.0f / kGeometryPi;
  // Mirrors the atan2 angle: from (0,0) to (1,1) it is 45, and 315 comes back.
  return a > 0 ? 360 - a : -a;
}

float Geometry_LengthDirX(float length, float direction) {
  return Snap(length * std::cos(direction * kGeometryPi / 180.0f));
}

float Geometry_LengthDirY(float length, float direction) {
  return Snap(length * std::sin(direction * -kGeometryPi / 180.0f));
}

float Geometry_AngleDifference(float a, float b) {
  const float d = a - b;
  // Adding 540 keeps the second fmod's input positive, so the result lies in -180 up to but not
  // including 180. For 10 and 350, -340 becomes 200 and then 20.
  return std::fmod(std::fmod(d, 360.0f) + 540.0f, 360.0f) - 180.0f;
}

float Geometry_PointDistance(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  return std::sqrt(dx * dx + dy * dy);
}

float Geometry_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float dz = z2 - z1;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Geometry_DotNormalised(float x1, float y1, float x2, float y2) {
  const float p = std::sqrt(x1 * x1 + y1 * y1);
  const float q = std::sqrt(x2 * x2 + y2 * y2);
  return (x1 * x2 + y1 * y2) / (p * q);
}

float Geometry_DotNormalised3D(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float p = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
  const float q = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
  return (x1 * x2 + y1 * y2 + z1 * z2) / (p * q);
}

bool Point_In_Triangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                       double y3) {
  const double w0x = x3 - x1, w0y = y3 - y1;
  const double w1x = x2 - x1, w1y = y2 - y1;
  const double w2x = px - x1, w2y = py - y1;
  const double d00 = w0x * w0x + w0y * w0y;
  const double d01 = w0x * w1x + w0y * w1y;
  const double d02 = w0x * w2x + w0y * w2y;
  const double d11 = w1x * w1x + w1y * w1y;
  const double d12 = w1x * w2x + w1y * w2y;
  // Solves for the point's weights along the two edges from corner 1; the corners may go round
  // either way. For (0,0), (4,0), (0,4) the point (1,1) gives u = v = 0.25, inside, while (2,2) on
  // the far edge sums to 1 and is outside.
  const double inv = 1.0 / (d11 * d00 - d01 * d01);
  const double u = (d11 * d02 - d01 * d12) * inv;
  const double v = (d00 * d12 - d01 * d02) * inv;
  // A zero area gives infinities or NaN here, and every comparison fails.
  return u >= 0 && v >= 0 && u + v < 1;
}
