// The grid queries: what the sums and means count, which cell an extreme or
// a search answers, the mixed-kind warnings, and the answers of empty areas.
#include <functional>
#include <string>

#include "Files/DataStructures/DsGrid.h"
#include "tests/Files/DataStructures/DsGridTestSupport.h"
#include "tests/common/RecordingConsole.h"

namespace {

// Fixture that puts a recorder in place of the global console, so a test can compare what a query
// prints as exact text. Debug mode is on at the start of each test, since the mixed-kind warnings
// appear only then.
class GridQueryTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    saved_ = rel_csol;
    rel_csol = &console_;
    g_DebugMode = true;
  }
  void TearDown() override {
    // The recorder dies with the fixture, so the global pointer must go back first or it would
    // dangle.
    rel_csol = saved_;
    // The mixed-kind test ends with the flag off, and the flag is global, so later tests would
    // inherit that.
    g_DebugMode = true;
    DsTest::TearDown();
  }

  // out starts undefined, as the built-ins hand it over.
  static QJRValue Ask(const std::function<void(RValue&)>& query) {
    QJRValue out;
    query(out);
    return out;
  }

  RecordingConsole console_;
  tagIConsole* saved_ = nullptr;
};

TEST_F(GridQueryTest, RectangleSumsReadNumbersButDiskSumsOnlyPlainOnes) {
  CDS_Grid grid(2, 2);
  // Row by row the cells are 1, true / "3", int32 4. The rectangle sum converts each one, 1 + 1 +
  // 3 + 4 = 9, while the disk sum takes only the real 1.
  const QJRValue values[] = {QJRValue(1.0), QJRValue(BoolValue(1)), Str("3"), QJRValue(Int32Value(4))};
  for (int i = 0; i < 4; ++i) grid.Set(i % 2, i / 2, &values[i]);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Sum(out, 0, 0, 1, 1); }).val, 9);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Disk_Sum(out, 0.5, 0.5, 2); }).val, 1);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Mean(out, 0, 0, 1, 1); }).val, 2.25);
  // The disk mean divides by the cells it counted, not by those it covered: 1 / 1, not 1 / 4.
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Disk_Mean(out, 0.5, 0.5, 2); }).val, 1);

  CDS_Grid row(3, 1);
  FillGrid(row, {1, 2, 6});
  EXPECT_EQ(Ask([&](RValue& out) { row.Get_Mean(out, 0, 0, 2, 0); }).val, 3);

  CDS_Grid texts(2, 1);
  const QJRValue text = Str("a");
  texts.Clear(&text);
  // The disk covers both texts but counts neither. The mean is then a real 0, not the NaN that 0 /
  // 0 would give.
  const QJRValue mean = Ask([&](RValue& out) { texts.Get_Disk_Mean(out, 0, 0, 5); });
  EXPECT_EQ(mean.Kind(), VALUE_REAL);
  EXPECT_EQ(mean.val, 0);
  EXPECT_NE(ErrorOf([&] { Ask([&](RValue& out) { texts.Get_Sum(out, 0, 0, 1, 0); }); }), "")
      << "a rectangle sum reads every cell as a number";
}

TEST_F(GridQueryTest, SearchesAnswerTheFirstCellColumnByColumn) {
  CDS_Grid grid(3, 4);
  const QJRValue seven(7.0);
  // Walking row by row would meet (2, 0) first. Walking column by column meets (1, 3) first,
  // because column 1 comes before column 2.
  grid.Set(2, 0, &seven);
  grid.Set(1, 3, &seven);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_X(out, 0, 0, 2, 3, &seven); }).val, 1);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Y(out, 0, 0, 2, 3, &seven); }).val, 3);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Exists(out, 0, 0, 2, 3, &seven); }).val, 1);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Disk_X(out, 1.5, 1.5, 5, &seven); }).val, 1);
  // This disk holds only the cell (2, 0), so 0 is a row that was found, while a miss answers -1.
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Disk_Y(out, 2, 0, 0.5, &seven); }).val, 0);

  // A radius below 0.5 centred between cells covers none.
  const QJRValue zero(0.0);
  // The nearest cells lie about 0.707 away. Unset cells hold 0, so searching for 0 would succeed
  // if even one cell were visited.
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Disk_X(out, 0.5, 0.5, 0.4, &zero); }).val, -1);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Disk_Y(out, 0.5, 0.5, 0.4, &zero); }).val, -1);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_Disk_Exists(out, 0.5, 0.5, 0.4, &zero); }).val, 0);
  EXPECT_EQ(Ask([&](RValue& out) { grid.Value_X(out, 5, 5, 9, 9, &zero); }).val, -1);
}

TEST_F(GridQueryTest, ExtremesKeepTheFirstOfEqualCells) {
  // The second 7 differs below the precision: equal, so the first stays.
  CDS_Grid grid(3, 1);
  // The comparison of val is exact, so it shows which of the two nearly equal cells was kept.
  FillGrid(grid, {5, 7, 7 + 1e-9});
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Max(out, 0, 0, 2, 0); }).val, 7);
  FillGrid(grid, {5, 3 + 1e-9, 3});
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Min(out, 0, 0, 2, 0); }).val, 3 + 1e-9);
  // The 5 at (0, 0) lies exactly one radius from the centre, so cells on the edge belong to the
  // disk.
  EXPECT_EQ(Ask([&](RValue& out) { grid.Get_Disk_Max(out, 1, 0, 1); }).val, 5);

  // Nothing visited: the result is left as it was.
  const QJRValue untouched = Ask([&](RValue& out) {
    // A preset 123 tells an untouched result from one overwritten with 0 or undefined.
    RValue_SetReal(&out, 123);
    grid.Get_Max(out, 5, 5, 9, 9);
  });
  EXPECT_EQ(untouched.val, 123);
  EXPECT_EQ(console_.text, "");
}

TEST_F(GridQueryTest, MixedStringsAndNumbersWarnInDebugMode) {
  CDS_Grid grid(2, 1);
  const QJRValue values[] = {QJRValue(1.0), Str("b")};
  grid.Set(0, 0, &values[0]);
  grid.Set(1, 0, &values[1]);
  // The warnings are matched character by character, including the function name each prints: the
  // disk maximum reports as ds_grid_get_max, the disk minimum under its own name. The lambdas hold
  // the grid by reference, so it must outlive the table.
  const struct {
    const char* name;
    std::function<void(RValue&)> query;
    const char* warning;
  } cases[] = {
      {"max", [&](RValue& out) { grid.Get_Max(out, 0, 0, 1, 0); },
       "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"},
      {"disk max", [&](RValue& out) { grid.Get_Disk_Max(out, 0.5, 0, 1); },
       "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"},
      {"min", [&](RValue& out) { grid.Get_Min(out, 0, 0, 1, 0); },
       "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n"},
      {"disk min", [&](RValue& out) { grid.Get_Disk_Min(out, 0.5, 0, 1); },
       "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder appends, so it is emptied before each run. Otherwise the first warning would
    // still be there when the run with debug mode off expects silence.
    console_.text.clear();
    g_DebugMode = true;
    Ask(c.query);
    EXPECT_EQ(console_.text, c.warning);
    console_.text.clear();
    g_DebugMode = false;
    Ask(c.query);
    EXPECT_EQ(console_.text, "");
  }
}

}  // namespace
