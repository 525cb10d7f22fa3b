// IEEE 754 binary16 conversions and arithmetic on bit patterns.
//
// Everything works with integer operations on the bit patterns, so results are
// identical on every machine and no hardware half support is needed.
#pragma once

#include <cstdint>

// The 32-bit float pattern of a half (exact: every half has an equal float).
uint32_t half_to_float(uint16_t half);

// The half pattern of a 32-bit float pattern, rounding ties away from zero.
uint16_t half_from_float(uint32_t floatBits);

// Sum and product of two halves, rounded once to a half (ties away from zero).
uint16_t half_add(uint16_t x, uint16_t y);
uint16_t half_mul(uint16_t x, uint16_t y);

// Convenience wrappers over the bit-pattern functions.
float HalfToFloatValue(uint16_t half);
uint16_t HalfFromFloatValue(float value);
