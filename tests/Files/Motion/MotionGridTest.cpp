// Motion-planning grids: the table, cells and rectangles, blocking the
// cells of an instance, the search and its path, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "Files/Motion/MotionGrid.h"
#include "Files/Path/Path.h"
#include "tests/Files/Instance/InstanceTestSupport.h"
#include "tests/Files/Path/RecordingPrimitives.h"

namespace {

class MotionGridTest : public ::testing::Test {
 protected:
  // Empties the grid table, so the next test's first grid is number 0 again and a failed test
  // leaves no grid behind.
  void TearDown() override { FINALIZE_Motion_Grid(); }

  // Every cell reads 0 or -1.
  static void ExpectOnlyFreeOrBlocked(int grid, int across, int down) {
    // Run after a search, this catches distance marks left in the cells: a leftover mark would be
    // neither free nor blocked to the next search.
    for (int h = 0; h < across; ++h)
      for (int v = 0; v < down; ++v) {
        const int cell = Motion_Grid_GetCell(grid, h, v);
        EXPECT_TRUE(cell == 0 || cell == -1) << h << "," << v << ": " << cell;
      }
  }
  // The path's points as cells of a grid at (0, 0) with 10-pixel cells.
  static std::vector<std::pair<int, int>> Cells(const CPath& path) {
    // Division by the cell size makes any point stand for its cell, so the exact start (2, 3)
    // gives (0, 0) just as the centre (5, 5) would.
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < path.GetCount(); ++i)
      cells.emplace_back(int(path.GetPoint(i).x) / 10, int(path.GetPoint(i).y) / 10);
    return cells;
  }
};

TEST_F(MotionGridTest, CreateRefusesSizesThatMakeNoGrid) {
  struct Case {
    const char* name;
    // Each case breaks one condition, except the last two: negative counts whose product, 25, is
    // positive, so a test of the product alone would let them through, and 70000 x 70000 =
    // 4,900,000,000 cells, more than a 32-bit int can hold.
    int across, down, width, height;
  } cases[] = {{"no columns", 0, 5, 10, 10}, {"no rows", 5, 0, 10, 10},
               {"no width", 5, 5, 0, 10},    {"no height", 5, 5, 10, 0},
               {"negative", -5, -5, 10, 10}, {"overflowing", 70000, 70000, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Motion_Grid_Create(0, 0, c.across, c.down, c.width, c.height), -1);
  }
  int highest = 0, slots = 0;
  // Refused sizes must not use up a slot either: no entry is counted, and the highest index is -1
  // for an empty table.
  EXPECT_EQ(CountMpGridEntries(&highest, &slots), 0);
  EXPECT_EQ(highest, -1);
}

TEST_F(MotionGridTest, DestroyedSlotsAreReusedLowestFirst) {
  EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), 0);
  EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), 1);
  EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), 2);
  Motion_Grid_Destroy(1);
  // Slot 1 is freed before slot 0, so reusing the most recently freed slot and reusing the lowest
  // free one both give 0 here, while taking slots in order of release would give 1.
  Motion_Grid_Destroy(0);
  Motion_Grid_Destroy(7);  // ignored
  int highest = 0, slots = 0;
  // Only grid 2 is left, but the table keeps its three slots: the count covers live grids, the
  // slot total also the empty places.
  EXPECT_EQ(CountMpGridEntries(&highest, &slots), 1);
  EXPECT_EQ(highest, 2);
  EXPECT_EQ(slots, 3);
  EXPECT_EQ(Motion_Grid_Create(0, 0, 2, 2, 8, 8), 0);
  EXPECT_EQ(Motion_Grid_GetCell(1, 0, 0), -1);  // a missing grid reads blocked
}

TEST_F(MotionGridTest, CellsOutsideTheGridAreIgnored) {
  const int grid = Motion_Grid_Create(0, 0, 3, 2, 10, 10);
  Motion_Grid_AddCell(grid, 2, 1);
  // Column 3 is one past the last of a 3-wide grid. Were it stored by offset without a range
  // check, it could land on a neighbouring cell, which is why (2, 0) is read back below.
  Motion_Grid_AddCell(grid, 3, 0);
  Motion_Grid_AddCell(grid, -1, 0);
  EXPECT_EQ(Motion_Grid_GetCell(grid, 2, 1), -1);
  EXPECT_EQ(Motion_Grid_GetCell(grid, 2, 0), 0);
  // Reading outside gives -1, so a search treats the surroundings of the grid as walls.
  EXPECT_EQ(Motion_Grid_GetCell(grid, 3, 0), -1);
  Motion_Grid_ClearCell(grid, 2, 1);
  EXPECT_EQ(Motion_Grid_GetCell(grid, 2, 1), 0);
  Motion_Grid_AddCell(grid, 0, 0);
  Motion_Grid_ClearAll(grid);
  EXPECT_EQ(Motion_Grid_GetCell(grid, 0, 0), 0);
}

TEST_F(MotionGridTest, RectanglesCoverTheCellsTheyReach) {
  // A 4 x 3 grid of 10-pixel cells whose corner is (100, 50).
  struct Case {
    const char* name;
    // Pixels are turned into cells by subtracting the corner and dividing by 10. For x = 125 and
    // 111 this gives columns 2 and 1, for y = 79 and 65 rows 2 and 1, so the ends have to be
    // sorted first. At x = 91, -9 / 10 truncates to 0, while 85 gives -1, which is outside; 140
    // gives 4, one past the last column.
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> blocked;
  } cases[] = {
      {"inside one cell", 101, 51, 109, 59, {{0, 0}}},
      {"corners in any order", 125, 79, 111, 65, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      // Truncation toward zero: up to a cell left of the grid is column 0.
      {"less than a cell left", 91, 51, 99, 59, {{0, 0}}},
      {"a cell and more left", 85, 51, 89, 59, {}},
      {"right of the grid", 140, 50, 200, 60, {}},
      {"over the whole grid", -1000, -1000, 1000, 1000, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int grid = Motion_Grid_Create(100, 50, 4, 3, 10, 10);
    // Filled in here because the expected set is every one of the 12 cells; the coordinates reach
    // far past all four sides and must be clamped to the grid.
    if (std::string(c.name) == "over the whole grid")
      for (int h = 0; h < 4; ++h)
        for (int v = 0; v < 3; ++v) c.blocked.insert({h, v});
    Motion_Grid_AddRectangle(grid, c.x1, c.y1, c.x2, c.y2);
    for (int h = 0; h < 4; ++h)
      for (int v = 0; v < 3; ++v)
        EXPECT_EQ(Motion_Grid_GetCell(grid, h, v), c.blocked.count({h, v}) ? -1 : 0) << h << "," << v;
    // Clearing the same rectangle must reach exactly the cells that adding it did, or some would
    // stay blocked.
    Motion_Grid_ClearRectangle(grid, c.x1, c.y1, c.x2, c.y2);
    ExpectOnlyFreeOrBlocked(grid, 4, 3);
    for (int h = 0; h < 4; ++h)
      for (int v = 0; v < 3; ++v) EXPECT_EQ(Motion_Grid_GetCell(grid, h, v), 0);
    Motion_Grid_Destroy(grid);
  }
}

TEST_F(MotionGridTest, SearchesThatCannotStartLeaveThePathAlone) {
  const int grid = Motion_Grid_Create(0, 0, 5, 5, 10, 10);
  Motion_Grid_AddCell(grid, 2, 2);
  Motion_Grid_AddRectangle(grid, 40, 0, 49, 49);  // a wall along column 4
  struct Case {
    const char* name;
    // Pixel positions, not cells: with 10-pixel cells, 55 is column 5 and 75 is row 7, both
    // outside the 5 x 5 grid, and (25, 25) is the blocked cell (2, 2).
    int xs, ys, xg, yg;
  } cases[] = {{"start outside", 55, 5, 5, 5},   {"goal outside", 5, 5, 5, 75},
               {"start blocked", 25, 25, 5, 5},  {"goal blocked", 5, 5, 25, 25},
               {"goal walled off", 5, 5, 45, 5}, {"missing grid", 5, 5, 15, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath path;
    // A recognisable point in a path that is still closed. A successful search replaces the points
    // and opens the path, so both surviving shows that nothing was touched.
    path.AddPoint(1, 2, 3);
    const int which = std::string(c.name) == "missing grid" ? 9 : grid;
    EXPECT_FALSE(Motion_Grid_Path(which, &path, c.xs, c.ys, c.xg, c.yg, true));
    ASSERT_EQ(path.GetCount(), 1);
    EXPECT_EQ(path.GetPoint(0).x, 1.0f);
    EXPECT_TRUE(path.GetClosed());
    // One grid serves all the cases, so a failed search must clean up after itself too.
    ExpectOnlyFreeOrBlocked(grid, 5, 5);
  }
  EXPECT_FALSE(Motion_Grid_Path(grid, nullptr, 5, 5, 15, 5, true));
}

TEST_F(MotionGridTest, APathRunsFromTheStartThroughCellCentresToTheGoal) {
  const int grid = Motion_Grid_Create(0, 0, 4, 1, 10, 10);
  CPath path;
  // The start lies in cell 0 and the goal in cell 3. Only the cells between contribute their
  // centres, 15 and 25; the ends keep the exact coordinates given, not the centres 5 and 35.
  ASSERT_TRUE(Motion_Grid_Path(grid, &path, 2, 3, 37, 8, false));
  EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_FALSE(path.GetClosed());
  ASSERT_EQ(path.GetCount(), 4);
  const float expected[4][2] = {{2, 3}, {15, 5}, {25, 5}, {37, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(path.GetPoint(i).x, expected[i][0]) << i;
    EXPECT_EQ(path.GetPoint(i).y, expected[i][1]) << i;
    EXPECT_EQ(path.GetPoint(i).speed, 100.0f);
  }
  // The path still holds four points from the search above, so a count of 2 also shows that a new
  // search discards the old ones.
  ASSERT_TRUE(Motion_Grid_Path(grid, &path, 2, 3, 8, 1, false));  // one cell: the two exact points
  ASSERT_EQ(path.GetCount(), 2);
  EXPECT_EQ(path.GetPoint(0).x, 2.0f);
  EXPECT_EQ(path.GetPoint(1).y, 1.0f);
}

TEST_F(MotionGridTest, DiagonalStepsNeverCutABlockedCorner) {
  // A 6 x 6 grid with an L of blocked cells between the corners.
  const int grid = Motion_Grid_Create(0, 0, 6, 6, 10, 10);
  // The first element spells out std::pair so that the braced list has a type; the others convert
  // to it.
  for (const auto& cell : {std::pair{2, 2}, {3, 2}, {2, 3}, {4, 1}, {1, 4}})
    Motion_Grid_AddCell(grid, cell.first, cell.second);
  for (bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal);
    CPath path;
    ASSERT_TRUE(Motion_Grid_Path(grid, &path, 5, 5, 55, 55, diagonal));
    // Neighbouring entries are the steps of the path, so the loop below checks moves between cells
    // whatever route the search picked, without fixing one of several equally short ones.
    const std::vector<std::pair<int, int>> cells = Cells(path);
    int diagonals = 0;
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
      const int dh = cells[i + 1].first - cells[i].first, dv = cells[i + 1].second - cells[i].second;
      // A diagonal step changes both coordinates by one, which sums to 2; without diagonals the
      // sum may be 1 at most.
      EXPECT_LE(std::abs(dh) + std::abs(dv), diagonal ? 2 : 1) << i;
      EXPECT_EQ(Motion_Grid_GetCell(grid, cells[i + 1].first, cells[i + 1].second), 0);
      if (dh == 0 || dv == 0) continue;
      ++diagonals;
      // For a step from (h, v) to (h + dh, v + dv) these are the two cells it passes between. Both
      // must be free, or the path would clip a blocked corner.
      EXPECT_EQ(Motion_Grid_GetCell(grid, cells[i].first + dh, cells[i].second), 0) << i;
      EXPECT_EQ(Motion_Grid_GetCell(grid, cells[i].first, cells[i].second + dv), 0) << i;
    }
    if (!diagonal) {
      EXPECT_EQ(diagonals, 0);
    }
    // The second round searches the same grid, so marks left by the first would spoil it.
    ExpectOnlyFreeOrBlocked(grid, 6, 6);
  }
}

TEST_F(MotionGridTest, ADiagonalStepNeedsBothSidesFree) {
  struct Case {
    const char* name;
    bool blockEast, diagonal;
    // Start and goal are opposite corners of a 2 x 2 grid, so a direct diagonal gives just those
    // two points, and going round adds one cell between them.
    int points;  // 2: straight across the corner; 3: round it
  } cases[] = {{"open, diagonals", false, true, 2},
               {"open, no diagonals", false, false, 3},
               {"one side blocked", true, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int grid = Motion_Grid_Create(0, 0, 2, 2, 10, 10);
    if (c.blockEast) Motion_Grid_AddCell(grid, 1, 0);
    CPath path;
    ASSERT_TRUE(Motion_Grid_Path(grid, &path, 5, 5, 15, 15, c.diagonal));
    EXPECT_EQ(path.GetCount(), c.points);
    if (c.points == 3) {
      // The centre of (0, 1) is (5, 15), while that of (1, 0) is (15, 5), so x alone tells the two
      // ways apart. With nothing blocked both are equally short, and the one down the first column
      // is the one pinned here.
      EXPECT_EQ(path.GetPoint(1).x, 5.0f);  // through (0, 1)
    }
    Motion_Grid_Destroy(grid);
  }
}

TEST_F(MotionGridTest, DrawingShowsEveryCellColumnByColumn) {
  RecordingPrimitives recorder;
  const int grid = Motion_Grid_Create(10, 20, 2, 2, 8, 4);
  Motion_Grid_AddCell(grid, 0, 1);
  Motion_Grid_Draw(grid);
  ASSERT_EQ(recorder.rectangles.size(), 4u);
  // Corner (10, 20) plus 8 x 4 cells: cell (0, 1) spans 10 to 18 across and 24 to 28 down. It
  // comes second because rows run fastest, and as the only blocked cell it has the other colour.
  const RecordedRectangle expected[] = {{10, 20, 18, 24, 0x008000},
                                        {10, 24, 18, 28, 0x0000FF},
                                        {18, 20, 26, 24, 0x008000},
                                        {18, 24, 26, 28, 0x008000}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.rectangles[i].x1, expected[i].x1);
    EXPECT_EQ(recorder.rectangles[i].y1, expected[i].y1);
    EXPECT_EQ(recorder.rectangles[i].x2, expected[i].x2);
    EXPECT_EQ(recorder.rectangles[i].y2, expected[i].y2);
    EXPECT_EQ(recorder.rectangles[i].colour, expected[i].colour);
  }
}

// ---- instances ----

enum : int { kMaskBox = 0, kMaskRotated = 2 };

class MotionGridInstanceTest : public instance_test::InstanceTest {
 protected:
  void TearDown() override {
    // The grids go first, then the instances and sprites of the base fixture.
    FINALIZE_Motion_Grid();
    InstanceTest::TearDown();
  }
  // A 20 x 20 sprite centred on the instance at (50, 50), turned by angle.
  CInstance* Square(int kind, float angle, int spriteIndex) {
    sprite_test::SpriteShape sprite;
    // The box edges are inclusive pixels, 0 to 19 for 20 pixels. With the origin at 10 and the
    // instance at 50, they land on 40 to 59.
    sprite.bbox = {0, 0, 19, 19};
    sprite.xorigin = 10;
    sprite.yorigin = 10;
    sprite.collisionKind = kind;
    sprite_test::PutSprite(spriteIndex, sprite);
    // The id grows with the number of instances made, so two squares in one test do not share one.
    CInstance* instance = Make(instance_test::kOther, 50, 50, 100001 + int(m_made.size()));
    instance->i_spriteindex = spriteIndex;
    instance->i_imageangle = angle;
    // The sprite and angle were written straight to the fields, so the box has to be worked out
    // again before anything tests against it.
    instance->MarkBoxDirty();
    return instance;
  }
  // Cells of a 20 x 20 grid of 5-pixel cells that the instance blocks.
  static std::set<std::pair<int, int>> Blocked(CInstance* instance, bool precise) {
    const int grid = Motion_Grid_Create(0, 0, 20, 20, 5, 5);
    Motion_Grid_AddInstance(grid, instance, precise);
    std::set<std::pair<int, int>> blocked;
    for (int h = 0; h < 20; ++h)
      for (int v = 0; v < 20; ++v)
        if (Motion_Grid_GetCell(grid, h, v) == -1) blocked.insert({h, v});
    Motion_Grid_Destroy(grid);
    return blocked;
  }
};

TEST_F(MotionGridInstanceTest, ABoxMaskBlocksTheCellsOfItsBox) {
  CInstance* instance = Square(kMaskBox, 0, 30);
  // Box 40 .. 60 (right edge exclusive): columns and rows 8 to 11.
  std::set<std::pair<int, int>> expected;
  // The box covers pixels 40 to 59: 40 / 5 = 8 and 59 / 5 = 11. Counting the exclusive edge 60 as
  // covered would wrongly add column and row 12.
  for (int h = 8; h <= 11; ++h)
    for (int v = 8; v <= 11; ++v) expected.insert({h, v});
  EXPECT_EQ(Blocked(instance, false), expected);
  EXPECT_EQ(Blocked(instance, true), expected);
}

TEST_F(MotionGridInstanceTest, ATurnedMaskBlocksOnlyTheCellsItTouches) {
  // A diamond: |dx| + |dy| <= 10 * sqrt(2) around (50, 50).
  CInstance* instance = Square(kMaskRotated, 45, 31);
  const float reach = 10.0f * std::sqrt(2.0f);
  // Clamping 50 to the pixels of the cell, h * 5 to h * 5 + 4, gives the cell's nearest point to
  // the centre, and the diamond touches the cell if that point is within reach. For (7, 7) it is
  // (39, 39), at 11 + 11 = 22 against about 14.1. The extra 0.5 allows for rounding at the edge.
  const auto touches = [&](int h, int v) {
    const float nearX = std::fmax(float(h * 5), std::fmin(50.0f, float(h * 5 + 4)));
    const float nearY = std::fmax(float(v * 5), std::fmin(50.0f, float(v * 5 + 4)));
    return std::fabs(nearX - 50.0f) + std::fabs(nearY - 50.0f) <= reach + 0.5f;
  };
  // A rotated-rectangle mask is tested cell by cell even without precise.
  for (bool precise : {false, true}) {
    SCOPED_TRACE(precise);
    const std::set<std::pair<int, int>> blocked = Blocked(instance, precise);
    EXPECT_TRUE(blocked.count({10, 10}));
    EXPECT_FALSE(blocked.count({7, 7}));  // inside the box, outside the diamond
    // Checked one way only: no blocked cell may lie outside the diamond, but a cell that is barely
    // touched may stay free. The centre cell (10, 10) above rules out an empty result.
    for (const auto& cell : blocked)
      EXPECT_TRUE(touches(cell.first, cell.second)) << cell.first << "," << cell.second;
  }
}

}  // namespace
