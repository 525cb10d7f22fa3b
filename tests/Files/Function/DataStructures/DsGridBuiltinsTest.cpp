// The ds_grid built-ins and the compiled scripts' grid entries: creation and
// its size errors, checking against fast cell access under the debug-mode
// switch, set_pre/set_post, the grid operations and queries as scripts call
// them, the text form, and the motion-grid conversion's stand-in answer.
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Compare.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/DataStructures/MotionGridConversion.h"
#include "tests/Files/Function/Buffers/BufferTestSupport.h"
#include "tests/Files/Function/DataStructures/CompiledOrHandlerCall.h"

namespace {

// Script numbers are doubles, so sizes, coordinates and cell values go through this unless a case
// tests another kind of value.
QJRValue N(double number) { return QJRValue(number); }

// Each test starts with emptied pools, checking access switched on and a recording console. The
// tests rely on the emptied pools: the first grid made gets index 0, which the expected messages
// ("Grid 0, ...") and the direct entry calls spell out literally.
class DsGridBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitDataStructuresFunctions, "ds_grid_create");
    DataStructures_Reset();
    Setup_SetupDataStructureFunctions(true);
    // This is a global, so it is set here to give each test the same value whatever ran earlier.
    theprec = 1e-8;
    saved_ = rel_csol;
    rel_csol = &console_;
  }
  void TearDown() override {
    // The console pointer must be put back before the fixture goes away, because console_ is a
    // member and the global would otherwise dangle.
    rel_csol = saved_;
    // A test may end in fast mode, and the switch outlives the fixture, so checking is restored
    // here.
    Setup_SetupDataStructureFunctions(true);
    // The installed routine is global too. Clearing it lets the motion-grid test see the refusal
    // that comes when no routine is installed, in whatever order the tests run.
    DsGrid_SetMotionGridConversion(nullptr);
    DataStructures_Reset();
    StringBuiltins::TearDown();
  }

  QJRValue Grid(double width, double height) { return CallBuiltin("ds_grid_create", {N(width), N(height)}); }

  RecordingConsole console_;
  tagIConsole* saved_ = nullptr;
};

TEST_F(DsGridBuiltins, TheFamilyFollowsThePriorityQueuesInItsOrder) {
  const char* const names[] = {
      "ds_priority_read",
      "ds_grid_create",
      "ds_grid_destroy",
      "ds_grid_copy",
      "ds_grid_resize",
      "ds_grid_width",
      "ds_grid_height",
      "ds_grid_clear",
      "ds_grid_set",
      "ds_grid_set_pre",
      "ds_grid_set_post",
      "ds_grid_add",
      "ds_grid_multiply",
      "ds_grid_set_region",
      "ds_grid_add_region",
      "ds_grid_multiply_region",
      "ds_grid_set_disk",
      "ds_grid_add_disk",
      "ds_grid_multiply_disk",
      "ds_grid_set_grid_region",
      "ds_grid_add_grid_region",
      "ds_grid_multiply_grid_region",
      "ds_grid_get",
      "ds_grid_get_sum",
      "ds_grid_get_max",
      "ds_grid_get_min",
      "ds_grid_get_mean",
      "ds_grid_get_disk_sum",
      "ds_grid_get_disk_max",
      "ds_grid_get_disk_min",
      "ds_grid_get_disk_mean",
      "ds_grid_value_exists",
      "ds_grid_value_x",
      "ds_grid_value_y",
      "ds_grid_value_disk_exists",
      "ds_grid_value_disk_x",
      "ds_grid_value_disk_y",
      "ds_grid_shuffle",
      "ds_grid_write",
      "ds_grid_read",
      "ds_grid_sort",
      "ds_grid_to_mp_grid",
  };
  // The last priority-queue name anchors the run, so the test ties the two families together and
  // checks relative positions. Groups registered earlier shift every index equally and do no harm.
  const int first = Function_FindBuiltin(names[0]);
  for (int i = 0; i < int(std::size(names)); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Function_FindBuiltin(names[i]), first + i);
  }
}

TEST_F(DsGridBuiltins, CreateAcceptsEmptySizesAndRefusesBadOnes) {
  // A width of 0 is legal. The height of 5 is still remembered, and a sum over such a grid finds
  // no cells and gives 0.
  const QJRValue empty = Grid(0, 5);
  EXPECT_EQ(RefTypeOf(empty.v64), uint32_t(REFTYPE_DS_GRID));
  EXPECT_EQ(RefIndexOf(empty.v64), 0);
  EXPECT_EQ(CallBuiltin("ds_grid_width", {empty}).val, 0);
  EXPECT_EQ(CallBuiltin("ds_grid_height", {empty}).val, 5);
  EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {empty, N(0), N(0), N(9), N(9)}).val, 0);

  // The rows cover a negative width, a negative height and a cell count that is too large: 65536 *
  // 65536 is 2^32, which would wrap to 0 in a 32-bit count.
  const struct {
    double width, height;
    const char* error;
  } refused[] = {
      {-1, 5, "ds_grid_create :: invalid ds_grid size (-1, 5)"},
      {3, -2, "ds_grid_create :: invalid ds_grid size (3, -2)"},
      {65536, 65536, "ds_grid_create :: invalid ds_grid size (65536, 65536)"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.error);
    // Each bad size is tried twice. The first call shows the error text; the second runs with
    // errors suppressed so that it returns and its handle can be examined. That handle is still a
    // ds_grid reference, but with index -1.
    EXPECT_EQ(ErrorOf([&] { Grid(c.width, c.height); }), c.error);
    g_fSuppressErrors = true;
    const QJRValue handle = Grid(c.width, c.height);
    // Cleared right after the call, so that the next row's error is raised again.
    g_fSuppressErrors = false;
    EXPECT_EQ(handle.Kind(), VALUE_REF);
    EXPECT_EQ(RefTypeOf(handle.v64), uint32_t(REFTYPE_DS_GRID));
    EXPECT_EQ(RefIndexOf(handle.v64), -1);
  }
  // The one grid counted is the 0 by 5 grid from the top; the six refused calls added none.
  EXPECT_EQ(Function_Data_Structures::thegrids.count, 1) << "nothing was created";
}

TEST_F(DsGridBuiltins, CheckingAccessReportsCellsOutsideTheGrid) {
  const QJRValue grid = Grid(10, 10);
  // Columns run from 0 to 9, so x = 10 is the first one outside. The write is dropped with a
  // console line and no error, and the zero sum below confirms that no cell took the 1.
  CallBuiltin("ds_grid_set", {grid, N(10), N(0), N(1)});
  EXPECT_EQ(console_.text, "Grid 0, index out of bounds writing [10,0] - size is [10,10]\n");
  EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {grid, N(0), N(0), N(9), N(9)}).val, 0);

  // The recorder accumulates text, so it is emptied to compare the read's message alone.
  console_.text.clear();
  const QJRValue read = CallBuiltin("ds_grid_get", {grid, N(-1), N(0)});
  EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(console_.text, "Grid 0, index out of bounds reading [-1,0] - size is [10,10]\n");

  // The last valid cell is used to show that the bounds check does not cut off the edge, and a
  // string to show that cells hold more than numbers.
  CallBuiltin("ds_grid_set", {grid, N(9), N(9), QJRValue("corner")});
  const QJRValue corner = CallBuiltin("ds_grid_get", {grid, N(9), N(9)});
  EXPECT_EQ(std::string(RValue_StringText(&corner)), "corner");
}

TEST_F(DsGridBuiltins, SetPreAnswersTheNewValueAndSetPostTheOld) {
  const QJRValue grid = Grid(2, 2);
  CallBuiltin("ds_grid_set", {grid, N(0), N(0), N(2)});
  // The cell holds 2 when this call stores 5, so the 2 that comes back is the replaced value.
  EXPECT_EQ(CallBuiltin("ds_grid_set_post", {grid, N(0), N(0), N(5)}).val, 2);
  EXPECT_EQ(CallBuiltin("ds_grid_set_pre", {grid, N(0), N(0), N(5)}).val, 5);
  for (const char* name : {"ds_grid_set_pre", "ds_grid_set_post"}) {
    SCOPED_TRACE(name);
    console_.text.clear();
    // Outside the grid neither form has a value to give: both answer undefined, and both report
    // the access as a write.
    EXPECT_EQ(CallBuiltin(name, {grid, N(2), N(0), N(7)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(console_.text, "Grid 0, index out of bounds writing [2,0] - size is [2,2]\n");
  }
}

TEST_F(DsGridBuiltins, FastAccessStaysInsideTheGridSilently) {
  const QJRValue grid = Grid(3, 2);
  // The one switch governs both routes: the built-ins change to their fast forms, and the direct
  // entries, which report bad cells in debug mode, go quiet as well.
  Setup_SetupDataStructureFunctions(false);
  EXPECT_FALSE(g_DebugMode);
  // The first four points lie just past each edge of the 3 by 2 grid. The last two are extreme
  // values that still fit an int, -2147483648 being the lowest, so the int casts below are well
  // defined.
  const struct { double x, y; } outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1e9, 0}, {-2147483648.0, 1}};
  for (const auto& c : outside) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    CallBuiltin("ds_grid_set", {grid, N(c.x), N(c.y), N(9)});
    EXPECT_EQ(CallBuiltin("ds_grid_get", {grid, N(c.x), N(c.y)}).Kind(), VALUE_UNDEFINED);
    QJKZL_ds_grid_set(0, int(c.x), int(c.y), N(9));
    // The result starts as 4 so that undefined afterwards proves the entry overwrote it and did
    // not merely return early.
    QJRValue result(4.0);
    QJKZL_ds_grid_get(result, 0, int(c.x), int(c.y));
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  }
  // Dead grids: an index past the pool, a negative one, a destroyed one.
  const QJRValue dead = Grid(1, 1);
  CallBuiltin("ds_grid_destroy", {dead});
  // The live grid is 0 and the destroyed one is 1; 7 was not handed out at all. In debug mode the
  // direct entries raise an error for such an index, while here they ignore the write and answer
  // undefined.
  for (int index : {1, 7, -1}) {
    QJKZL_ds_grid_set(index, 0, 0, N(9));
    QJRValue result(4.0);
    QJKZL_ds_grid_get(result, index, 0, 0);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  }
  // One check covers everything above, since the console has not been cleared since the switch to
  // fast mode.
  EXPECT_EQ(console_.text, "");
  EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {grid, N(0), N(0), N(2), N(1)}).val, 0) << "nothing was written";

  // Valid cells are crossed between the two routes: (2, 1) is written by the built-in and read by
  // the direct entry, (0, 0) the other way round. Both must therefore reach the same storage.
  CallBuiltin("ds_grid_set", {grid, N(2), N(1), N(6)});
  QJKZL_ds_grid_set(0, 0, 0, N(1));
  QJRValue result;
  QJKZL_ds_grid_get(result, 0, 2, 1);
  EXPECT_EQ(result.val, 6);
  EXPECT_EQ(CallBuiltin("ds_grid_get", {grid, N(0), N(0)}).val, 1);

  Setup_SetupDataStructureFunctions(true);
  // Column 3 is the first outside a grid 3 wide, the same kind of read that stayed silent a moment
  // ago.
  CallBuiltin("ds_grid_get", {grid, N(3), N(0)});
  EXPECT_NE(console_.text, "") << "switching back restores the checking forms";
}

TEST_F(DsGridBuiltins, DirectEntriesCheckInDebugMode) {
  QJRValue grid;
  QJKZL_ds_grid_create(grid, 4, 4);
  // The calls below name the grid by the literal index 0, so nothing after this makes sense if the
  // handle carries another.
  ASSERT_EQ(RefIndexOf(grid.v64), 0);
  QJKZL_ds_grid_set(0, 1, 2, QJRValue("v"));
  QJRValue result;
  QJKZL_ds_grid_get(result, 0, 1, 2);
  EXPECT_EQ(std::string(RValue_StringText(&result)), "v");

  // One bad write and one bad read run back to back, and their two messages are compared together,
  // which also fixes their order.
  QJKZL_ds_grid_set(0, -1, 0, N(1));
  QJKZL_ds_grid_get(result, 0, 4, 0);
  // The result held "v" from the earlier read, so a failed read has to replace the old value.
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(console_.text,
            "Grid 0, index out of bounds writing [-1,0] - size is [4,4]\n"
            "Grid 0, index out of bounds reading [4,0] - size is [4,4]\n");
  // A bad cell is only logged, but a bad grid raises an error. Index 1 was not created in this
  // test, and -1 is what a refused creation hands out.
  for (int index : {1, -1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ErrorOf([&] { QJKZL_ds_grid_set(index, 0, 0, N(1)); }),
              "Data structure with index does not exist.");
    EXPECT_EQ(ErrorOf([&] { QJKZL_ds_grid_get(result, index, 0, 0); }),
              "Data structure with index does not exist.");
  }
  QJRValue refused;
  EXPECT_EQ(ErrorOf([&] { QJKZL_ds_grid_create(refused, -1, 5); }),
            "ds_grid_create :: invalid ds_grid size (-1, 5)");
  // The error did not leave the handle unset: it reads as index -1, as with the built-in.
  EXPECT_EQ(RefIndexOf(refused.v64), -1);
}

// What a ds_grid_set call leaves behind: the console, the error, the result
// and every cell of a 3 x 2 grid.
struct GridSetOutcome {
  // The cells are listed row by row, each followed by ";", so two outcomes can be compared as
  // plain strings. The field stays empty when the handle names no live grid.
  std::string console, error, result, cells;
};

// A compiled ds_grid_set (which takes the quick write when it can) leaves
// exactly what the registered handler called on copies of its arguments
// leaves, in both modes, for writes it takes and writes it declines.
TEST_F(DsGridBuiltins, CompiledWritesMatchTheHandlerInBothModes) {
  const int index = Function_FindBuiltin("ds_grid_set");
  ASSERT_GE(index, 0);
  // Without a quick write there would be no second route to compare with the handler.
  ASSERT_NE(the_functions[index].f_quick, nullptr);
  // The four ways of naming the grid: its reference, its bare index, the reference of a grid
  // already destroyed, and a reference of the wrong type while the grid itself still exists.
  enum Handle { kRef, kNumber, kDead, kMap };
  // No expected outcomes are listed, since the handler's own result is the reference. Some rows
  // aim at conversions: 2.7 and 1.2 truncate to cell (2, 1), -0.5 truncates to 0 although it is
  // negative, and (1LL << 32) + 1 would turn into the valid column 1 if its upper half were
  // dropped.
  const struct Case {
    const char* name;
    Handle handle;
    std::vector<QJRValue> rest;  // after the grid
    bool stringResult;           // the result holds a string before the call
  } cases[] = {
      {"number inside", kRef, {N(1), N(1), N(5)}, false},
      {"string inside", kRef, {N(2), N(0), QJRValue("text")}, false},
      {"fractions truncate", kRef, {N(2.7), N(1.2), N(7)}, false},
      {"negative fraction", kRef, {N(-0.5), N(0), N(3)}, false},
      {"32-bit integers", kRef, {QJRValue(2), QJRValue(1), N(5)}, false},
      {"64-bit integers", kRef, {QJRValue(1LL), QJRValue(1LL), N(5)}, false},
      {"64-bit past 32 bits", kRef, {QJRValue((1LL << 32) + 1), QJRValue(0LL), N(5)}, false},
      {"negative integer", kRef, {QJRValue(-1), QJRValue(0), N(5)}, false},
      {"a boolean coordinate", kRef, {N(1), QJRValue(true), N(5)}, false},
      {"right of the grid", kRef, {N(3), N(0), N(1)}, false},
      {"above the grid", kRef, {N(0), N(-1), N(1)}, false},
      {"huge coordinate", kRef, {N(4294967296.0), N(0), N(1)}, false},
      {"grid as a number", kNumber, {N(0), N(1), N(4)}, false},
      {"destroyed grid", kDead, {N(0), N(0), N(1)}, false},
      {"a map handle", kMap, {N(0), N(0), N(1)}, false},
      {"coordinate as text", kRef, {QJRValue("1"), N(0), N(4)}, false},
      {"coordinate undefined", kRef, {QJRValue(), N(0), N(4)}, false},
      {"three arguments", kRef, {N(1), N(0)}, false},
      {"five arguments", kRef, {N(1), N(0), N(8), N(9)}, false},
      {"result held a string", kRef, {N(0), N(1), N(6)}, true},
  };
  // Each run rebuilds everything from empty pools, so both routes see a fresh grid with the same
  // index. Otherwise the second run would inherit the first one's cells and its messages would
  // name another grid.
  auto run = [&](const Case& c, bool compiled) {
    DataStructures_Reset();
    console_.text.clear();
    QJRValue grid = Grid(3, 2);
    if (c.handle == kDead) CallBuiltin("ds_grid_destroy", {grid});
    if (c.handle == kNumber) grid = N(RefIndexOf(grid.v64));
    if (c.handle == kMap) grid = CallBuiltin("ds_map_create", {});
    std::vector<QJRValue> arguments{grid};
    arguments.insert(arguments.end(), c.rest.begin(), c.rest.end());
    QJRValue result;
    if (c.stringResult) result = QJRValue("held");
    GridSetOutcome outcome;
    // The error is captured as text, not allowed to end the run, so failing cases are compared
    // like the others.
    outcome.error = ErrorOf([&] { CallCompiledOrHandler(compiled, index, arguments, result); });
    // The console is copied before the cells are read back, so that it holds what the call itself
    // printed.
    outcome.console = console_.text;
    outcome.result = TextForm(result);
    // A destroyed grid or a map cannot be read back through ds_grid_get, so these cases rest on
    // the console, error and result.
    if (c.handle != kDead && c.handle != kMap) {
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          outcome.cells += TextForm(CallBuiltin("ds_grid_get", {grid, N(x), N(y)})) + ";";
    }
    return outcome;
  };
  // The loop ends in fast mode; TearDown switches checking back on.
  for (const bool debug : {true, false}) {
    Setup_SetupDataStructureFunctions(debug);
    ASSERT_NE(the_functions[index].f_quick, nullptr) << "the mode switch keeps the quick write";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (debug ? " (checking)" : " (fast)"));
      const GridSetOutcome compiled = run(c, true);
      const GridSetOutcome handler = run(c, false);
      EXPECT_EQ(compiled.console, handler.console);
      EXPECT_EQ(compiled.error, handler.error);
      EXPECT_EQ(compiled.result, handler.result);
      EXPECT_EQ(compiled.cells, handler.cells);
    }
  }
}

TEST_F(DsGridBuiltins, OperationsAndQueriesAsScriptsCallThem) {
  const QJRValue grid = Grid(3, 3);
  const QJRValue other = Grid(2, 2);
  // The steps build on each other, so their order matters. After the clear, 9 cells of 1 sum to 9;
  // adding 4 to the centre gives 13, and doubling that 5 gives 18. Region corners may come in
  // either order and reach outside: (9, 0) to (2, 0) touches just cell (2, 0), turning 1 into 3
  // and the sum from 19 into 21.
  const struct {
    const char* name;
    std::vector<QJRValue> arguments;
    double sum;  // of the whole 3 x 3 grid afterwards
  } steps[] = {
      {"ds_grid_clear", {grid, N(1)}, 9},
      {"ds_grid_add", {grid, N(1), N(1), N(4)}, 13},
      {"ds_grid_multiply", {grid, N(1), N(1), N(2)}, 18},
      {"ds_grid_set_region", {grid, N(0), N(0), N(0), N(2), N(0)}, 15},
      {"ds_grid_add_region", {grid, N(2), N(2), N(1), N(1), N(1)}, 19},
      {"ds_grid_multiply_region", {grid, N(9), N(0), N(2), N(0), N(3)}, 21},
      {"ds_grid_set_disk", {grid, N(0), N(0), N(0.5), N(4)}, 25},
      {"ds_grid_add_disk", {grid, N(0), N(0), N(1), N(1)}, 28},
      {"ds_grid_multiply_disk", {grid, N(2), N(2), N(0.2), N(0)}, 26},
      {"ds_grid_set_grid_region", {other, grid, N(0), N(0), N(1), N(1), N(0), N(0)}, 26},
      {"ds_grid_add_grid_region", {grid, other, N(0), N(0), N(1), N(1), N(1), N(1)}, 26 + 5 + 2 + 1 + 11},
      {"ds_grid_multiply_grid_region", {grid, grid, N(0), N(0), N(0), N(0), N(2), N(2)}, 45 - 11 + 11 * 5},
  };
  // The sum is taken after each step, so a wrong operation is reported under its own name and not
  // at the end. The step that writes into the other grid must leave the sum at 26.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    CallBuiltin(step.name, step.arguments);
    EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {grid, N(0), N(0), N(2), N(2)}).val, step.sum);
  }
  // Rows 5 2 3 / 1 16 4 / 0 3 55, read back through the queries.
  EXPECT_EQ(CallBuiltin("ds_grid_get_max", {grid, N(0), N(0), N(2), N(2)}).val, 55);
  EXPECT_EQ(CallBuiltin("ds_grid_get_min", {grid, N(0), N(0), N(2), N(2)}).val, 0);
  EXPECT_EQ(CallBuiltin("ds_grid_get_mean", {grid, N(0), N(0), N(2), N(2)}).val, 89.0 / 9);
  // Radius 1 reaches the centre and its four direct neighbours. The corners are about 1.41 away
  // and stay out.
  EXPECT_EQ(CallBuiltin("ds_grid_get_disk_sum", {grid, N(1), N(1), N(1)}).val, 2 + 1 + 16 + 4 + 3);
  // A disk hanging over the edge is averaged over the cells it really covers: (5 + 2 + 1) / 3, not
  // divided by 5.
  EXPECT_EQ(CallBuiltin("ds_grid_get_disk_mean", {grid, N(0), N(0), N(1)}).val, 8.0 / 3);
  // The grid's 0 sits in the corner (0, 2), outside this disk, so the minimum is 1.
  EXPECT_EQ(CallBuiltin("ds_grid_get_disk_min", {grid, N(1), N(1), N(1)}).val, 1);
  // A radius of 0 still covers the centre cell.
  EXPECT_EQ(CallBuiltin("ds_grid_get_disk_max", {grid, N(2), N(2), N(0)}).val, 55);
  EXPECT_EQ(CallBuiltin("ds_grid_value_x", {grid, N(0), N(0), N(2), N(2), N(55)}).val, 2);
  EXPECT_EQ(CallBuiltin("ds_grid_value_y", {grid, N(0), N(0), N(2), N(2), N(3)}).val, 2)
      << "column by column: (1, 2) before (2, 0)";
  EXPECT_EQ(CallBuiltin("ds_grid_value_disk_y", {grid, N(1), N(1), N(2), N(55)}).val, 2);
  // The 4 is at (2, 1), exactly 1 from the centre, so the rim counts as inside.
  EXPECT_EQ(CallBuiltin("ds_grid_value_disk_x", {grid, N(1), N(1), N(1), N(4)}).val, 2);
  // The 55 is at (2, 2), outside this region, so a search must not look beyond its corners.
  EXPECT_EQ(CallBuiltin("ds_grid_value_exists", {grid, N(0), N(0), N(1), N(1), N(55)}).val, 0);
  EXPECT_EQ(CallBuiltin("ds_grid_value_disk_exists", {grid, N(0), N(0), N(9), N(16)}).val, 1);
}

TEST_F(DsGridBuiltins, SortShuffleResizeCopyAndText) {
  const QJRValue grid = Grid(1, 3);
  for (int y = 0; y < 3; ++y) CallBuiltin("ds_grid_set", {grid, N(0), N(y), N(y + 1)});
  // The column holds 1, 2, 3 from the top and becomes 3, 2, 1. The flag is passed as a boolean
  // value, not as a number.
  CallBuiltin("ds_grid_sort", {grid, N(0), QJRValue(BoolValue(0))});
  EXPECT_EQ(CallBuiltin("ds_grid_get", {grid, N(0), N(0)}).val, 3) << "false sorts descending";

  const QJRValue text = CallBuiltin("ds_grid_write", {grid});
  // The target is deliberately larger than the source, so a height of 3 after the read shows that
  // the text sets the size as well as the cells.
  const QJRValue copy = Grid(5, 5);
  CallBuiltin("ds_grid_read", {copy, text});
  EXPECT_EQ(CallBuiltin("ds_grid_height", {copy}).val, 3);
  EXPECT_EQ(CallBuiltin("ds_grid_get", {copy, N(0), N(2)}).val, 1);

  // Shrinking to one row keeps the 3 at the top, and the added column counts as 0, so the sum is
  // 3.
  CallBuiltin("ds_grid_resize", {copy, N(2), N(1)});
  EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {copy, N(0), N(0), N(1), N(0)}).val, 3);
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("ds_grid_resize", {copy, N(65536), N(65536)});
            }),
            "ds_grid_resize :: invalid ds_grid size (65536, 65536)");
  // Copying takes over the source's size too: the width goes from 2 back to 1.
  CallBuiltin("ds_grid_copy", {copy, grid});
  EXPECT_EQ(CallBuiltin("ds_grid_width", {copy}).val, 1);
  // The order after a shuffle cannot be predicted, so the test checks that the values survive: 1 +
  // 2 + 3 = 6.
  CallBuiltin("ds_grid_shuffle", {copy});
  EXPECT_EQ(CallBuiltin("ds_grid_get_sum", {copy, N(0), N(0), N(0), N(2)}).val, 6);

  CallBuiltin("ds_grid_destroy", {copy});
  // Index 1 is below the limit of 2 in the message, so it is refused because its grid is gone, not
  // because it is out of range.
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_grid_destroy", {copy}); }),
            "ds_grid_destroy argument 1 invalid reference to (ds_grid) - requested 1 max is 2");
  EXPECT_EQ(ErrorOf([&] { CallBuiltin("ds_grid_width", {CallBuiltin("ds_list_create", {})}); }),
            "ds_grid_width argument 1 incorrect type (ds_list) expecting a ds_grid");
}

TEST_F(DsGridBuiltins, MotionGridConversionGoesThroughTheInstalledRoutine) {
  const QJRValue grid = Grid(2, 2);
  // The grid itself is valid; with no routine installed, the call still answers with this error.
  EXPECT_EQ(ErrorOf([&] {
              CallBuiltin("ds_grid_to_mp_grid", {grid, N(3)});
            }),
            "ds_grid_to_mp_grid :: Invalid source or destination grid");
  // The lambda captures nothing, so it leaves what it received in static variables.
  static int seen[3];
  static bool withFunction;
  DsGrid_SetMotionGridConversion([](int mpGrid, int dsGrid, RValue* function) {
    seen[0] = mpGrid;
    seen[1] = dsGrid;
    withFunction = function != nullptr;
  });
  // The script passes the ds_grid first, while the routine receives the other index first. 3.7
  // arrives truncated to 3, and with two arguments the function pointer is null.
  CallBuiltin("ds_grid_to_mp_grid", {grid, N(3.7)});
  EXPECT_EQ(seen[0], 3);
  EXPECT_EQ(seen[1], 0);
  EXPECT_FALSE(withFunction);
}

}  // namespace
