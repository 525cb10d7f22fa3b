// Long decaying tails fall into subnormal floats, whose arithmetic is many
// times slower; the reverb's filters flush them to zero as they go.
#pragma once

#include <bit>
#include <cstdint>

namespace qjal {
// Zero for a float whose exponent bits are all zero (zero or subnormal).
inline float flush_denormal(float value) {
  return (std::bit_cast<uint32_t>(value) & 0x7f800000u) == 0 ? 0.0f : value;
}
}  // namespace qjal
