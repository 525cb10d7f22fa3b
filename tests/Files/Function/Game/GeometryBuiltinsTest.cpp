/*
 * Checks the point_in and rectangle_in built-ins through the function registry against a table of
 * inputs and expected codes. The table shows the codes: 0 for outside, 1 for inside and, for
 * rectangles, 2 for partly inside or merely touching. The test registers the geometry group, runs
 * each row through CallWith and clears the registry again.
 */
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

// Arguments stand in script order: the tested point or rectangle first, then the shape it is
// tested against.
struct Case {
  const char* name;
  std::vector<double> arguments;
  double expected;
};

double CallWith(const Case& c) {
  std::vector<RValue> args;
  for (double number : c.arguments) {
    RValue value;
    RValue_SetReal(&value, number);
    args.push_back(value);
  }
  RValue result = CallRegistered(c.name, args);
  EXPECT_EQ(result.Kind(), VALUE_REAL);
  return result.val;
}

TEST(GeometryBuiltins, ContainmentCodesFollowTheEdgeRulesOfEachShape) {
  FINALIZE_Code_Function();
  InitGeometryFunctions();
  // A right triangle with its legs on the axes; its long side is the line x + y = 10. So (4.9, 5)
  // with sum 9.9 is inside, while (5, 5) lies on that side and counts as outside.
  const double T[] = {0, 0, 10, 0, 0, 10};
  auto inTriangle = [&](double x, double y, double expected) {
    return Case{"point_in_triangle", {x, y, T[0], T[1], T[2], T[3], T[4], T[5]}, expected};
  };
  // The circle rows rest on squares: (3, 4) gives 9 + 16 = 25, equal to 5 squared and so inside,
  // while 3.01 gives 25.0601. The corners of the rectangle from -1 to 1 are about 1.41 from the
  // centre, hence 1 for radius 2 and 2 for radius 1.
  const Case cases[] = {
      {"point_in_rectangle", {10, 10, 0, 0, 10, 10}, 1},
      {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},  // corners are not reordered
      {"point_in_circle", {3, 4, 0, 0, 5}, 1},
      {"point_in_circle", {3.01, 4, 0, 0, 5}, 0},
      {"point_in_circle", {0, 0, 0, 0, -1}, 0},
      {"point_in_circle", {0, 0, 0, 0, 0}, 1},
      inTriangle(0, 0, 1),
      inTriangle(5, 0, 1),
      inTriangle(0, 5, 1),
      inTriangle(4.9, 5, 1),
      inTriangle(5, 5, 0),  // the edge between the second and third vertices is outside
      inTriangle(10, 0, 0),
      inTriangle(0, 10, 0),
      {"point_in_triangle", {0, 0, 0, 0, 5, 5, 10, 10}, 0},  // no area
      {"rectangle_in_rectangle", {0, 0, 10, 10, 0, 0, 10, 10}, 1},
      {"rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},
      {"rectangle_in_rectangle", {10.001, 5, 12, 6, 0, 0, 10, 10}, 0},
      {"rectangle_in_rectangle", {4, 4, 2, 2, 0, 0, 10, 10}, 1},
      {"rectangle_in_rectangle", {0, 0, 10, 10, 2, 2, 4, 4}, 2},
      {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 2}, 1},
      {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 1}, 2},
      {"rectangle_in_circle", {5, 5, 6, 6, 0, 0, 2}, 0},
      {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, -2}, 1},  // the radius is squared
      {"rectangle_in_triangle", {2, 2, 3, 3, 0, 0, 10, 0, 0, 10}, 1},
      {"rectangle_in_triangle", {5, 5, 6, 6, 0, 0, 10, 0, 0, 10}, 0},
      {"rectangle_in_triangle", {-1, -1, 0, 0, 0, 0, 10, 0, 0, 10}, 2},
      {"rectangle_in_triangle", {0, 0, 10, 10, 2, 2, 3, 2, 2, 3}, 2},
      {"rectangle_in_triangle", {20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},
  };
  for (const Case& c : cases) {
    // Names repeat in the table, so the row number is added; the subtraction works because c is a
    // reference into the array.
    SCOPED_TRACE(testing::Message() << c.name << " case " << (&c - cases));
    EXPECT_EQ(CallWith(c), c.expected);
  }
  FINALIZE_Code_Function();
}

}  // namespace
