// The arithmetic of a particle's step, made cheap for the per-particle loop:
// sine and cosine of degrees, the arc tangent in degrees and colour blends.
// The library's sincosf and atan2f took over half of an update; these work in
// double precision on a reduced argument, so their float results agree with
// the library's to about one unit in the last place, and the quarter turns
// (0, 90, 180, 270 degrees) come out exact.
#pragma once

#include <cmath>
#include <cstdint>

#include "Files/Support/Colour.h"

namespace particle_math {

constexpr double kPi = 3.14159265358979323846;

// sin and cos of x radians for |x| <= pi/4 (Taylor series: the first
// neglected term is below 2e-9).
inline void SinCosReduced(double x, double& s, double& c) {
  const double x2 = x * x;
  s = x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
  c = 1 + x2 * (-0.5 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800)))));
}

inline void SinCosDegrees(float degrees, float* sine, float* cosine) {
  const double d = degrees;
  if (!(std::fabs(d) < 1e9)) {
    sincosf(degrees * 0.017453292f, sine, cosine);
    return;
  }
  // The nearest quarter turn, and what is left of the angle beside it.
  const int64_t quarter = static_cast<int64_t>(d * (1.0 / 90) + (d >= 0 ? 0.5 : -0.5));
  double s = 0, c = 0;
  SinCosReduced((d - double(quarter) * 90) * (kPi / 180), s, c);
  switch (quarter & 3) {
    case 0:
      *sine = float(s), *cosine = float(c);
      break;
    case 1:
      *sine = float(c), *cosine = float(-s);
      break;
    case 2:
      *sine = float(-s), *cosine = float(-c);
      break;
    default:
      *sine = float(-c), *cosine = float(s);
      break;
  }
}

// atan(t) for 0 <= t <= 1: above tan 15 degrees the argument is moved down by
// 30 degrees, then an odd series to t^15 (the first neglected term is below
// 1e-11).
inline double AtanUnit(double t) {
  constexpr double kTan15 = 0.26794919243112270;
  constexpr double kSqrt3 = 1.73205080756887729;
  double offset = 0;
  if (t > kTan15) {
    t = (t * kSqrt3 - 1) / (kSqrt3 + t);
    offset = kPi / 6;
  }
  const double t2 = t * t;
  const double series =
      t * (1 + t2 * (-1.0 / 3 +
                     t2 * (1.0 / 5 +
                           t2 * (-1.0 / 7 +
                                 t2 * (1.0 / 9 + t2 * (-1.0 / 11 + t2 * (1.0 / 13 + t2 * (-1.0 / 15))))))));
  return offset + series;
}

// atan2(y, x) in degrees, in (-180, 180].
inline float Atan2Degrees(float y, float x) {
  const double ax = std::fabs(double(x)), ay = std::fabs(double(y));
  if (!(ax > 0 || ay > 0) || !std::isfinite(ax) || !std::isfinite(ay)) return std::atan2(y, x) * 57.295776f;
  double a = ay <= ax ? AtanUnit(ay / ax) : kPi / 2 - AtanUnit(ax / ay);
  if (x < 0) a = kPi - a;
  if (y < 0) a = -a;
  return float(a * (180 / kPi));
}

// Color_Merge: each channel a * (1 - t) + b * t rounded to the nearest even.
// Within [0, 1] the channels stay in 0..255, where adding and taking away
// 1.5 * 2^23 rounds a float to the nearest even integer as lrint does.
inline uint32_t MergeColours(uint32_t a, uint32_t b, float t) {
  if (!(t >= 0 && t <= 1)) return Color_Merge(a, b, t);
  constexpr float kRound = 12582912.0f;
  uint32_t merged = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float mixed = float((a >> shift) & 0xFF) * (1.0f - t) + float((b >> shift) & 0xFF) * t;
    const float rounded = (mixed + kRound) - kRound;
    merged |= (uint32_t(rounded) & 0xFF) << shift;
  }
  return merged;
}

}  // namespace particle_math
