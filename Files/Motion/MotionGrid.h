// Motion-planning grids: rectangles of equal cells laid over the room, each
// cell free (0) or blocked (-1), and a breadth-first search for a path of
// cell centres between two points through free cells, with or without
// diagonal steps. Grids are addressed by slot index; the lowest empty slot
// is reused. Main thread only: searches share one queue.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CPath;

enum : int32_t { kGridCellFree = 0, kGridCellBlocked = -1 };

class CGrid {
 public:
  CGrid(int left, int top, int across, int down, int cellWidth, int cellHeight);

  // Cell (h, v) is cells[h * down + v]; outside cells read blocked and
  // ignore writes.
  int32_t Cell(int h, int v) const;
  void SetCell(int h, int v, int32_t value);
  void SetAll(int32_t value);
  // Every cell of the range of the rectangle (room coordinates, any corner
  // order) set to value.
  void SetRectangle(int x1, int y1, int x2, int y2, int32_t value);
  // Blocks the cells the instance's bounding box covers; with precise (or a
  // rotated-rectangle mask) only those its mask touches.
  void AddInstance(CInstance* instance, bool precise);
  // Writes a path from the start to the goal; false, leaving the path as it
  // was, when either lies outside the grid or on a blocked cell, or no way
  // through free cells joins them.
  bool FindPath(CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool diagonal);
  void Draw() const;

  bool Inside(int h, int v) const { return h >= 0 && h < m_across && v >= 0 && v < m_down; }
  int Across() const { return m_across; }
  int Down() const { return m_down; }

 private:
  int Index(int h, int v) const { return h * m_down + v; }
  // The column or row of a room coordinate, truncated toward zero.
  int ColumnOf(int x) const;
  int RowOf(int y) const;
  void BuildPath(CPath* path, int start, int goal, int xstart, int ystart, int xgoal, int ygoal,
                 bool diagonal);
  int StepBack(int cell, bool diagonal) const;

  int32_t m_left, m_top;
  int32_t m_cellWidth, m_cellHeight;
  int32_t m_across, m_down;
  std::vector<int32_t> m_cells;
};

// A new grid with every cell free; -1 (no grid) when a count or size is
// below 1 or the cell count does not fit.
int Motion_Grid_Create(int left, int top, int across, int down, int cellWidth, int cellHeight);
void Motion_Grid_Destroy(int grid);
// Null for a missing grid.
CGrid* Motion_Grid_Data(int grid);
void Motion_Grid_ClearAll(int grid);
void Motion_Grid_ClearCell(int grid, int h, int v);
void Motion_Grid_AddCell(int grid, int h, int v);
// -1 for a missing grid or a cell outside it.
int Motion_Grid_GetCell(int grid, int h, int v);
void Motion_Grid_ClearRectangle(int grid, int x1, int y1, int x2, int y2);
void Motion_Grid_AddRectangle(int grid, int x1, int y1, int x2, int y2);
void Motion_Grid_AddInstance(int grid, CInstance* instance, bool precise);
// False for a missing grid or path; otherwise as CGrid::FindPath.
bool Motion_Grid_Path(int grid, CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool diagonal);
// Every cell as a filled rectangle: blocked 0x0000FF, free 0x008000.
void Motion_Grid_Draw(int grid);
// Live grids; highest is the highest used slot (-1 when none), slots the table size.
int CountMpGridEntries(int* highest, int* slots);
// Deletes every grid and the table (program end; tests).
void FINALIZE_Motion_Grid();
