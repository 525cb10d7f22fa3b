// Path geometry: internal points of straight and smooth paths, positions
// along them, point editing, transforms and drawing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Path/Path.h"
#include "tests/Files/Path/RecordingPrimitives.h"

namespace {

// Exercises the path class on its own, without the path table. Paths are built point by point from
// short lists, then given a kind, a precision or a transform, and judged by their internal points,
// their length and the position at a fraction of that length. Positions and drawing both depend on
// the internal points, so several tests edit a path and then check that the derived length or
// position followed. Drawing is observed through a recorder that collects the vertex strips, and
// its last test compares them with the positions themselves.
CPath Straight(std::initializer_list<PathPoint> points, bool closed) {
  CPath path;
  path.SetClosed(closed);
  for (const PathPoint& point : points) path.AddPoint(point.x, point.y, point.speed);
  return path;
}

// Allows for rounding in computed coordinates; the last drawing test needs exact equality and
// compares bits instead.
void ExpectPoint(const PathPoint& point, float x, float y, float speed) {
  EXPECT_NEAR(point.x, x, 1e-4f);
  EXPECT_NEAR(point.y, y, 1e-4f);
  EXPECT_NEAR(point.speed, speed, 1e-4f);
}

// Distance from a point to the internal polyline.
float DistanceToPolyline(const CPath& path, float x, float y) {
  // Stays at this huge value if the path has fewer than two internal points, as there is no
  // segment to measure.
  float best = 1e30f;
  const auto& points = path.InternalPoints();
  // Written as i + 1 < size because size() - 1 would wrap round for an empty list.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const float ax = points[i].x, ay = points[i].y, bx = points[i + 1].x, by = points[i + 1].y;
    const float lengthSquared = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    // The fraction along the segment at which the point projects onto it; a segment of length 0
    // would divide by zero, so it uses its start.
    float f = lengthSquared == 0.0f ? 0.0f : ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / lengthSquared;
    // Clamping keeps the nearest point on the segment. From (0, 0) to (10, 0), the point (15, 0)
    // gives 1.5, becomes 1 and measures 5 to the end instead of 0 to the endless line.
    f = std::fmin(1.0f, std::fmax(0.0f, f));
    best = std::fmin(best, std::hypot(ax + f * (bx - ax) - x, ay + f * (by - ay) - y));
  }
  return best;
}

TEST(PathTest, ANewPathIsClosedStraightWithPrecisionFourAndNoLength) {
  CPath path;
  EXPECT_TRUE(path.GetClosed());
  EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_EQ(path.GetPrecision(), 4);
  EXPECT_EQ(path.GetCount(), 0);
  EXPECT_EQ(path.GetPathLength(), 0.0f);
}

TEST(PathTest, PositionsOfPathsWithoutLength) {
  CPath empty;
  CPath one = Straight({{7, 8, 50}}, false);
  // With no length to divide, the fraction has no effect, even outside 0 to 1: an empty path
  // answers the origin at speed 100, a single point answers itself.
  for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(t);
    ExpectPoint(empty.GetPosition(t), 0, 0, 100);
    ExpectPoint(one.GetPosition(t), 7, 8, 50);
  }
}

TEST(PathTest, AClosedStraightPathReturnsToItsFirstPoint) {
  CPath path = Straight({{0, 0, 100}, {3, 0, 100}, {3, 4, 100}}, true);
  const auto& internal = path.InternalPoints();
  ASSERT_EQ(internal.size(), 4u);
  EXPECT_EQ(internal[3].x, internal[0].x);
  EXPECT_EQ(internal[3].y, internal[0].y);
  EXPECT_FLOAT_EQ(path.GetPathLength(), 12.0f);  // 3 + 4 + the closing 5
  // Opening the path rebuilds its internal points at once, dropping the return to the start and
  // its 5 units.
  path.SetClosed(false);
  EXPECT_EQ(path.InternalPoints().size(), 3u);
  EXPECT_FLOAT_EQ(path.GetPathLength(), 7.0f);
}

TEST(PathTest, PositionsInterpolateAlongTheLength) {
  // 10 right at speed 100 -> 50, then 10 down to speed 50 -> 0, then a
  // repeated point (a segment of length 0).
  CPath path = Straight({{0, 0, 100}, {10, 0, 50}, {10, 10, 0}, {10, 10, 30}}, false);
  // The total length is 20, so 0.25 is 5 units in, halfway along the first segment, where the
  // speed is midway between 100 and 50. At 0.75 the position is 15 units in, halfway down the
  // second. Fractions outside 0 to 1 are clamped, and 1 gives the very last point, so its speed is
  // 30 and not the 0 of the point it repeats.
  struct Case {
    float t, x, y, speed;
  } cases[] = {{0.0f, 0, 0, 100},  {0.25f, 5, 0, 75},  {0.5f, 10, 0, 50}, {0.75f, 10, 5, 25},
               {1.0f, 10, 10, 30}, {-3.0f, 0, 0, 100}, {7.0f, 10, 10, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectPoint(path.GetPosition(c.t), c.x, c.y, c.speed);
  }
}

TEST(PathTest, ASmoothOpenPathPassesItsEndsButNotItsMiddlePoint) {
  CPath path = Straight({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false);
  path.SetKind(PATH_KIND_SMOOTH);
  ExpectPoint(path.GetPosition(0.0f), 0, 0, 100);
  ExpectPoint(path.GetPosition(1.0f), 100, 100, 100);
  EXPECT_LT(DistanceToPolyline(path, 0, 0), 1e-3f);
  EXPECT_LT(DistanceToPolyline(path, 100, 100), 1e-3f);
  // The corner only pulls the curve towards it; the curve stays more than 10 units away.
  EXPECT_GT(DistanceToPolyline(path, 100, 0), 10.0f);
  // Shorter than the straight way round the corner.
  EXPECT_LT(path.GetPathLength(), 200.0f);
  // The straight line between the ends measures about 141.4, and no curve joining them can be
  // shorter.
  EXPECT_GT(path.GetPathLength(), 141.0f);
}

TEST(PathTest, SmoothPathsOfFewPoints) {
  CPath one = Straight({{4, 5, 100}}, false);
  one.SetKind(PATH_KIND_SMOOTH);
  EXPECT_EQ(one.InternalPoints().size(), 2u);  // the point twice
  CPath two = Straight({{0, 0, 100}, {30, 40, 100}}, false);
  two.SetKind(PATH_KIND_SMOOTH);
  EXPECT_FLOAT_EQ(two.GetPathLength(), 50.0f);  // the straight segment
}

TEST(PathTest, AClosedSmoothPathOfPrecisionZeroHasNoInternalPoints) {
  CPath path = Straight({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, true);
  path.SetKind(PATH_KIND_SMOOTH);
  // Without subdivision a closed curve gets no points at all: unlike an open one, it has no fixed
  // ends to add.
  path.SetPrecision(0);
  EXPECT_TRUE(path.InternalPoints().empty());
  EXPECT_EQ(path.GetPathLength(), 0.0f);
  ExpectPoint(path.GetPosition(0.5f), 0, 0, 100);
  path.SetPrecision(1);  // one midpoint per piece, then the first again
  EXPECT_EQ(path.InternalPoints().size(), 4u);
}

TEST(PathTest, PointEditingIgnoresIndicesOutsideThePoints) {
  // The points go from 1, 2 to 1, 2, 3 after the append and to 0, 1, 2, 3 after the insert in
  // front. Deleting index 1 then leaves 0, 2, 3.
  CPath path = Straight({{1, 1, 100}, {2, 2, 100}}, false);
  path.InsertPoint(2, 3, 3, 100);   // at count: appended
  path.InsertPoint(4, 9, 9, 100);   // at count + 1: nothing
  path.InsertPoint(-1, 9, 9, 100);  // nothing
  path.InsertPoint(0, 0, 0, 100);   // in front
  ASSERT_EQ(path.GetCount(), 4);
  ExpectPoint(path.GetPoint(0), 0, 0, 100);
  ExpectPoint(path.GetPoint(3), 3, 3, 100);
  path.ChangePoint(4, 9, 9, 9);
  path.DeletePoint(-1);
  path.DeletePoint(1);
  ASSERT_EQ(path.GetCount(), 3);
  ExpectPoint(path.GetPoint(1), 2, 2, 100);
  for (int bad : {-1, 3, 1000}) {
    SCOPED_TRACE(bad);
    // An index outside the points answers the origin with speed 1, not the 100 that an empty path
    // gives for a position.
    ExpectPoint(path.GetPoint(bad), 0, 0, 1);
  }
}

TEST(PathTest, KindAndPrecisionStayInRange) {
  CPath path;
  // Only the two known kinds are accepted; 7 leaves the path straight.
  path.SetKind(7);
  EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
  path.SetKind(PATH_KIND_SMOOTH);
  EXPECT_EQ(path.GetKind(), PATH_KIND_SMOOTH);
  // Pairs of the precision asked for and the one kept: script-side setting clamps to 0 through 8,
  // unlike precisions loaded from a file.
  const int cases[][2] = {{-5, 0}, {0, 0}, {5, 5}, {8, 8}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    path.SetPrecision(c[0]);
    EXPECT_EQ(path.GetPrecision(), c[1]);
  }
}

TEST(PathTest, TransformsWorkAboutTheCentreOfThePoints) {
  // The centre is that of the bounding box, (5, 10), not the mean of the three points. Scaling by
  // 2 and 0.5 thus takes the first point to 5 - 5 * 2 = -5 and 10 - 10 * 0.5 = 5.
  const auto make = [] { return Straight({{0, 0, 100}, {10, 0, 50}, {10, 20, 100}}, false); };
  struct Case {
    const char* name;
    void (*apply)(CPath&);
    PathPoint first, last;
  } cases[] = {
      {"reverse", [](CPath& p) { p.Reverse(); }, {10, 20, 100}, {0, 0, 100}},
      {"shift", [](CPath& p) { p.Shift(5, -5); }, {5, -5, 100}, {15, 15, 100}},
      {"mirror", [](CPath& p) { p.Mirror(); }, {10, 0, 100}, {0, 20, 100}},
      {"flip", [](CPath& p) { p.Flip(); }, {0, 20, 100}, {10, 0, 100}},
      {"scale", [](CPath& p) { p.Scale(2, 0.5f); }, {-5, 5, 100}, {15, 15, 100}},
      // Counter-clockwise on screen: the first point, up and left of the
      // centre (5, 10), ends up down and left of it.
      {"rotate", [](CPath& p) { p.Rotate(90); }, {-5, 15, 100}, {15, 5, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new path for each case, since the transforms change it in place.
    CPath path = make();
    c.apply(path);
    ExpectPoint(path.GetPoint(0), c.first.x, c.first.y, c.first.speed);
    ExpectPoint(path.GetPoint(2), c.last.x, c.last.y, c.last.speed);
    EXPECT_NEAR(path.GetPosition(1.0f).x, c.last.x, 1e-4f);  // internal points follow
  }
}

TEST(PathTest, AppendCopiesPointsEvenOfItself) {
  CPath path = Straight({{0, 0, 100}, {10, 0, 100}}, false);
  path.Append(nullptr);
  CPath empty;
  path.Append(&empty);
  EXPECT_EQ(path.GetCount(), 2);
  // Appending a path to itself must take the count before adding, or the source would grow along
  // with the copy and never end.
  path.Append(&path);
  ASSERT_EQ(path.GetCount(), 4);
  ExpectPoint(path.GetPoint(3), 10, 0, 100);
  // 10 out, 10 back from the old end to the copied start, and 10 out again.
  EXPECT_FLOAT_EQ(path.GetPathLength(), 30.0f);
}

TEST(PathTest, AssignCopiesShapeAndSettings) {
  CPath source = Straight({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false);
  source.SetKind(PATH_KIND_SMOOTH);
  source.SetPrecision(2);
  // A new path is closed, straight and of precision 4, so each of the source's settings differs
  // from what the copy starts with.
  CPath copy;
  copy.Assign(source);
  EXPECT_EQ(copy.GetKind(), PATH_KIND_SMOOTH);
  EXPECT_FALSE(copy.GetClosed());
  EXPECT_EQ(copy.GetPrecision(), 2);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_FLOAT_EQ(copy.GetPathLength(), source.GetPathLength());
  copy.Clear();
  EXPECT_EQ(copy.GetKind(), PATH_KIND_SMOOTH);  // clearing keeps the settings
  EXPECT_EQ(copy.GetPathLength(), 0.0f);
}

TEST(PathTest, DrawingIsALineStripOfOneVertexPerFourPixels) {
  RecordingPrimitives recorder;
  CPath tiny = Straight({{0, 0, 100}, {1.9f, 0, 100}}, false);
  // A length of 1.9 is too short to give even one vertex, so no strip is begun.
  tiny.Draw(0, 0, false);
  EXPECT_TRUE(recorder.strips.empty());

  CPath open = Straight({{10, 10, 100}, {50, 10, 100}}, false);
  open.Draw(100, 200, false);  // relative: the start lands at (100, 200)
  open.Draw(0, 0, true);
  ASSERT_EQ(recorder.strips.size(), 2u);
  ASSERT_EQ(recorder.strips[0].size(), 20u);  // 10 vertices at k / 10
  EXPECT_FLOAT_EQ(recorder.strips[0][0], 100.0f);
  EXPECT_FLOAT_EQ(recorder.strips[0][1], 200.0f);
  // Coordinates are stored as x, y pairs, so index 18 is the x of the tenth vertex: 9 / 10 of 40
  // is 36, added to the start at 100. The strip stops short of the path's end at 140.
  EXPECT_FLOAT_EQ(recorder.strips[0][18], 136.0f);
  EXPECT_FLOAT_EQ(recorder.strips[1][0], 10.0f);

  CPath closed = Straight({{0, 0, 100}, {20, 0, 100}}, true);  // length 40
  closed.Draw(0, 0, true);
  ASSERT_EQ(recorder.strips.size(), 3u);
  // The same length of 40 gives one vertex more when the path is closed, and the fractions are
  // then spread over 11.
  ASSERT_EQ(recorder.strips[2].size(), 22u);  // 11 vertices, k / 11
}

TEST(PathTest, EachDrawnVertexIsThePositionAtItsFractionOfTheLength) {
  // Smooth paths with close and far points, repeated points (segments of no
  // length), a path long enough to reach the vertex limit and one whose
  // length overflows to infinity.
  CPath smooth = Straight({{0, 0, 100}, {300, 40, 50}, {310, 45, 100}, {-200, 500, 200}}, false);
  smooth.SetKind(PATH_KIND_SMOOTH);
  smooth.SetPrecision(8);
  CPath smoothClosed = smooth;
  smoothClosed.SetClosed(true);
  struct Case {
    const char* name;
    CPath path;
  };
  // In the last case the two segments of 3e38 add up to more than a float can hold, about 3.4e38,
  // so the length becomes infinite.
  const Case cases[] = {
      {"straight open", Straight({{10, 10, 100}, {50, 10, 100}, {50, 90, 20}}, false)},
      {"straight closed", Straight({{0, 0, 100}, {120, 0, 100}, {120, 70, 100}}, true)},
      {"repeated points",
       Straight({{5, 5, 100}, {5, 5, 100}, {45, 5, 100}, {45, 5, 10}, {45, 85, 100}}, true)},
      {"smooth open", smooth},
      {"smooth closed", smoothClosed},
      {"at the vertex limit", Straight({{0, 0, 100}, {3e6f, 0, 100}, {3e6f, 3e6f, 100}}, false)},
      {"infinite length", Straight({{-3e38f, 0, 100}, {0, 0, 100}, {3e38f, 0, 100}}, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case, so the strip count starts from zero.
    RecordingPrimitives recorder;
    c.path.Draw(7, -3, false);
    ASSERT_EQ(recorder.strips.size(), 1u);
    const std::vector<float>& strip = recorder.strips[0];
    const int vertices = int(strip.size() / 2);
    ASSERT_GT(vertices, 1);
    const PathPoint start = c.path.GetPosition(0.0f);
    // Mismatches are counted and reported once, as a path at the vertex limit could otherwise
    // print a failure for each vertex.
    int differing = 0;
    for (int k = 0; k < vertices; ++k) {
      // The divisor is the number of vertices, not one less, so the fraction never reaches 1.
      const PathPoint at = c.path.GetPosition(float(k) / float(vertices));
      // Keep this order of operations: float addition is not associative, and regrouping the terms
      // could change the last bit and break the exact comparison.
      const float x = 7 - start.x + at.x, y = -3 - start.y + at.y;
      // Compared as bits: the infinite path samples to non-numbers.
      if (std::bit_cast<uint32_t>(strip[size_t(k) * 2]) != std::bit_cast<uint32_t>(x) ||
          std::bit_cast<uint32_t>(strip[size_t(k) * 2 + 1]) != std::bit_cast<uint32_t>(y))
        ++differing;
    }
    EXPECT_EQ(differing, 0) << "of " << vertices << " vertices";
  }
}

}  // namespace
