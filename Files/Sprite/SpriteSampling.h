// What the precise tests share: mapping a room point into a placed sprite's
// image and asking its mask whether that image pixel is solid. Private to the
// sprite module.
#pragma once

#include <cmath>
#include <cstdint>

#include "Files/Sprite/Sprite.h"

namespace sprite_sampling {

// std::floor and std::ceil, bit for bit (the sign of a zero included), without
// the library call they are on the baseline x86-64 the build targets: the
// precise tests take several per test.
inline double Floor(double value) {
  if (!(std::fabs(value) < 4503599627370496.0)) return std::floor(value);  // whole already, or not finite
  const auto whole = double(int64_t(value));
  return std::copysign(whole > value ? whole - 1.0 : whole, value);
}
inline double Ceil(double value) {
  if (!(std::fabs(value) < 4503599627370496.0)) return std::ceil(value);
  const auto whole = double(int64_t(value));
  return std::copysign(whole < value ? whole + 1.0 : whole, value);
}

// Floors a coordinate to an int; a value beyond the int range (or NaN) lands
// on INT32_MIN, which lies outside every box.
inline int FloorToInt(double value) {
  const double floored = std::floor(value);
  if (!(floored >= -2147483648.0 && floored < 2147483648.0)) return INT32_MIN;
  return int(floored);
}

// Truncation toward zero with the same guard.
inline int TruncToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return int(value);
}

// A sprite placed in the room: room point to image point. The angle turns
// the other way round in image space, in single precision throughout.
struct PlacedSprite {
  float x, y, xscale, yscale;
  float co = 1, si = 0;
  float xorigin, yorigin;

  PlacedSprite(const CSprite& sprite, float px, float py, float sx, float sy, float angle)
      : x(px),
        y(py),
        xscale(sx),
        yscale(sy),
        xorigin(float(sprite.i_xorigin)),
        yorigin(float(sprite.i_yorigin)) {
    if (angle == 0) return;  // the common case skips the trigonometry
    const float a = -angle * 3.1415927f / 180.0f;
    co = std::cos(a);
    si = std::sin(a);
  }
  float U(float dx, float dy) const { return (co * dx + si * dy) / xscale + xorigin; }
  float V(float dx, float dy) const { return (co * dy - si * dx) / yscale + yorigin; }
  float StraightU(float dx) const { return dx / xscale + xorigin; }
  float StraightV(float dy) const { return dy / yscale + yorigin; }
};

// Image x in the sprite's box, counting the box's right pixel whole.
inline bool InColumns(const CSprite& sprite, float u) {
  return sprite.i_bbox.left <= u && u < sprite.i_bbox.right + 1.0f;
}
inline bool InRows(const CSprite& sprite, float v) {
  return sprite.i_bbox.top <= v && v < sprite.i_bbox.bottom + 1.0f;
}

// The bit of integer image pixel (u, v); false outside the box, true
// without a mask.
inline bool Bit(const CSprite& sprite, const uint8_t* mask, int u, int v) {
  if (mask == nullptr) return true;
  if (u == INT32_MIN || v == INT32_MIN) return false;
  return sprite.ColMaskSet(u, v, mask);
}

// The current tests' sample: an image point inside the box (half open) whose
// truncated pixel is solid.
inline bool Solid(const CSprite& sprite, const uint8_t* mask, double u, double v) {
  if (!InColumns(sprite, u) || !InRows(sprite, v)) return false;
  return Bit(sprite, mask, TruncToInt(u), TruncToInt(v));
}

// The point tests of both generations: the image pixel at offset (dx, dy)
// from the sprite's position, straight below a turn of 0.0001 degrees.
inline bool PointHit(const CSprite& sprite, int img, int x, int y, float xscale, float yscale, float angle,
                     float dx, float dy) {
  if (sprite.i_numFrames <= 0) return false;
  const PlacedSprite at(sprite, float(x), float(y), xscale, yscale, angle);
  const bool straight = std::fabs(angle) < 0.0001f;
  const int u = FloorToInt(straight ? at.StraightU(dx) : at.U(dx, dy));
  const int v = FloorToInt(straight ? at.StraightV(dy) : at.V(dx, dy));
  return Bit(sprite, sprite.GetMaskData(img), u, v);
}

// Pixel centres covering [low, high]: from floor(low) + 0.5 while below
// ceil(high). Empty for a range that is not finite.
struct Centres {
  double first = 0, end = 0;
  Centres(float low, float high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    first = Floor(double(low)) + 0.5;
    end = Ceil(double(high));
  }
  bool Empty() const { return !(first < end); }
};

}  // namespace sprite_sampling
