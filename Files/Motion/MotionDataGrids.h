// Copying a motion grid's cells to and from a data-structure grid (ds_grid),
// both addressed by slot index.
#pragma once

struct RValue;

// Each cell (0 free, -1 blocked) as a number at (h, v) of the data grid.
// Raises a script error for a missing grid or a size that differs.
void Motion_Grid_to_dsGrid(int grid, int dataGrid);
// Each cell blocked or freed from the data grid's value at (h, v): with a
// function (callable value; null or not callable: none), blocked when
// function(value, h, v) is true, else when the value as a number is not 0
// (NaN included). Raises a script error for a missing grid or a size that
// differs.
void Motion_Grid_from_dsGrid(int grid, int dataGrid, RValue* function);
