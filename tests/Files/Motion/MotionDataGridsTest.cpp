// Copying grid cells to and from data-structure grids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Motion/MotionDataGrids.h"
#include "Files/Motion/MotionGrid.h"

namespace {

// Arguments of the test function's calls, flattened in call order; SetUp empties it so that no
// test sees another's calls.
std::vector<double> g_calledWith;

// Blocks when the value is above the column.
void F_TestAboveColumn(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  for (int i = 0; i < count; ++i) g_calledWith.push_back(arguments[i].val);
  RValue_SetBool(&result, arguments[0].val > arguments[1].val);
}

// Returns the message of the script error that run raises, or an empty string when it raises none.
// A plain function pointer suffices because the cases capture nothing and name their grids by
// fixed number.
std::string ErrorOf(void (*run)()) {
  try {
    run();
  } catch (const QJKZLException& exception) {
    return exception.message();
  }
  return "";
}

void SetNumber(int dataGrid, int x, int y, double number) {
  RValue value;
  RValue_SetReal(&value, number);
  DsGrid_At(dataGrid)->Set(x, y, &value);
}

class MotionDataGridsTest : public ::testing::Test {
 protected:
  // The cases below write grid numbers as literals, so the order of creation matters: the 3 x 2
  // data grid must come first to be number 0, and the 2 x 3 one second to be number 1.
  void SetUp() override {
    m_grid = Motion_Grid_Create(0, 0, 3, 2, 10, 10);  // 0
    m_data = DsGrid_Create(3, 2);                     // 0
    DsGrid_Create(2, 3);                              // 1: another size
    g_calledWith.clear();
  }
  void TearDown() override {
    FINALIZE_Motion_Grid();
    DsGrid_Destroy(0);
    DsGrid_Destroy(1);
    DataStructures_Reset();
    FINALIZE_Code_Function();
    ScriptErrors_Reset();
  }
  int m_grid = -1;
  int m_data = -1;
};

TEST_F(MotionDataGridsTest, MissingOrMismatchedGridsRaise) {
  // In each pair of a missing and an existing grid only one side is wrong, so a check that looks
  // at just one of the two would fail a case.
  struct Case {
    const char* name;
    void (*run)();
    const char* message;
  } cases[] = {
      {"to: no motion grid", [] { Motion_Grid_to_dsGrid(9, 0); }, "Invalid source or destination grid"},
      {"to: no data grid", [] { Motion_Grid_to_dsGrid(0, 6); }, "Invalid source or destination grid"},
      {"to: sizes differ", [] { Motion_Grid_to_dsGrid(0, 1); },
       "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
      {"from: no motion grid", [] { Motion_Grid_from_dsGrid(-1, 0, nullptr); },
       "ds_grid_to_mp_grid :: Invalid source or destination grid"},
      {"from: no data grid", [] { Motion_Grid_from_dsGrid(0, -1, nullptr); },
       "ds_grid_to_mp_grid :: Invalid source or destination grid"},
      {"from: sizes differ", [] { Motion_Grid_from_dsGrid(0, 1, nullptr); },
       "ds_grid_to_mp_grid :: Error, grid sizes do not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf(c.run);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // With errors suppressed the call returns instead of throwing. The cell blocked beforehand must
  // still read -1, which shows that the mismatched copy stopped before it wrote anything.
  g_fSuppressErrors = true;  // a suppressed error changes nothing
  Motion_Grid_AddCell(0, 0, 0);
  Motion_Grid_from_dsGrid(0, 1, nullptr);
  EXPECT_EQ(Motion_Grid_GetCell(0, 0, 0), -1);
}

TEST_F(MotionDataGridsTest, CellsCopyToTheDataGridAsNumbers) {
  Motion_Grid_AddCell(m_grid, 2, 1);
  // A stale 42 under a free cell must become 0: free cells are written too, not just blocked ones.
  SetNumber(m_data, 0, 0, 42);
  Motion_Grid_to_dsGrid(m_grid, m_data);
  const CDS_Grid* data = DsGrid_At(m_data);
  EXPECT_EQ(data->Cell(2, 1).val, -1.0);
  EXPECT_EQ(data->Cell(0, 0).val, 0.0);
  EXPECT_EQ(data->Cell(1, 0).Kind(), VALUE_REAL);
}

TEST_F(MotionDataGridsTest, ValuesOtherThanZeroBlock) {
  // Rows are v and columns h. NaN differs from zero in every comparison, so it blocks; -0.0
  // compares equal to zero, so it leaves its cell free.
  const double values[2][3] = {{0, 2, -0.5}, {std::numeric_limits<double>::quiet_NaN(), -0.0, 0}};
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) SetNumber(m_data, h, v, values[v][h]);
  // Cell (1, 1) receives -0.0, so the copy has to clear an existing block as well as set new ones.
  Motion_Grid_AddCell(m_grid, 1, 1);  // freed again
  Motion_Grid_from_dsGrid(m_grid, m_data, nullptr);
  const int expected[2][3] = {{0, -1, -1}, {-1, 0, 0}};
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) EXPECT_EQ(Motion_Grid_GetCell(m_grid, h, v), expected[v][h]) << h << "," << v;
}

TEST_F(MotionDataGridsTest, AFunctionDecidesEachCell) {
  Function_Add("test_above_column", F_TestAboveColumn, 3, true);
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < 3; ++h) SetNumber(m_data, h, v, 1);
  RValue function;
  // The function is passed as a script would pass it, by its registry index held in a real number.
  RValue_SetReal(&function, Function_FindBuiltin("test_above_column"));
  Motion_Grid_from_dsGrid(m_grid, m_data, &function);
  // Row by row, each call with the value, the column and the row.
  EXPECT_EQ(g_calledWith, (std::vector<double>{1, 0, 0, 1, 1, 0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 1, 2, 1}));
  // Every cell holds 1, and 1 > h is true only for column 0, so that column alone is blocked in
  // both rows. The 18 recorded numbers are three arguments for each of the six cells.
  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 0, v), -1);
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 1, v), 0);
    EXPECT_EQ(Motion_Grid_GetCell(m_grid, 2, v), 0);
  }
}

}  // namespace
