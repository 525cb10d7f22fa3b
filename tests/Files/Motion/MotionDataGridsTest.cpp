// Copying grid cells to and from data-structure grids, through a fake set
// of data grids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Motion/MotionDataGrids.h"
#include "Files/Motion/MotionGrid.h"

namespace {

class FakeDataGrids final : public IMotionDataGrids {
 public:
  struct Grid {
    int width, height;
    std::vector<RValue> cells;
  };
  void Add(int index, int width, int height) {
    Grid grid{width, height, std::vector<RValue>(size_t(width * height))};
    for (RValue& cell : grid.cells) RValue_SetReal(&cell, 0);
    grids[index] = grid;
  }
  bool Size(int grid, int* width, int* height) override {
    const auto found = grids.find(grid);
    if (found == grids.end()) return false;
    *width = found->second.width;
    *height = found->second.height;
    return true;
  }
  const RValue* Get(int grid, int x, int y) override { return &At(grid, x, y); }
  void SetReal(int grid, int x, int y, double value) override { RValue_SetReal(&At(grid, x, y), value); }
  RValue& At(int grid, int x, int y) { return grids[grid].cells[size_t(y * grids[grid].width + x)]; }

  std::map<int, Grid> grids;
};

std::vector<double> g_calledWith;

// Blocks when the value is above the column.
void F_TestAboveColumn(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  for (int i = 0; i < count; ++i) g_calledWith.push_back(arguments[i].val);
  RValue_SetBool(&result, arguments[0].val > arguments[1].val);
}

std::string ErrorOf(void (*run)()) {
  try {
    run();
  } catch (const QJKZLException& exception) {
    return exception.message();
  }
  return "";
}

class MotionDataGridsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Motion_SetDataGrids(&m_data);
    m_grid = Motion_Grid_Create(0, 0, 3, 2, 10, 10);
    m_data.Add(5, 3, 2);
    g_calledWith.clear();
  }
  void TearDown() override {
    Motion_SetDataGrids(nullptr);
    FINALIZE_Motion_Grid();
    FINALIZE_Code_Function();
    g_fSuppressErrors = false;
    Code_Error_Occured = false;
  }
  FakeDataGrids m_data;
  int m_grid = -1;
};

TEST_F(MotionDataGridsTest, MissingOrMismatchedGridsRaise) {
  struct Case {
    const char* name;
    void (*run)();
    const char* message;
  } cases[] = {
      {"to: no motion grid", [] { Motion_Grid_to_dsGrid(9, 5); }, "Invalid source or destination grid"},
      {"to: no data grid", [] { Motion_Grid_to_dsGrid(0, 6); }, "Invalid source or destination grid"},
      {"to: sizes differ", [] { Motion_Grid_to_dsGrid(0, 7); },
       "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
      {"from: no motion grid", [] { Motion_Grid_from_dsGrid(-1, 5, nullptr); },
       "ds_grid_to_mp_grid :: Invalid source or destination grid"},
      {"from: no data grid", [] { Motion_Grid_from_dsGrid(0, -1, nullptr); },
       "ds_grid_to_mp_grid :: Invalid source or destination grid"},
      {"from: sizes differ", [] { Motion_Grid_from_dsGrid(0, 7, nullptr); },
       "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
  };
  m_data.Add(7, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf(c.run);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // The trailing space of the size message is part of it.
  EXPECT_NE(ErrorOf(cases[2].run).find("(mp_grid_to_ds_grid) "), std::string::npos);
  Motion_SetDataGrids(nullptr);  // no data grids at all
  EXPECT_NE(ErrorOf(cases[0].run).find("Invalid source"), std::string::npos);
}

TEST_F(MotionDataGridsTest, CellsCopyToTheDataGridAsNumbers) {
  Motion_Grid_AddCell(m_grid, 2, 1);
  m_data.SetReal(5, 0, 0, 42);
  Motion_Grid_to_dsGrid(m_grid, 5);
  EXPECT_EQ(m_data.At(5, 2, 1).val, -1.0);
  EXPECT_EQ(m_data.At(5, 0, 0).val, 0.0);
  EXPECT_EQ(m_data.At(5, 1, 0).kind, VALUE_REAL);
}

TEST_F(MotionDataGridsTest, ValuesOtherThanZeroBlock) {
  const double values[2][3] = {{0, 2, -0.5}, {std::numeric_limits<double>::quiet_NaN(), -0.0, 0}};
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) m_data.SetReal(5, h, v, values[v][h]);
  Motion_Grid_AddCell(m_grid, 1, 1);  // freed again
  Motion_Grid_from_dsGrid(m_grid, 5, nullptr);
  const int expected[2][3] = {{0, -1, -1}, {-1, 0, 0}};
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) EXPECT_EQ(Motion_Grid_GetCell(m_grid, h, v), expected[v][h]) << h << "," << v;
}

TEST_F(MotionDataGridsTest, AFunctionDecidesEachCell) {
  Function_Add("test_above_column", F_TestAboveColumn, 3, true);
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) m_data.SetReal(5, h, v, 1);
  RValue function;
  RValue_SetReal(&function, Function_FindBuiltin("test_above_column"));
  Motion_Grid_from_dsGrid(m_grid, 5, &function);
  // Row by row, each call with the value, the column and the row.
  EXPECT_EQ(g_calledWith, (std::vector<double>{1, 0, 0, 1, 1, 0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 1, 2, 1}));
  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 0, v), -1);
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 1, v), 0);
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 2, v), 0);
  }
}

}  // namespace
