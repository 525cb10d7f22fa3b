#include "Files/Motion/MotionDataGrids.h"

#include <cmath>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Motion/MotionGrid.h"

namespace {
IMotionDataGrids* g_motionDataGrids = nullptr;

// The motion grid of an existing pair of grids of one size; null, after the
// script error of the conversion, otherwise.
CGrid* MatchingGrids(int grid, int dataGrid, const char* invalid, const char* sizesDiffer) {
  CGrid* cells = Motion_Grid_Data(grid);
  int width = 0, height = 0;
  if (cells == nullptr || g_motionDataGrids == nullptr || dataGrid < 0 ||
      !g_motionDataGrids->Size(dataGrid, &width, &height)) {
    QJError("%s", invalid);
    return nullptr;
  }
  if (width != cells->Across() || height != cells->Down()) {
    QJError("%s", sizesDiffer);
    return nullptr;
  }
  return cells;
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
  ~CellCall() {
    FREE_RValue(&result);
    FREE_RValue(&arguments[0]);
  }
  CellCall(const CellCall&) = delete;
  CellCall& operator=(const CellCall&) = delete;
};

bool BlocksCell(const RValue* value, int h, int v, RValue* function) {
  if (function == nullptr) {
    const double number = REAL_RValue_Ex(value);
    return number != 0.0;  // NaN too
  }
  CellCall call(value, h, v);
  RValue* pointers[3] = {&call.arguments[0], &call.arguments[1], &call.arguments[2]};
  QJKZL_CallMethod(nullptr, nullptr, call.result, 3, function, pointers);
  return BOOL_RValue(&call.result);
}
}  // namespace

void Motion_SetDataGrids(IMotionDataGrids* grids) { g_motionDataGrids = grids; }

void Motion_Grid_to_dsGrid(int grid, int dataGrid) {
  const CGrid* cells = MatchingGrids(grid, dataGrid, "Invalid source or destination grid",
                                     "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
  if (cells == nullptr) return;
  for (int v = 0; v < cells->Down(); ++v)
    for (int h = 0; h < cells->Across(); ++h) g_motionDataGrids->SetReal(dataGrid, h, v, cells->Cell(h, v));
}

void Motion_Grid_from_dsGrid(int grid, int dataGrid, RValue* function) {
  CGrid* cells = MatchingGrids(grid, dataGrid, "ds_grid_to_mp_grid :: Invalid source or destination grid",
                               "ds_grid_to_mp_grid :: Error, grid sizes do not match");
  if (cells == nullptr) return;
  if (function != nullptr && !RValue_IsCallable(function)) function = nullptr;
  for (int v = 0; v < cells->Down(); ++v) {
    for (int h = 0; h < cells->Across(); ++h) {
      const bool blocked = BlocksCell(g_motionDataGrids->Get(dataGrid, h, v), h, v, function);
      cells->SetCell(h, v, blocked ? kGridCellBlocked : kGridCellFree);
    }
  }
}
