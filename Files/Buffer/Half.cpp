#include "Files/Buffer/Half.h"

#include <cmath>
#include <cstring>

uint32_t half_to_float(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1Fu;
  uint32_t mantissa = half & 0x3FFu;

  if (exponent == 0x1F) {
    // Infinity, or a NaN whose payload carries over.
    return sign | 0x7F800000u | (mantissa << 13);
  }
  if (exponent != 0) {
    return sign | ((exponent + 112u) << 23) | (mantissa << 13);
  }
  if (mantissa == 0) {
    return sign;
  }
  // Denormal: normalise so the leading 1 sits in the hidden position.
  uint32_t floatExponent = 113;
  while ((mantissa & 0x400u) == 0) {
    mantissa <<= 1;
    --floatExponent;
  }
  return sign | (floatExponent << 23) | ((mantissa & 0x3FFu) << 13);
}

uint16_t half_from_float(uint32_t floatBits) {
  const uint16_t sign = static_cast<uint16_t>((floatBits >> 16) & 0x8000u);
  const uint32_t exponent = (floatBits >> 23) & 0xFFu;
  const uint32_t mantissa = floatBits & 0x7FFFFFu;

  if (exponent == 0xFF) {
    return static_cast<uint16_t>(sign | (mantissa != 0 ? 0x7E00u : 0x7C00u));
  }
  if (exponent >= 143) {  // 65536 and above
    return static_cast<uint16_t>(sign | 0x7C00u);
  }
  if (exponent >= 113) {
    uint32_t rounded = mantissa;
    if (rounded & 0x1000u) rounded += 0x2000u;
    // A carry out of the mantissa raises the exponent (65520 and up become infinity).
    const uint32_t bits = ((exponent - 112u) << 10) + (rounded >> 13);
    return static_cast<uint16_t>(sign | bits);
  }
  uint32_t significand = mantissa | 0x800000u;
  if (significand & 0x1000u) significand += 0x2000u;
  const uint32_t shift = 126u - exponent;
  const uint32_t bits = shift >= 32 ? 0u : (significand >> shift);
  return static_cast<uint16_t>(sign | bits);
}

namespace {

double HalfToDouble(uint16_t half) { return static_cast<double>(HalfToFloatValue(half)); }

bool IsHalfNaN(uint16_t half) { return (half & 0x7C00u) == 0x7C00u && (half & 0x3FFu) != 0; }

// Rounds an exactly computed value to the nearest half, ties away from zero.
uint16_t RoundToHalf(double value) {
  if (std::isnan(value)) return 0xFE00;
  const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
  const double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return static_cast<uint16_t>(sign | 0x7C00u);
  if (magnitude == 0.0) return sign;

  int exponent = 0;
  std::frexp(magnitude, &exponent);  // magnitude in [2^(exponent-1), 2^exponent)
  const int quantumExponent = exponent - 11 < -24 ? -24 : exponent - 11;
  const double steps = std::ldexp(magnitude, -quantumExponent);
  const double rounded = std::ldexp(std::floor(steps + 0.5), quantumExponent);
  if (rounded > 65504.0) return static_cast<uint16_t>(sign | 0x7C00u);
  // The rounded value is a half exactly, so the float route is lossless.
  return static_cast<uint16_t>(sign | (HalfFromFloatValue(static_cast<float>(rounded)) & 0x7FFFu));
}

}  // namespace

uint16_t half_add(uint16_t x, uint16_t y) {
  if (IsHalfNaN(x) || IsHalfNaN(y)) return 0xFE00;
  // Halves span 2^-24 to 2^16, so their sum is exact in a double.
  return RoundToHalf(HalfToDouble(x) + HalfToDouble(y));
}

uint16_t half_mul(uint16_t x, uint16_t y) {
  if (IsHalfNaN(x) || IsHalfNaN(y)) return 0xFE00;
  // 11-bit significands multiply to at most 22 bits: exact in a double.
  return RoundToHalf(HalfToDouble(x) * HalfToDouble(y));
}

float HalfToFloatValue(uint16_t half) {
  const uint32_t bits = half_to_float(half);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint16_t HalfFromFloatValue(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return half_from_float(bits);
}
