// Copying a motion grid's cells to and from a data-structure grid. The
// conversions see data-structure grids only through IMotionDataGrids, which
// the data-structure grids install; with nothing installed no data grid
// exists and every conversion reports an invalid grid.
#pragma once

struct RValue;

class IMotionDataGrids {
 public:
  virtual ~IMotionDataGrids() = default;
  // False when no data grid has this index.
  virtual bool Size(int grid, int* width, int* height) = 0;
  // The value at (x, y) of an existing grid, inside it.
  virtual const RValue* Get(int grid, int x, int y) = 0;
  virtual void SetReal(int grid, int x, int y, double value) = 0;
};

// Null: no data grids again.
void Motion_SetDataGrids(IMotionDataGrids* grids);

// Each cell (0 free, -1 blocked) as a number at (h, v) of the data grid.
// Raises a script error for a missing grid or a size that differs.
void Motion_Grid_to_dsGrid(int grid, int dataGrid);
// Each cell blocked or freed from the data grid's value at (h, v): with a
// function (callable value; null or not callable: none), blocked when
// function(value, h, v) is true, else when the value as a number is not 0
// (NaN included). Raises a script error for a missing grid or a size that
// differs.
void Motion_Grid_from_dsGrid(int grid, int dataGrid, RValue* function);
