/*
 * Converts between motion grids and data grids cell by cell. Both directions first resolve the two
 * indices through MatchingGrids and return early on a null pair, so the loops can rely on equal
 * sizes. Reading back from a data grid asks BlocksCell about each value, which either tests the
 * number or calls the script function through a CellCall. A grid written out and read back without
 * a function keeps its cells, since -1 reads as blocked and 0 as free.
 */
#include "Files/Motion/MotionDataGrids.h"

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/Motion/MotionGrid.h"

namespace {

struct GridPair {
  CGrid* cells = nullptr;
  CDS_Grid* data = nullptr;
};

// An existing pair of grids of one size; both null, after the script error
// of the conversion, otherwise.
GridPair MatchingGrids(int grid, int dataGrid, const char* invalid, const char* sizesDiffer) {
  GridPair pair{Motion_Grid_Data(grid), DsGrid_At(dataGrid)};
  if (pair.cells == nullptr || pair.data == nullptr) {
    QJError("%s", invalid);
    return {};
  }
  // Width and height are compared separately: a 10 by 8 motion grid and an 8 by 10 data grid are
  // refused although both hold 80 cells.
  if (pair.data->Width() != pair.cells->Across() || pair.data->Height() != pair.cells->Down()) {
    QJError("%s", sizesDiffer);
    return {};
  }
  return pair;
}

// The three arguments of a cell's call and its result, released on every
// way out (the function may raise a script error).
struct CellCall {
  RValue arguments[3];
  RValue result;
  CellCall(const RValue* value, int h, int v) {
    RValue_SetUndefined(&arguments[0]);
    COPY_RValue(&arguments[0], value);
    RValue_SetReal(&arguments[1], h);
    RValue_SetReal(&arguments[2], v);
    RValue_SetUndefined(&result);
  }
  // Only the copied value and the result may hold something to release; arguments 1 and 2 are
  // plain reals.
  ~CellCall() {
    FREE_RValue(&result);
    FREE_RValue(&arguments[0]);
  }
  CellCall(const CellCall&) = delete;
  CellCall& operator=(const CellCall&) = delete;
};

bool BlocksCell(const RValue* value, int h, int v, RValue* function) {
  if (function == nullptr) {
    // A number other than 0 blocks, so 0.5 and -1 both do.
    const double number = REAL_RValue_Ex(value);
    return number != 0.0;  // NaN too
  }
  CellCall call(value, h, v);
  RValue* pointers[3] = {&call.arguments[0], &call.arguments[1], &call.arguments[2]};
  QJKZL_CallMethod(nullptr, nullptr, call.result, 3, function, pointers);
  return BOOL_RValue(&call.result);
}
}  // namespace

void Motion_Grid_to_dsGrid(int grid, int dataGrid) {
  const GridPair pair = MatchingGrids(grid, dataGrid, "Invalid source or destination grid",
                                      "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
  if (pair.cells == nullptr) return;
  for (int v = 0; v < pair.cells->Down(); ++v) {
    for (int h = 0; h < pair.cells->Across(); ++h) {
      RValue cell;
      RValue_SetReal(&cell, pair.cells->Cell(h, v));
      pair.data->Set(h, v, &cell);
    }
  }
}

void Motion_Grid_from_dsGrid(int grid, int dataGrid, RValue* function) {
  const GridPair pair =
      MatchingGrids(grid, dataGrid, "ds_grid_to_mp_grid :: Invalid source or destination grid",
                    "ds_grid_to_mp_grid :: Error, grid sizes do not match");
  if (pair.cells == nullptr) return;
  // A value that is not callable is dropped once here, so the cells are then judged by their
  // numbers.
  if (function != nullptr && !RValue_IsCallable(function)) function = nullptr;
  for (int v = 0; v < pair.cells->Down(); ++v) {
    for (int h = 0; h < pair.cells->Across(); ++h) {
      const bool blocked = BlocksCell(&pair.data->Cell(h, v), h, v, function);
      pair.cells->SetCell(h, v, blocked ? kGridCellBlocked : kGridCellFree);
    }
  }
}
