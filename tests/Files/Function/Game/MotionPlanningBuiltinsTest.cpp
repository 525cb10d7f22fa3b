/*
 * Runs the mp_ built-ins by name and checks what they leave behind in motion grids, paths,
 * ds_grids, instances and drawing calls. Grid makes a grid and hands back its id, the built-ins
 * change its cells, and Cell reads them back as 0 for free or -1 for blocked. Grids, paths,
 * potential settings and the draw target are global state, so the fixture clears up around each
 * test, while the drawing test takes out its own draw target.
 */
#include <cmath>

#include "Files/DataStructures/DsGrid.h"
#include "Files/Graphics/DrawPrimitives.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "tests/Files/Function/Game/GameBuiltinTestSupport.h"

namespace commands_test {
namespace {

class MotionPlanningBuiltins : public GameBuiltins {
 protected:
  void SetUp() override {
    GameBuiltins::SetUp();
    // Grid ids are slot numbers, so no grid may be left here if the first Grid of a test is to
    // answer 0.
    FINALIZE_Motion_Grid();
    Path_Init();
  }
  void TearDown() override {
    FINALIZE_Motion_Grid();
    Path_Quit();
    Motion_Reset();
    GameBuiltins::TearDown();
  }
  // Cells are 32 by 32 from the origin: a coordinate of 70 falls in cell 2, and Grid(10, 10) spans
  // 0 to 320 both ways.
  int Grid(int columns, int rows) {
    return int(
        Number("mp_grid_create", nullptr, {Real(0), Real(0), Real(columns), Real(rows), Real(32), Real(32)}));
  }
  // A cell outside the grid and an id without a grid answer -1 too, so -1 means blocked only for a
  // valid grid and position.
  double Cell(int grid, int column, int row) {
    return Number("mp_grid_get_cell", nullptr, {Real(grid), Real(column), Real(row)});
  }
};

TEST_F(MotionPlanningBuiltins, GridIdsReuseTheFirstEmptySlot) {
  EXPECT_EQ(Grid(10, 10), 0);
  EXPECT_EQ(Grid(10, 10), 1);
  Call("mp_grid_destroy", nullptr, {Real(0)});
  // Grid 1 is still alive, yet the next id is the freed 0 and not 2.
  EXPECT_EQ(Grid(10, 10), 0);
  EXPECT_EQ(Number("mp_grid_create", nullptr, {Real(0), Real(0), Real(NAN), Real(2), Real(32), Real(32)}), -1)
      << "no columns: no grid";
}

TEST_F(MotionPlanningBuiltins, CellsAndRectangles) {
  const int g = Grid(10, 10);
  // 40 / 32 is 1.25, so the rectangle ends in cell 1 both ways, and its negative corner is clipped
  // to cell 0: four cells are blocked.
  Call("mp_grid_add_rectangle", nullptr, {Real(g), Real(-5), Real(-5), Real(40), Real(40)});
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(testing::Message() << column << ", " << row);
      EXPECT_EQ(Cell(g, column, row), column < 2 && row < 2 ? -1 : 0);
    }
  }
  EXPECT_EQ(Cell(g, 10, 0), -1) << "outside the grid";
  EXPECT_EQ(Cell(7, 0, 0), -1) << "no such grid";
  Call("mp_grid_clear_cell", nullptr, {Real(g), Real(1), Real(1)});
  EXPECT_EQ(Cell(g, 1, 1), 0);
  Call("mp_grid_add_cell", nullptr, {Real(g), Real(5), Real(5)});
  EXPECT_EQ(Cell(g, 5, 5), -1);
  // Coordinates past the int range saturate: the whole grid.
  Call("mp_grid_add_rectangle", nullptr, {Real(g), Real(-1e30), Real(NAN), Real(1e30), Real(1e30)});
  EXPECT_EQ(Cell(g, 9, 9), -1);
  Call("mp_grid_clear_rectangle", nullptr, {Real(g), Real(-1e30), Real(-1e30), Real(1e30), Real(1e30)});
  EXPECT_EQ(Cell(g, 0, 0), 0);
  Call("mp_grid_add_cell", nullptr, {Real(g), Real(1e30), Real(0)});  // ignored, no overflow
  Call("mp_grid_clear_all", nullptr, {Real(g)});
}

TEST_F(MotionPlanningBuiltins, PathSearchLeavesOnlyFreeAndBlockedCells) {
  const int g = Grid(10, 10);
  // Blocks column 2 in rows 0 to 7 (250 / 32 is 7.8). Rows 8 and 9 stay open, so the way from cell
  // (0, 0) to cell (9, 0) has to go round below.
  Call("mp_grid_add_rectangle", nullptr, {Real(g), Real(64), Real(0), Real(70), Real(250)});
  const int path = Path_Add();
  EXPECT_EQ(Number("mp_grid_path", nullptr,
                   {Real(g), Real(path), Real(10), Real(10), Real(300), Real(10), Real(1)}),
            1);
  // A straight run would need no more than its two ends.
  EXPECT_GT(Path_Data(path)->GetCount(), 2);
  for (int column = 0; column < 10; ++column) {
    for (int row = 0; row < 10; ++row) {
      // A mark left over from the search would show here as some other number.
      const double value = Cell(g, column, row);
      EXPECT_TRUE(value == 0 || value == -1) << column << ", " << row << ": " << value;
    }
  }
  EXPECT_EQ(
      ErrorOf([&] {
        Call("mp_grid_path", nullptr, {Real(g), Real(99), Real(10), Real(10), Real(300), Real(10), Real(1)});
      }),
      "Trying to assign to a non-existing path.");
  EXPECT_EQ(ErrorOf([&] {
              Call("mp_linear_path", nullptr, {Real(99), Real(0), Real(0), Real(4), Real(0)});
            }),
            "Trying to assign to a non-existing path.");
}

TEST_F(MotionPlanningBuiltins, GridToDsGridChecksTheSizes) {
  const int g = Grid(3, 2);
  Call("mp_grid_add_cell", nullptr, {Real(g), Real(2), Real(1)});
  // Both have six cells, so comparing cell counts would let the 2 by 3 grid through; width and
  // height must each match.
  const int same = DsGrid_Create(3, 2), other = DsGrid_Create(2, 3);
  EXPECT_EQ(ErrorOf([&] {
              Call("mp_grid_to_ds_grid", nullptr, {Real(g), Real(other)});
            }),
            "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
  Call("mp_grid_to_ds_grid", nullptr, {Real(g), Real(same)});
  RValue value;
  DsGrid_At(same)->Get(2, 1, &value);
  EXPECT_EQ(value.val, -1);
  DsGrid_Destroy(same);
  DsGrid_Destroy(other);
}

TEST_F(MotionPlanningBuiltins, StepsStopBeforeSolidsAndObjectFormsNameTheirObstacle) {
  CInstance* self = Add(kPlain, 0, 0);
  Add(kWall, 12, 0);
  // The blocked step and the taken one both answer 0, as x = 100 is not reached either way; only
  // the position tells them apart.
  EXPECT_EQ(Number("mp_linear_step", self, {Real(100), Real(0), Real(4), Real(0)}), 0);
  EXPECT_EQ(self->i_x, 0.0f) << "the step would meet the wall";
  EXPECT_EQ(Number("mp_linear_step_object", self, {Real(100), Real(0), Real(4), Real(kParent)}), 0);
  EXPECT_EQ(self->i_x, 4.0f) << "the wall is no obstacle of that object";
  EXPECT_EQ(Number("mp_linear_step", nullptr, {Real(100), Real(0), Real(4), Real(0)}), 0) << "no self";
  // A maximum rotation of 0 does not stay 0 but is raised to 1.
  Call("mp_potential_settings", nullptr, {Real(0), Real(0), Real(0), Real(0)});
  EXPECT_EQ(Motion_PotentialSettings().maxRotation, 1.0f);
  EXPECT_FALSE(Motion_PotentialSettings().onSpot);
}

TEST_F(MotionPlanningBuiltins, AddInstancesBlocksTheCellsUnderLiveInstances) {
  const int g = Grid(4, 4);
  // 40 / 32 puts this wall's position in cell 1, and 70 / 32 the next one's in cell 2.
  Add(kWall, 40, 40);
  Add(kWall, 70, 70)->Deactivate();
  Call("mp_grid_add_instances", nullptr, {Real(g), Real(kWall), Real(0)});
  EXPECT_EQ(Cell(g, 1, 1), -1);
  EXPECT_EQ(Cell(g, 2, 2), 0) << "a deactivated instance blocks nothing";
}

// Records the rectangles drawn.
class RectangleRecorder : public IDrawPrimitives {
 public:
  struct Rectangle {
    float x1, y1, x2, y2;
    uint32_t colour;
  };
  // Lines are not recorded, so a grid drawn with lines would fail the count of rectangles.
  void LineStrip(const float*, int) override {}
  void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour) override {
    drawn.push_back({x1, y1, x2, y2, colour});
  }
  std::vector<Rectangle> drawn;
};

TEST_F(MotionPlanningBuiltins, DrawFillsEachCellRedWhenBlockedAndGreenOtherwise) {
  const int g =
      int(Number("mp_grid_create", nullptr, {Real(10), Real(20), Real(2), Real(1), Real(8), Real(4)}));
  // Cell 0 spans x 10 to 18 and y 20 to 24, cell 1 spans x 18 to 26; only cell 1 is blocked.
  Call("mp_grid_add_cell", nullptr, {Real(g), Real(1), Real(0)});
  RectangleRecorder recorder;
  DrawPrimitives_Set(&recorder);
  Call("mp_grid_draw", nullptr, {Real(g)});
  Call("mp_grid_draw", nullptr, {Real(g + 1)});  // no such grid: nothing
  // Cleared before the ASSERT below, which may leave the test early and destroy the recorder while
  // the global still points to it.
  DrawPrimitives_Set(nullptr);
  ASSERT_EQ(recorder.drawn.size(), 2u);
  EXPECT_EQ(recorder.drawn[0].x1, 10);
  EXPECT_EQ(recorder.drawn[0].y2, 24);
  // Red sits in the low byte of a colour: 32768 is 0x008000, a green, and 255 is red.
  EXPECT_EQ(recorder.drawn[0].colour, 32768u);
  EXPECT_EQ(recorder.drawn[1].x1, 18);
  EXPECT_EQ(recorder.drawn[1].x2, 26);
  EXPECT_EQ(recorder.drawn[1].colour, 255u);
}

}  // namespace
}  // namespace commands_test
