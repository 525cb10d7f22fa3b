/*
 * Checks the conversions between 16-bit halves and 32-bit floats, then adding and multiplying
 * halves. half_from_float and half_to_float work on a float's raw bits, so signed zeros and NaN
 * payloads can be compared exactly, while HalfToFloatValue gives the float itself. A sweep over
 * all 65536 patterns comes first, followed by chosen edge values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Files/Buffer/Half.h"

namespace {

// Copying the bytes avoids reading a float through an integer pointer, which is undefined.
// Bits(1.0f) is 0x3F800000.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// All exponent bits set with a nonzero fraction: 0x7C01 is a NaN, 0x7C00 is infinity.
bool IsNaNPattern(uint16_t half) { return (half & 0x7C00) == 0x7C00 && (half & 0x3FF) != 0; }

TEST(Half, EveryNonNaNPatternRoundTripsAndNaNsBecomeCanonical) {
  // The counter is wider than the pattern because a 16-bit one would wrap at 0xFFFF and never end
  // the loop.
  for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
    const auto half = static_cast<uint16_t>(pattern);
    const uint16_t back = half_from_float(half_to_float(half));
    if (IsNaNPattern(half)) {
      // Only the sign survives: 0x7C01 comes back as 0x7E00 and 0xFC01 as 0xFE00.
      ASSERT_EQ(back, (half & 0x8000) ? 0xFE00 : 0x7E00) << std::hex << pattern;
    } else {
      ASSERT_EQ(back, half) << std::hex << pattern;
    }
  }
}

// Halves just below 65536 lie 32 apart. So 65519 goes down to 65504, while 65520, midway to 65536,
// goes up and becomes infinity.
TEST(Half, FromFloatRoundsTiesAwayFromZeroAndSaturatesToInfinity) {
  struct Case {
    float value;
    uint16_t expected;
  } cases[] = {
      {1.0f, 0x3C00},
      {65504.0f, 0x7BFF},
      {65519.0f, 0x7BFF},
      {65520.0f, 0x7C00},  // rounding carries into the exponent
      {100000.0f, 0x7C00},
      {1.0f + std::ldexp(1.0f, -11), 0x3C01},  // exactly halfway: away from zero
      {-(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
      {std::ldexp(1.0f, -14), 0x0400},
      {std::ldexp(1.0f, -24), 0x0001},
      {1.5f * std::ldexp(1.0f, -24), 0x0001},  // denormal bits are truncated after the rounding step
      {std::ldexp(1.0f, -30), 0x0000},
      {-std::ldexp(1.0f, -30), 0x8000},
      {static_cast<float>(1e-20), 0x0000},
      {static_cast<float>(-1e-20), 0x8000},
      {std::ldexp(1.0f, -126), 0x0000},
      {INFINITY, 0x7C00},
      {-INFINITY, 0xFC00},
      {NAN, 0x7E00},
      {-NAN, 0xFE00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(half_from_float(Bits(c.value)), c.expected) << c.value;
  }
}

TEST(Half, ToFloatIsExactForSpecialPatterns) {
  EXPECT_EQ(HalfToFloatValue(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloatValue(0x03FF), 1023 * std::ldexp(1.0f, -24));
  EXPECT_EQ(HalfToFloatValue(0x7BFF), 65504.0f);
  EXPECT_TRUE(std::isinf(HalfToFloatValue(0x7C00)) && HalfToFloatValue(0x7C00) > 0);
  EXPECT_TRUE(std::isinf(HalfToFloatValue(0xFC00)) && HalfToFloatValue(0xFC00) < 0);
  // Compared as bits, since negative zero equals positive zero as a float.
  EXPECT_EQ(half_to_float(0x8000), 0x80000000u);
  // A NaN keeps its payload.
  EXPECT_EQ(half_to_float(0x7C01), 0x7F802000u);
}

TEST(Half, ArithmeticRoundsOnceAndHandlesSpecials) {
  struct Case {
    uint16_t x, y, sum, product;
  } cases[] = {
      {0x3C00, 0x3C00, 0x4000, 0x3C00},  // 1 + 1, 1 * 1
      {0x3C00, 0x4000, 0x4200, 0x4000},  // 1 + 2, 1 * 2
      {0x7BFF, 0x7BFF, 0x7C00, 0x7C00},  // beyond 65504
      {0x3C00, 0xBC00, 0x0000, 0xBC00},  // 1 + -1 is +0; the product's sign is the xor
      {0x0001, 0x0001, 0x0002, 0x0000},  // denormals; 2^-48 rounds to zero
      {0x3C00, 0x1000, 0x3C01, 0x1000},  // 1 + 2^-11 is a tie: away from zero
      {0x7C00, 0xFC00, 0xFE00, 0xFC00},  // inf - inf is NaN
      {0x7C00, 0x0000, 0x7C00, 0xFE00},  // 0 * inf is NaN
      {0x7E00, 0x3C00, 0xFE00, 0xFE00},  // NaN operand
  };
  // A NaN result is expected as 0xFE00, with the sign bit set, even when the NaN operand is
  // 0x7E00.
  for (const Case& c : cases) {
    EXPECT_EQ(half_add(c.x, c.y), c.sum) << std::hex << c.x << " + " << c.y;
    EXPECT_EQ(half_mul(c.x, c.y), c.product) << std::hex << c.x << " * " << c.y;
  }
}

}  // namespace
