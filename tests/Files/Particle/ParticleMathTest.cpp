// The step's arithmetic helpers against the library's: sine and cosine of
// degrees, the arc tangent in degrees, and colour blends bit for bit.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Particle/ParticleMath.h"

namespace {

using namespace particle_math;

// The range covers almost three turns on both sides of zero, in steps that mostly miss round
// angles. The reference is computed in double from the same float, so the difference is the
// helper's own error.
TEST(ParticleMath, SineAndCosineOfDegreesMatchTheLibrary) {
  for (float degrees = -1000; degrees <= 1000; degrees += 0.37f) {
    SCOPED_TRACE(degrees);
    float s = 0, c = 0;
    SinCosDegrees(degrees, &s, &c);
    const double radians = double(degrees) * kPi / 180;
    EXPECT_NEAR(s, std::sin(radians), 2e-7);
    EXPECT_NEAR(c, std::cos(radians), 2e-7);
  }
  // Quarter turns are exact; huge and non-finite angles take the library's road.
  const struct {
    float degrees, sine, cosine;
  } exact[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {360, 0, 1}, {-450, -1, 0}};
  for (const auto& e : exact) {
    SCOPED_TRACE(e.degrees);
    // 2 lies outside the range of sine and cosine, so an output left unwritten would fail.
    float s = 2, c = 2;
    SinCosDegrees(e.degrees, &s, &c);
    EXPECT_EQ(s, e.sine);
    EXPECT_EQ(c, e.cosine);
  }
  float s = 0, c = 0;
  // Floats near 3e9 are 256 apart, so the check is that the pair lies on the unit circle, not what
  // its values are.
  SinCosDegrees(3e9f, &s, &c);
  EXPECT_NEAR(s * s + c * c, 1, 1e-5);
  SinCosDegrees(NAN, &s, &c);
  EXPECT_TRUE(std::isnan(s));
}

TEST(ParticleMath, ArcTangentInDegreesCoversEveryQuadrant) {
  // A step of 0.25 is exact in a float, so the loops hit both axes and the origin precisely.
  for (float y = -5; y <= 5; y += 0.25f) {
    for (float x = -5; x <= 5; x += 0.25f) {
      SCOPED_TRACE(testing::Message() << y << ", " << x);
      EXPECT_NEAR(Atan2Degrees(y, x), std::atan2(double(y), double(x)) * 180 / kPi, 2e-5);
    }
  }
  EXPECT_EQ(Atan2Degrees(1, 0), 90);
  EXPECT_EQ(Atan2Degrees(0, -1), 180);
  EXPECT_EQ(Atan2Degrees(-1, 0), -90);
  // The quotient 1e-60 is too small for a float; a result of zero is within the tolerance.
  EXPECT_NEAR(Atan2Degrees(1e-30f, 1e30f), 0, 1e-20);
  EXPECT_NEAR(Atan2Degrees(INFINITY, 1), 90, 1e-5);
}

TEST(ParticleMath, ColourBlendsEqualTheColourModules) {
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x123456, 0x80FF01, 0xFEDCBA};
  for (uint32_t a : colours) {
    for (uint32_t b : colours) {
      // Weights outside 0 to 1 and NaN are included because both functions must agree there too.
      for (float t : {0.0f, 0.5f, 0.25f, 0.4f, 1.0f / 3, 0.999f, 1.0f, -0.5f, 1.5f, NAN}) {
        SCOPED_TRACE(testing::Message() << std::hex << a << " " << b << " " << t);
        EXPECT_EQ(MergeColours(a, b, t), Color_Merge(a, b, t));
      }
    }
  }
  for (int i = 0; i <= 1000; ++i) {
    // Dividing afresh for each weight avoids the rounding error that repeated adding would build
    // up.
    const float t = float(i) / 1000;
    ASSERT_EQ(MergeColours(0x0A0B0C, 0xF0E0D0, t), Color_Merge(0x0A0B0C, 0xF0E0D0, t)) << t;
  }
}

}  // namespace
