// Geometry in single precision: exact float results of the built-ins and
// their direct entries, negative zeros included.
#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Function/Math/GeometryBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

using Geometry = BuiltinTest;

// Calls geometry built-ins by name through Real, which gives back the result as a double, and
// compares each with a precomputed value. One table pins the functions that answer in single
// precision and a second test the plain dot products, which keep double precision. The last test
// calls the direct entries with floats and requires the result the built-in gives for the same
// input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The argument list's storage lives as long as the table that holds the Case; a Case copied out of
// it would be left with a dangling list.
struct Case {
  const char* name;
  std::initializer_list<double> arguments;
  float expected;  // the exact float, widened
};

TEST_F(Geometry, ExactFloatResults) {
  // Y grows downwards, so (0,0) to (0,10) points at 270. Angle differences lie in [-180, 180): 10
  // - 350 = -340 becomes 20, and both 0 against 180 and 180 against 0 give -180. A tiny excess
  // over a whole number is dropped, as 3.00001 gives 3, while 2.99999 is not raised.
  const Case cases[] = {
      {"point_direction", {0, 0, 0, 10}, 270},
      {"point_direction", {0, 0, 0, -10}, 90},
      {"point_direction", {0, 0, -1, 0}, 180},
      {"point_direction", {5, 5, 5, 5}, 0},
      {"point_direction", {0, 0, 1, 1}, 315},
      {"point_direction", {0, 0, 1, -1}, 45},
      {"point_direction", {0, 0, 1, 0}, -0.0f},
      {"point_direction", {0, 0, 0, kNaN}, 0},
      {"point_direction", {0, 0, 3, -4}, 0x1.a90a72p+5f},
      {"lengthdir_x", {10, 90}, -0.0f},
      {"lengthdir_y", {10, 90}, -10},
      {"lengthdir_x", {-10, 0}, -10},
      {"lengthdir_x", {10, 60}, 0x1.3ffffep+2f},  // 4.9999995: no snap upwards
      {"lengthdir_y", {10, 45}, -7.07106781f},
      {"lengthdir_x", {3.00001, 0}, 3},
      {"lengthdir_x", {-2.00004, 0}, -2},
      {"lengthdir_x", {2.99999, 0}, 2.99999f},
      {"angle_difference", {10, 350}, 20},
      {"angle_difference", {350, 10}, -20},
      {"angle_difference", {0, 180}, -180},
      {"angle_difference", {180, 0}, -180},
      {"angle_difference", {725, 0}, 5},
      {"point_distance", {0, 0, 3, 4}, 5},
      {"point_distance", {0.1, 0.2, 0.4, 0.6}, 0.5f},
      {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
      {"dot_product_normalised", {1, 0, 0, 2}, 0},
      {"dot_product_normalized", {3, 4, 6, 8}, 1},
      {"dot_product_3d_normalised", {1, 0, 0, -2, 0, 0}, -1},
      {"dot_product_normalised", {0, 0, 1, 0}, std::numeric_limits<float>::quiet_NaN()},
      {"dot_product_3d_normalized", {0, 0, 0, 1, 0, 0}, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string args;
    for (double a : c.arguments) args += std::to_string(a) + " ";
    SCOPED_TRACE(args);
    const double got = Real(c.name, c.arguments);
    EXPECT_TRUE(SameDouble(got, static_cast<double>(c.expected))) << std::hexfloat << got;
  }
}

TEST_F(Geometry, PlainDotProductsStayInDoublePrecision) {
  EXPECT_EQ(Real("dot_product", {0.1, 0.2, 0.3, 0.4}), 0.1 * 0.3 + 0.2 * 0.4);
  // The products are added left to right as in the two-term case; another order could round
  // differently and break the exact comparison.
  EXPECT_EQ(Real("dot_product_3d", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}), 0.1 * 0.4 + 0.2 * 0.5 + 0.3 * 0.6);
}

TEST_F(Geometry, DirectEntriesComputeWhatTheBuiltInsDo) {
  // Widening a float to double is exact, so both routes start from equal coordinates.
  const float points[][4] = {{0, 0, 1, 1}, {3, 7, -2, 0.5f}, {0, 0, 1, 0}, {1e6f, -3, 2, 1e-3f}};
  for (const auto& p : points) {
    const double viaBuiltin = Real("point_direction", {p[0], p[1], p[2], p[3]});
    EXPECT_TRUE(SameDouble(QJKZL_point_direction(p[0], p[1], p[2], p[3]), viaBuiltin));
  }
  for (float direction : {0.0f, 33.3f, 90.0f, 271.5f, -45.0f}) {
    SCOPED_TRACE(direction);
    EXPECT_TRUE(SameDouble(QJKZL_lengthdir_x(12.5f, direction), Real("lengthdir_x", {12.5, direction})));
    EXPECT_TRUE(SameDouble(QJKZL_lengthdir_y(12.5f, direction), Real("lengthdir_y", {12.5, direction})));
  }
}

}  // namespace
