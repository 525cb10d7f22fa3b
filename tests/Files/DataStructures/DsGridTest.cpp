// The grid store: sizing, the rectangle and disk cell sets, operations of a
// grid region onto a grid (itself included), row sorting, shuffling under a
// seed, the collector proxy and the text record.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsGrid.h"
#include "tests/Files/DataStructures/DsGridTestSupport.h"
#include "tests/common/RecordingConsole.h"

namespace {

using GridTest = DsTest;
using Cells = std::set<std::pair<int, int>>;

// Counting from 1 gives each cell its own non-zero number, so a moved cell can be traced and a
// dropped one is not mistaken for a fresh 0.
std::vector<double> Sequence(int count) {
  std::vector<double> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(i + 1);
  return numbers;
}

// The cells an operation changed from 0.
Cells Touched(const CDS_Grid& grid) {
  // This relies on a new grid holding zeros, so callers start from a fresh grid. An operation that
  // writes 0 leaves no trace here.
  Cells touched;
  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) {
      if (grid.Cell(x, y).val != 0) touched.insert({x, y});
    }
  }
  return touched;
}

TEST_F(GridTest, ResizeKeepsTheOverlapAndZeroesTheRest) {
  CDS_Grid grid(3, 3);
  FillGrid(grid, Sequence(9));
  const QJRValue text = Str("dropped");  // a counted value in the dropped column
  grid.Set(2, 1, &text);
  ASSERT_TRUE(grid.Resize(2, 4));
  EXPECT_EQ(grid.Width(), 2);
  EXPECT_EQ(grid.Height(), 4);
  // The rows were 1 2 3 / 4 5 6 / 7 8 9 before the text went in. The left two columns keep their
  // places although the row length changed, and the new fourth row is 0 0.
  EXPECT_EQ(CellNumbers(grid), (std::vector<double>{1, 2, 4, 5, 7, 8, 0, 0}));

  ASSERT_TRUE(grid.Resize(0, 4));
  EXPECT_FALSE(grid.HasCells());
  EXPECT_EQ(grid.Width(), 0);
  // 65536 * 65537 is 2^32 + 65536, which would wrap to a plausible 65536 cells. The refusal must
  // come before any change, so the size stays 0 x 4.
  EXPECT_FALSE(grid.Resize(65536, 65537)) << "more cells than 32 bits count";
  EXPECT_EQ(grid.Width(), 0);
  EXPECT_EQ(grid.Height(), 4);
}

TEST_F(GridTest, SizesWhoseCellCountOverflowsAreRefused) {
  EXPECT_TRUE(CDS_Grid::SizeAllowed(0, 5));
  // 46340 squared is 2147395600, just under the int limit of 2147483647. 46341 squared would
  // already exceed it.
  EXPECT_TRUE(CDS_Grid::SizeAllowed(46340, 46340));
  EXPECT_FALSE(CDS_Grid::SizeAllowed(65536, 65536)) << "wraps to 0 in 32 bits";
  EXPECT_FALSE(CDS_Grid::SizeAllowed(-1, 5));
  // The product 4294967294 still fits an unsigned 32-bit count but not a signed one.
  EXPECT_FALSE(CDS_Grid::SizeAllowed(INT32_MAX, 2));
}

TEST_F(GridTest, RectanglesAreNormalisedAndClipped) {
  struct Case {
    int x1, y1, x2, y2;
    Cells cells;
  };
  // Rows 1 to 3 across all four columns: what remains of the corners (-3, 1) and (5, 5) on a 4 x 4
  // grid.
  Cells lowerThree;
  for (int x = 0; x < 4; ++x) {
    for (int y = 1; y < 4; ++y) lowerThree.insert({x, y});
  }
  // Both corners are inclusive, so (2, 1) to (2, 1) is one cell. The last case spans the whole int
  // range, where x2 - x1 + 1 would overflow, so clipping has to come before such arithmetic.
  const Case cases[] = {
      {5, 5, -3, 1, lowerThree}, {-3, 1, 5, 5, lowerThree},
      {2, 1, 2, 1, {{2, 1}}},    {-5, -5, -1, -1, {}},
      {4, 0, 9, 3, {}},          {INT32_MIN, 3, INT32_MAX, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
  };
  const QJRValue one(1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) + "," +
                 std::to_string(c.y2));
    CDS_Grid grid(4, 4);
    grid.Region_Operation(DS_GRID_SET, c.x1, c.y1, c.x2, c.y2, &one);
    EXPECT_EQ(Touched(grid), c.cells);
  }
}

TEST_F(GridTest, DisksCoverTheCellsWithinTheRadius) {
  struct Case {
    double cx, cy, r;
    Cells cells;
  };
  // Around (1.5, 1.5) the nearest cells are about 0.707 away and the next about 1.58, so radius
  // 0.5 finds none and 1.0 finds four. A cell at exactly the radius counts, even from a centre off
  // the grid. In the last case the rows near 1e10 do not fit an int, so the bounds must be clipped
  // before conversion.
  const Case cases[] = {
      {1.5, 1.5, 0.5, {}},
      {1.5, 1.5, 1.0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
      {0, 0, 1, {{0, 0}, {0, 1}, {1, 0}}},
      {-1, 0, 1, {{0, 0}}},
      {10, 10, 1, {}},
      {1, 1, std::nan(""), {}},
      {2, 1e10, 1e9, {}},
  };
  const QJRValue one(1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy) + " r " + std::to_string(c.r));
    CDS_Grid grid(4, 4);
    grid.Disk_Operation(DS_GRID_SET, c.cx, c.cy, c.r, &one);
    EXPECT_EQ(Touched(grid), c.cells);
  }
  CDS_Grid grid(4, 4);
  // 1e300 squared overflows a double to infinity, and the disk must still take in all 16 cells.
  grid.Disk_Operation(DS_GRID_ADD, 1, 1, 1e300, &one);
  EXPECT_EQ(Touched(grid).size(), 16u) << "a huge radius covers the grid";
}

// What a grid-region operation must give: every source cell of the clipped
// rectangle, read before anything changed, lands at its offset from the
// rectangle's corner plus (xpos, ypos) when that lies inside the destination.
std::vector<double> ModelGridAdd(const std::vector<double>& destination, int width, int height,
                                 const std::vector<double>& source, int sourceWidth, int sourceHeight, int x1,
                                 int y1, int x2, int y2, int xpos, int ypos) {
  // Sums go into a copy while the source is only read, so the same vector may be passed as both
  // source and destination.
  std::vector<double> result = destination;
  // The corner is clipped before offsets are measured from it: with x1 = -3, source column 0 lands
  // at xpos, not at xpos + 3.
  const int fromX = std::max(std::min(x1, x2), 0);
  const int fromY = std::max(std::min(y1, y2), 0);
  for (int sx = fromX; sx <= std::min(std::max(x1, x2), sourceWidth - 1); ++sx) {
    for (int sy = fromY; sy <= std::min(std::max(y1, y2), sourceHeight - 1); ++sy) {
      // 64 bits keep a placement near the int limits from overflowing.
      const int64_t tx = int64_t(sx) - fromX + xpos;
      const int64_t ty = int64_t(sy) - fromY + ypos;
      // Without this test a cell past the right edge would land in the next row: at width 4, tx =
      // 4 and ty = 0 give index 4, which is cell (0, 1).
      if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
      result[size_t(tx + ty * width)] += source[size_t(sx + sy * sourceWidth)];
    }
  }
  return result;
}

TEST_F(GridTest, AddingARegionOntoItsOwnGridReadsOldValues) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, xpos, ypos;
  };
  // The shifts run both ways along each axis, so updating in place in one fixed order cannot pass
  // them all.
  const Case cases[] = {
      {"one column right", 0, 0, 2, 3, 1, 0}, {"one column left", 1, 0, 3, 3, 0, 0},
      {"one row down", 0, 0, 3, 2, 0, 1},     {"one row up", 0, 1, 3, 3, 0, 0},
      {"diagonal", 0, 0, 2, 2, 1, 1},         {"onto itself", 0, 0, 3, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_Grid grid(4, 4);
    const std::vector<double> start = Sequence(16);
    FillGrid(grid, start);
    // For one column right, the first row 1 2 3 4 must become 1 3 5 7. Reading cells already
    // updated from left to right would give 1 3 6 10.
    grid.Grid_Operation(DS_GRID_ADD, &grid, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
    EXPECT_EQ(CellNumbers(grid),
              ModelGridAdd(start, 4, 4, start, 4, 4, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos));
  }
}

TEST_F(GridTest, PlacementsOffTheGridDropSourceCells) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, xpos, ypos;
    std::vector<double> expected;  // the 3 x 2 destination
  };
  // Source 4 x 2: 1 2 3 4 / 5 6 7 8.
  const Case cases[] = {
      {"xpos -2 drops two columns", 0, 0, 3, 1, -2, 0, {3, 4, 0, 7, 8, 0}},
      {"overhang on the right is cut", 0, 0, 3, 1, 1, 0, {0, 1, 2, 0, 5, 6}},
      {"ypos -1 drops a row", 0, 0, 3, 1, 0, -1, {5, 6, 7, 0, 0, 0}},
      {"corners swapped", 3, 1, 0, 0, 0, 0, {1, 2, 3, 5, 6, 7}},
      {"rectangle outside the source", 4, 0, 9, 1, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"placed past the grid", 0, 0, 3, 1, 3, 0, {0, 0, 0, 0, 0, 0}},
      {"placement at the int limits", 0, 0, 3, 1, INT32_MIN, INT32_MAX, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_Grid source(4, 2);
    FillGrid(source, Sequence(8));
    // The destination starts at zero, so adding shows the source numbers themselves.
    CDS_Grid grid(3, 2);
    grid.Grid_Operation(DS_GRID_ADD, &source, c.x1, c.y1, c.x2, c.y2, c.xpos, c.ypos);
    EXPECT_EQ(CellNumbers(grid), c.expected);
  }
}

TEST_F(GridTest, SortMovesWholeRowsByOneColumn) {
  CDS_Grid single(1, 4);
  FillGrid(single, {3, 9, 1, 5});
  // A direction of -1 sorts descending, and 1 below sorts ascending.
  single.Sort(0, -1);
  EXPECT_EQ(CellNumbers(single), (std::vector<double>{9, 5, 3, 1}));

  CDS_Grid rows(2, 3);
  // The second column labels each row, which shows that the whole row travels with its key.
  FillGrid(rows, {30, 1, 10, 2, 20, 3});
  rows.Sort(0, 1);
  EXPECT_EQ(CellNumbers(rows), (std::vector<double>{10, 2, 20, 3, 30, 1}));
  // Columns outside 0 and 1 must leave the rows alone. The direction is reversed here, so a sort
  // by either real column would change the order and be noticed.
  for (int column : {-1, 2, INT32_MAX}) {
    SCOPED_TRACE(column);
    rows.Sort(column, -1);
    EXPECT_EQ(CellNumbers(rows), (std::vector<double>{10, 2, 20, 3, 30, 1}));
  }

  // Undefined meets numbers: no strict order, but the rows stay a permutation.
  CDS_Grid mixed(1, 40);
  // Every third row from 0 to 39 is undefined, which makes 14. The final count shows none was lost
  // or duplicated.
  for (int y = 0; y < 40; ++y) {
    QJRValue value = y % 3 == 0 ? QJRValue() : QJRValue(double(y % 7));
    mixed.Set(0, y, &value);
  }
  mixed.Sort(0, 1);
  int undefinedCount = 0;
  for (int y = 0; y < 40; ++y) undefinedCount += mixed.Cell(0, y).Kind() == VALUE_UNDEFINED;
  EXPECT_EQ(undefinedCount, 14);
}

TEST_F(GridTest, ShuffleDrawsFourNumbersPerAttempt) {
  // 1 x 1: eight attempts, each drawing x1, x2, y1, y2, none changing anything.
  InitRandom(7);
  CDS_Grid one(1, 1);
  FillGrid(one, {42});
  one.Shuffle();
  // Eight attempts of four draws use 32 numbers, so this must equal the 33rd draw after reseeding.
  // The number of draws matters because later results under the same seed depend on it.
  const uint32_t next = QJRandom();
  InitRandom(7);
  for (int i = 0; i < 32; ++i) QJRandom();
  EXPECT_EQ(next, QJRandom());
  EXPECT_EQ(CellNumbers(one), std::vector<double>{42});

  // 4 x 3 against exchanges made on a plain array with the same draws.
  InitRandom(1234);
  CDS_Grid grid(4, 3);
  FillGrid(grid, Sequence(12));
  grid.Shuffle();
  InitRandom(1234);
  std::vector<double> model = Sequence(12);
  // Twelve cells times eight attempts. Each draw has its own statement because the order x1, x2,
  // y1, y2 decides which number goes where, and C++ leaves the evaluation order of call arguments
  // open.
  for (int attempt = 0; attempt < 12 * 8; ++attempt) {
    const uint32_t x1 = QJRandom(4);
    const uint32_t x2 = QJRandom(4);
    const uint32_t y1 = QJRandom(3);
    const uint32_t y2 = QJRandom(3);
    std::swap(model[x1 + y1 * 4], model[x2 + y2 * 4]);
  }
  EXPECT_EQ(CellNumbers(grid), model);
  // Makes sure the exchanges really changed the order, since a shuffle that did nothing could
  // otherwise match a model that did nothing.
  EXPECT_NE(model, Sequence(12));

  CDS_Grid empty(0, 3);
  InitRandom(7);
  empty.Shuffle();
  InitRandom(7);
  const uint32_t first = QJRandom();
  InitRandom(7);
  EXPECT_EQ(QJRandom(), first) << "a grid without cells draws nothing";
}

TEST_F(GridTest, CellOperationsOutsideTheGridOnlyReport) {
  RecordingConsole console;
  tagIConsole* saved = rel_csol;
  rel_csol = &console;
  CDS_Grid grid(10, 10);
  const QJRValue two(2.0);
  // The 3 is the grid number that appears in the message. Column 10 is one past the last, and row
  // -1 is one before the first.
  grid.Cell_Operation(3, DS_GRID_SET, 10, 0, &two);
  grid.Cell_Operation(3, DS_GRID_SET, 0, -1, &two);
  grid.Cell_Operation(3, DS_GRID_ADD, 4, 5, &two);
  grid.Cell_Operation(3, DS_GRID_MULTIPLY, 4, 5, &two);
  // The recorder is a local, so the global pointer is put back before the checks.
  rel_csol = saved;
  EXPECT_EQ(console.text,
            "Grid 3, index out of bounds writing [10,0] - size is [10,10]\n"
            "Grid 3, index out of bounds writing [0,-1] - size is [10,10]\n");
  // 0 + 2 = 2, then 2 * 2 = 4.
  EXPECT_EQ(grid.Cell(4, 5).val, 4);
  // Only (4, 5) may have changed. A write to [10,0] without the bounds check would reach slot 10,
  // which is cell (0, 1).
  EXPECT_EQ(Touched(grid).size(), 1u);
}

TEST_F(GridTest, ClearAndAssignCopyEveryCell) {
  CDS_Grid grid(3, 2);
  const QJRValue text = Str("x");
  grid.Clear(&text);
  EXPECT_EQ(GridText(grid), "x|x|x/x|x|x");

  // Starts at another size, so the assignment has to take over the dimensions along with the
  // cells.
  CDS_Grid copy(1, 1);
  copy.Assign(&grid);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(GridText(copy), "x|x|x/x|x|x");
  // Assigning a grid to itself must not release the cells before they are copied.
  copy.Assign(&copy);
  EXPECT_EQ(GridText(copy), "x|x|x/x|x|x");
}

TEST_F(GridTest, TheProxyComesWithTheFirstHeldObjectAndStaysUntilDestroyed) {
  // Made with new so the test can destroy the grid and still look at its proxy.
  CDS_Grid* grid = new CDS_Grid(2, 2);
  const QJRValue number(1.0);
  grid->Region_Operation(DS_GRID_SET, 0, 0, 1, 1, &number);
  EXPECT_EQ(grid->Proxy(), nullptr);
  const QJRValue array = ArrayOf({QJRValue(1.0)});
  grid->Region_Operation(DS_GRID_SET, 0, 0, 0, 0, &array);  // a region set holds it too
  DS_GCProxy* proxy = grid->Proxy();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->m_dsKind, DS_KIND_GRID);
  // After this no cell holds the array any more, yet the proxy stays. A list, in contrast, gives
  // up its proxy when cleared.
  grid->Clear(&number);
  EXPECT_EQ(grid->Proxy(), proxy) << "a grid keeps its proxy when cleared";
  delete grid;
  // Deleting the grid does not free the proxy but marks it detached, so the pointer can still be
  // read here.
  EXPECT_EQ(proxy->m_dsKind, DS_KIND_DETACHED);
}

TEST_F(GridTest, TextRecordIsColumnMajorAndRoundTrips) {
  CDS_Grid grid(2, 2);
  FillGrid(grid, {1, 2, 3, 4});
  const QJRValue text = Str("a");
  grid.Set(1, 1, &text);
  // After the tag come width and height, then for each cell its kind, 0 for a number or 1 for a
  // text, and its value. Rows vary fastest, so the cells shown as 1 2 / 3 a are written 1, 3, 2,
  // a.
  const std::string expected = HexRecord()
                                   .Int(603)
                                   .Int(2)
                                   .Int(2)
                                   .Int(0)
                                   .Real(1)  // (0, 0)
                                   .Int(0)
                                   .Real(3)  // (0, 1)
                                   .Int(0)
                                   .Real(2)  // (1, 0)
                                   .Int(1)
                                   .Text("a")  // (1, 1)
                                   .Hex();
  EXPECT_EQ(TextOf(grid), expected);

  // The size 7 x 7 must give way to the one in the record.
  CDS_Grid back(7, 7);
  ASSERT_TRUE(back.ReadFromString(expected.c_str(), false));
  EXPECT_EQ(GridText(back), "1|2/3|a");

  CDS_Grid empty(0, 5);
  // Without cells the record ends after the dimensions, and the height 5 still survives the round
  // trip.
  EXPECT_EQ(TextOf(empty), HexRecord().Int(603).Int(0).Int(5).Hex());
  ASSERT_TRUE(back.ReadFromString(TextOf(empty).c_str(), false));
  EXPECT_FALSE(back.HasCells());
  EXPECT_EQ(back.Height(), 5);
}

TEST_F(GridTest, RefusedTextsLeaveTheGrid) {
  // The second text announces 2147483647 x 2 cells but carries one, so the size has to be refused
  // before the old cells are given up.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a list's tag", HexRecord().Int(303).Int(0).Hex()},
      {"more cells than the text holds", HexRecord().Int(603).Int(INT32_MAX).Int(2).Int(0).Real(1).Hex()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDS_Grid grid(1, 1);
    FillGrid(grid, {9});
    grid.ReadFromString(c.text.c_str(), false);
    EXPECT_EQ(grid.Width(), 1);
    EXPECT_EQ(CellNumbers(grid), std::vector<double>{9});
  }
  CDS_Grid grid(1, 1);
  // The kind written is 0, and both a number and a text follow it. With the flag set, the cell
  // still comes back as a string.
  ASSERT_TRUE(
      grid.ReadFromString(HexRecord().Int(601).Int(1).Int(1).Int(0).Real(5).Text("5").Hex().c_str(), true));
  EXPECT_EQ(grid.Cell(0, 0).Kind(), VALUE_STRING) << "the old-format flag reads every value as a text";
}

}  // namespace
