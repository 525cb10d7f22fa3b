#include "Files/Support/Geometry.h"

#include <cmath>

namespace {

constexpr float kSnapThreshold = 0.0001f;

// Drops a fraction below the threshold, toward zero.
float Snap(float v) {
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
