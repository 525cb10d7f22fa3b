// Containment tests of points, rectangles, circles and triangles. The
// three-way results: 0 apart, 1 the first shape wholly inside the second,
// 2 overlapping otherwise. Each reads in the precision it computes in:
// triangles in doubles, the rest in floats.
#include <algorithm>
#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/Support/Geometry.h"

namespace {

// Answers containment questions for scripts: each handler pads its arguments, reads them into
// local numbers and stores one real in the result. The point tests give 0 or 1, the rectangle
// tests one of three codes. Rectangle against triangle tries the corners first and turns to
// projections on separating axes only when no corner lies inside. Nothing is kept between calls,
// so they can come in any order once InitGeometryFunctions has bound the names.
enum : int { kApart = 0, kInside = 1, kOverlap = 2 };

struct Point {
  float x, y;
};

// Whether any of the four projections parts the two point sets along the
// axis; shapes that only touch count as parted.
template <int N, int M>
bool Separates(float ax, float ay, const Point (&a)[N], const Point (&b)[M]) {
  // The axis need not have unit length: a longer one stretches both ranges by the same factor, so
  // their order stays the same.
  auto range = [&](const auto& points, float& low, float& high) {
    // Starting from the first point instead of zero keeps the range right when all projections lie
    // on one side of zero.
    low = high = points[0].x * ax + points[0].y * ay;
    for (const Point& p : points) {
      const float d = p.x * ax + p.y * ay;
      low = std::min(low, d);
      high = std::max(high, d);
    }
  };
  float aLow, aHigh, bLow, bHigh;
  range(a, aLow, aHigh);
  range(b, bLow, bHigh);
  return aHigh <= bLow || bHigh <= aLow;
}

GAME_BUILTIN(F_Point_In_Rectangle) {
  PaddedArguments<6> a(argumentCount, arguments);
  // The corners are not sorted, so the smaller one has to come first: with x running from 10 to 0
  // no px passes both comparisons. Points on an edge count as inside.
  const float px = QJGetFloat(a, 0), py = QJGetFloat(a, 1);
  const bool inside =
      px >= QJGetFloat(a, 2) && py >= QJGetFloat(a, 3) && px <= QJGetFloat(a, 4) && py <= QJGetFloat(a, 5);
  SetRealResult(result, inside ? 1 : 0);
}

GAME_BUILTIN(F_Point_In_Triangle) {
  PaddedArguments<8> a(argumentCount, arguments);
  double v[8];
  for (int i = 0; i < 8; ++i) v[i] = QJGetReal(a, i);
  SetRealResult(result, Point_In_Triangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

GAME_BUILTIN(F_Point_In_Circle) {
  PaddedArguments<5> a(argumentCount, arguments);
  // A point on the rim counts as inside: (3, 4) against centre (0, 0) and radius 5 gives a
  // distance of 5 and so 1.
  const float dx = QJGetFloat(a, 0) - QJGetFloat(a, 2), dy = QJGetFloat(a, 1) - QJGetFloat(a, 3);
  SetRealResult(result, QJGetFloat(a, 4) >= std::sqrt(dx * dx + dy * dy) ? 1 : 0);
}

GAME_BUILTIN(F_Rectangle_In_Rectangle) {
  PaddedArguments<8> a(argumentCount, arguments);
  float v[8];
  for (int i = 0; i < 8; ++i) v[i] = QJGetFloat(a, i);
  // Sorting both pairs lets a script give any two opposite corners in either order.
  const float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]);
  const float st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
  const float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]);
  const float dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
  int code = kApart;
  // Containment is tested first because a contained rectangle passes the overlap test too.
  // Touching edges count as overlap here: 0 to 5 against 5 to 9 gives 2.
  if (dl <= sl && sr <= dr && dt <= st && sb <= db) {
    code = kInside;
  } else if (sl <= dr && sr >= dl && st <= db && sb >= dt) {
    code = kOverlap;
  }
  SetRealResult(result, code);
}

GAME_BUILTIN(F_Rectangle_In_Circle) {
  PaddedArguments<7> a(argumentCount, arguments);
  const float x1 = QJGetFloat(a, 0), y1 = QJGetFloat(a, 1), x2 = QJGetFloat(a, 2), y2 = QJGetFloat(a, 3);
  const float cx = QJGetFloat(a, 4), cy = QJGetFloat(a, 5), r = QJGetFloat(a, 6);
  const float r2 = r * r;
  auto squared = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
  // The corners are taken as given: a reversed rectangle's nearest point
  // is the corner the clamps land on.
  const float nx = std::min(x2, std::max(x1, cx)), ny = std::min(y2, std::max(y1, cy));
  // With x from 0 to 10, y from 0 to 10, centre (13, 5) and radius 3, the nearest point is (10, 5)
  // and its squared distance 9. That is not above 9, so a circle that only touches goes on as
  // overlapping.
  if (r2 < squared(nx, ny)) {
    SetRealResult(result, kApart);
    return;
  }
  // A disc is convex, so four corners within it put the whole rectangle within it.
  const bool all =
      squared(x1, y1) <= r2 && squared(x2, y1) <= r2 && squared(x2, y2) <= r2 && squared(x1, y2) <= r2;
  SetRealResult(result, all ? kInside : kOverlap);
}

GAME_BUILTIN(F_Rectangle_In_Triangle) {
  PaddedArguments<10> a(argumentCount, arguments);
  double v[10];
  for (int i = 0; i < 10; ++i) v[i] = QJGetReal(a, i);
  const double corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
  int inside = 0;
  for (const auto& c : corners) inside += Point_In_Triangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9]);
  // Four corners inside a convex triangle mean full containment; one to three mean the outline
  // crosses.
  if (inside > 0) {
    SetRealResult(result, inside == 4 ? kInside : kOverlap);
    return;
  }
  // Shapes can still overlap with no corner inside, for example when the triangle lies within the
  // rectangle, so separating axes decide.
  Point rectangle[4], triangle[3];
  for (int i = 0; i < 4; ++i) rectangle[i] = {float(corners[i][0]), float(corners[i][1])};
  for (int i = 0; i < 3; ++i) triangle[i] = {float(v[4 + 2 * i]), float(v[5 + 2 * i])};
  // The rectangle's sides give the x and y axes, the triangle's edges the other three. Two convex
  // shapes are apart exactly when one of these five parts them.
  bool parted = Separates(1, 0, rectangle, triangle) || Separates(0, 1, rectangle, triangle);
  for (int i = 0; i < 3 && !parted; ++i) {
    const Point& p = triangle[i];
    const Point& q = triangle[(i + 1) % 3];
    // The edge turned by a quarter gives its normal: edge (4, 2) becomes axis (-2, 4).
    parted = Separates(-(q.y - p.y), q.x - p.x, rectangle, triangle);
  }
  SetRealResult(result, parted ? kApart : kOverlap);
}

}  // namespace

// Each count equals the PaddedArguments size in its handler, so the two have to change together.
void InitGeometryFunctions() {
  Function_Add("point_in_rectangle", F_Point_In_Rectangle, 6, true);
  Function_Add("point_in_triangle", F_Point_In_Triangle, 8, true);
  Function_Add("point_in_circle", F_Point_In_Circle, 5, true);
  Function_Add("rectangle_in_rectangle", F_Rectangle_In_Rectangle, 8, true);
  Function_Add("rectangle_in_triangle", F_Rectangle_In_Triangle, 10, true);
  Function_Add("rectangle_in_circle", F_Rectangle_In_Circle, 7, true);
}
