// Small float helpers of the reverb's filters. Long decaying tails fall into
// subnormal floats, whose arithmetic is many times slower; the filters flush
// them to zero as they go.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qjal {
// Zero for a float whose exponent bits are all zero (zero or subnormal).
inline float flush_denormal(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7f800000u) == 0 ? 0.0f : value;
}
// Clamped to [0, 1]; NaN gives 0.
inline float unit_clamp(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
}  // namespace qjal
