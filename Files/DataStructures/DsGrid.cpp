/*
 * Stores a two-dimensional grid of script values in one block, row after row, and carries out
 * operations on single cells, rectangles, disks and regions of another grid. Requested areas are
 * first clipped to the cells that exist. Before values that need it are written, a proxy is made
 * and put on the context stack as their owner, so the collector can follow them. Resize and Sort
 * move values bit by bit, so each value must end up with exactly one holder. The functions at the
 * end tie grids to pool slots.
 */
#include "Files/DataStructures/DsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/GuardedSort.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/Compare.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsSlots.h"

bool g_DebugMode = true;

namespace {

constexpr int kGridShuffleAttemptsPerCell = 8;

// Either bound is clamped before it becomes an int, so a centre or radius
// far outside the grid (or NaN) gives an empty range, never an overflow.
bool DiskBoundsOnAxis(double centre, double r, int size, int& low, int& high) {
  // Rounds outward and then clips: centre 1.5 and radius 1 on an axis of size 3 give 0 to 3, cut
  // to 0 to 2.
  const double from = std::max(std::floor(centre - r), 0.0);
  const double to = std::min(std::ceil(centre + r), static_cast<double>(size) - 1.0);
  // Written as a negation because any comparison with NaN is false, which must count as empty.
  if (!(from <= to)) return false;
  low = static_cast<int>(from);
  high = static_cast<int>(to);
  return true;
}

}  // namespace

// The product is taken in 64 bits, so 50000 by 50000 is seen as 2500000000 and refused instead of
// wrapping. A zero side is allowed.
bool CDS_Grid::SizeAllowed(int64_t width, int64_t height) {
  if (width < 0 || height < 0) return false;
  return width * height <= INT32_MAX;
}

CDS_Grid::CDS_Grid(int width, int height) { SetSize(width, height); }

// The cells go first because their count comes from the dimensions. Dropping the proxy then stops
// the collector from following it to a deleted grid.
CDS_Grid::~CDS_Grid() {
  ReleaseCells();
  m_width = 0;
  m_height = 0;
  DS_DropProxy(m_proxy);
}

void CDS_Grid::ReleaseCells() {
  if (m_cells == nullptr) return;
  DsSlots_Release(m_cells, 0, static_cast<int>(CellCount()));
  QJFree(m_cells);
  m_cells = nullptr;
}

// Discards the old contents, and must do so before the dimensions change. A side below 1 succeeds
// without cells; too many cells or a failed allocation leaves a 0 by 0 grid and returns false.
bool CDS_Grid::SetSize(int width, int height) {
  ReleaseCells();
  m_width = width;
  m_height = height;
  if (width < 1 || height < 1) return true;
  const int64_t count = static_cast<int64_t>(width) * height;
  if (count > INT32_MAX) {
    m_width = m_height = 0;
    return false;
  }
  m_cells = static_cast<RValue*>(QJAlloc(sizeof(RValue) * static_cast<size_t>(count)));
  if (m_cells == nullptr) {
    m_width = m_height = 0;
    return false;
  }
  // The block is raw memory; each cell must hold a valid value before it is assigned or released.
  for (int64_t i = 0; i < count; ++i) RValue_SetReal(&m_cells[i], 0.0);
  return true;
}

// Makes a proxy only when the value needs one; otherwise returns the current one, which may be
// null.
DS_GCProxy* CDS_Grid::ProxyFor(const RValue* value) {
  if (DS_NeedsProxy(*value)) DsSlots_EnsureProxy(m_proxy, DS_KIND_GRID, this);
  return m_proxy;
}

void CDS_Grid::StoreCounted(RValue& cell, const RValue* value) {
  DsSlots_Store(&cell, value, m_proxy, DS_KIND_GRID, this);
}

void CDS_Grid::Clear(const RValue* value) {
  ContextStackScope owner(ProxyFor(value));
  const int64_t count = CellCount();
  for (int64_t i = 0; i < count; ++i) RValue_Assign(&m_cells[i], value);
}

// Keeps the overlapping cells in place and fills new ones with 0. Going from 3 by 2 to 2 by 4
// drops column 2 and adds rows 2 and 3. On failure the old block and dimensions are put back.
bool CDS_Grid::Resize(int width, int height) {
  RValue* old = m_cells;
  const int oldWidth = m_width;
  const int oldHeight = m_height;
  const int64_t oldCount = CellCount();
  m_cells = nullptr;  // set aside: SetSize must not release them
  if (!SetSize(width, height)) {
    m_cells = old;
    m_width = oldWidth;
    m_height = oldHeight;
    return false;
  }
  if (old == nullptr) return true;
  for (int y = 0; y < oldHeight; ++y) {
    for (int x = 0; x < oldWidth; ++x) {
      RValue& cell = old[x + static_cast<int64_t>(y) * oldWidth];
      if (x < m_width && y < m_height && m_cells != nullptr) {
        Cell(x, y) = cell;  // moved: the count goes with it
        // The old cell becomes a plain number so that the release below does not drop the
        // reference that just moved.
        RValue_SetReal(&cell, 0.0);
      }
    }
  }
  DsSlots_Release(old, 0, static_cast<int>(oldCount));
  QJFree(old);
  return true;
}

// Assigning a grid to itself must return early, as SetSize would release the cells about to be
// copied. If the allocation fails, the size is 0 by 0 and the loop copies nothing.
void CDS_Grid::Assign(const CDS_Grid* source) {
  if (source == nullptr || source == this) return;
  SetSize(source->m_width, source->m_height);
  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_GRID, this);
  ContextStackScope owner(m_proxy);
  const int64_t count = CellCount();
  for (int64_t i = 0; i < count; ++i) RValue_Assign(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Cell_Operation(int gridId, int op, int x, int y, const RValue* value) {
  RValue* cell = Find(x, y);
  if (cell == nullptr) {
    rel_csol->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridId, x, y,
                     m_width, m_height);
    return;
  }
  ContextStackScope owner(ProxyFor(value));
  DoOperation(op, cell, value);
}

// Corners may come in either order. On a width of 4, x from 6 to 2 becomes 2 to 3, while 5 to 7
// becomes 5 to 3, an empty range.
DsGridRange CDS_Grid::Rectangle(int x1, int y1, int x2, int y2) const {
  if (m_cells == nullptr) return {0, 0, -1, -1};
  return {std::max(std::min(x1, x2), 0), std::max(std::min(y1, y2), 0),
          std::min(std::max(x1, x2), m_width - 1), std::min(std::max(y1, y2), m_height - 1)};
}

DsGridRange CDS_Grid::DiskBox(double cx, double cy, double r) const {
  DsGridRange box{0, 0, -1, -1};
  if (m_cells == nullptr) return box;
  // The x axis may already have written its bounds when the y axis fails, so a fresh empty range
  // is returned instead of box.
  if (!DiskBoundsOnAxis(cx, r, m_width, box.x1, box.x2) || !DiskBoundsOnAxis(cy, r, m_height, box.y1, box.y2))
    return {0, 0, -1, -1};
  return box;
}

void CDS_Grid::Region_Operation(int op, int x1, int y1, int x2, int y2, const RValue* value) {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  if (range.Empty()) return;
  ContextStackScope owner(ProxyFor(value));
  for (int x = range.x1; x <= range.x2; ++x) {
    for (int y = range.y1; y <= range.y2; ++y) DoOperation(op, &Cell(x, y), value);
  }
}

void CDS_Grid::Disk_Operation(int op, double cx, double cy, double r, const RValue* value) {
  const DsGridRange box = DiskBox(cx, cy, r);
  if (box.Empty()) return;
  ContextStackScope owner(ProxyFor(value));
  for (int x = box.x1; x <= box.x2; ++x) {
    for (int y = box.y1; y <= box.y2; ++y) {
      // The box is only a coarse limit; InDisk decides for each cell in it.
      if (InDisk(x, y, cx, cy, r)) DoOperation(op, &Cell(x, y), value);
    }
  }
}

void CDS_Grid::Grid_Operation(int op, const CDS_Grid* source, int x1, int y1, int x2, int y2, int xpos,
                              int ypos) {
  if (source == nullptr || source->m_cells == nullptr || m_cells == nullptr) return;
  // 64-bit throughout: a placement near the int limits must not wrap.
  int64_t startX = std::max(std::min(x1, x2), 0);
  int64_t startY = std::max(std::min(y1, y2), 0);
  int64_t endX = std::min(std::max(x1, x2), source->m_width - 1);
  int64_t endY = std::min(std::max(y1, y2), source->m_height - 1);
  // A negative position skips the source cells that would land before the edge: with columns 0 to
  // 3 and xpos -1, columns 1 to 3 go to 0 to 2.
  if (xpos < 0) startX -= xpos;
  if (ypos < 0) startY -= ypos;
  const int64_t destX = std::max(xpos, 0);
  const int64_t destY = std::max(ypos, 0);
  const int64_t dx = destX - startX;
  const int64_t dy = destY - startY;
  // Cuts off what would pass the far edge: with width 5, columns 0 to 3 and xpos 3, dx is 3 and
  // endX becomes 1, so columns 3 and 4 are written.
  endX = std::min(endX, m_width - 1 - dx);
  endY = std::min(endY, m_height - 1 - dy);
  if (startX > endX || startY > endY) return;

  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_GRID, this);
  ContextStackScope owner(m_proxy);
  // Walk away from the destination so a cell of the same grid is read
  // before the operation overwrites it.
  const int64_t stepX = destX <= startX ? 1 : -1;
  // Moving rows 0 to 2 down by one in the same grid runs 2, 1, 0, so row 2 is read before row 1
  // lands on it.
  const int64_t stepY = destY <= startY ? 1 : -1;
  const int64_t countX = endX - startX + 1;
  const int64_t countY = endY - startY + 1;
  for (int64_t i = 0; i < countX; ++i) {
    const int64_t x = stepX > 0 ? startX + i : endX - i;
    for (int64_t j = 0; j < countY; ++j) {
      const int64_t y = stepY > 0 ? startY + j : endY - j;
      RValue* target = Find(static_cast<int>(x + dx), static_cast<int>(y + dy));
      const RValue* cell = source->Find(static_cast<int>(x), static_cast<int>(y));
      if (target != nullptr && cell != nullptr) DoOperation(op, target, cell);
    }
  }
}

void CDS_Grid::Shuffle() {
  if (m_cells == nullptr) return;
  // A 4 by 5 grid makes 160 attempts. One that draws the same cell twice still counts and still
  // uses four random numbers.
  for (int64_t attempt = 0; attempt < CellCount() * kGridShuffleAttemptsPerCell; ++attempt) {
    // One draw per statement: the order is part of what a seed reproduces.
    const int x1 = static_cast<int>(QJRandom(m_width));
    const int x2 = static_cast<int>(QJRandom(m_width));
    const int y1 = static_cast<int>(QJRandom(m_height));
    const int y2 = static_cast<int>(QJRandom(m_height));
    if (x1 == x2 && y1 == y2) continue;
    std::swap(Cell(x1, y1), Cell(x2, y2));
  }
}

// Sorts row numbers by the chosen column first, then moves whole rows, so the cells of a row stay
// together.
void CDS_Grid::Sort(int column, int direction) {
  if (column < 0 || column >= m_width || m_cells == nullptr) return;
  const int height = m_height;
  int* rows = static_cast<int*>(QJAlloc(sizeof(int) * static_cast<size_t>(height)));
  for (int i = 0; i < height; ++i) rows[i] = i;
  // Undefined against a value answers "less" both ways, and numbers compare
  // within a tolerance: no strict order, so the sort must stay in range.
  GuardedSort(rows, static_cast<size_t>(height), [this, column, direction](int a, int b) {
    int order = QJCompareVal(Cell(column, a), Cell(column, b), theprec, false);
    if (order == -2) order = -1;
    // A positive direction puts smaller values first and a negative one larger values; with 0 no
    // row comes before another.
    return order * direction < 0;
  });
  const size_t bytes = sizeof(RValue) * static_cast<size_t>(CellCount());
  RValue* old = static_cast<RValue*>(QJAlloc(bytes));
  std::memcpy(static_cast<void*>(old), m_cells, bytes);
  // Whole rows move: the values keep their counts.
  for (int i = 0; i < height; ++i) {
    if (rows[i] == i) continue;
    // Reads from the copy because the grid's own rows are being overwritten: with rows 2, 0, 1,
    // row 0 receives old row 2.
    std::memcpy(static_cast<void*>(&Cell(0, i)), &old[static_cast<int64_t>(rows[i]) * m_width],
                sizeof(RValue) * static_cast<size_t>(m_width));
  }
  // Frees only the memory: the values now live in the grid, and releasing them here would drop
  // references it still holds.
  QJFree(old);
  QJFree(rows);
}

void CDS_Grid::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  const int64_t count = CellCount();
  for (int64_t i = 0; i < count; ++i) DS_MarkHeldObject(m_cells[i], bitmap, slotCount);
}

void CDS_Grid::Mark4GC() const {
  const int64_t count = CellCount();
  for (int64_t i = 0; i < count; ++i) AddGCRefRValue(&m_cells[i], m_proxy);
}

CDS_Grid* DsGrid_At(int index) { return Function_Data_Structures::thegrids.At(index); }

int DsGrid_Create(int width, int height) {
  if (CDS_Grid::SizeAllowed(width, height)) {
    CDS_Grid* grid = new CDS_Grid(width, height);
    // A grid without cells is valid only if a side is 0; otherwise the allocation failed.
    if (grid->HasCells() || width == 0 || height == 0) {
      DsPool<CDS_Grid>& pool = Function_Data_Structures::thegrids;
      const int index = pool.FindFree();
      pool.items[index] = grid;
      return index;
    }
    delete grid;  // the memory manager could not give the cells
  }
  QJError("ds_grid_create :: invalid ds_grid size (%d, %d)", width, height);
  return -1;
}

void DsGrid_Destroy(int index) {
  DsPool<CDS_Grid>& pool = Function_Data_Structures::thegrids;
  CDS_Grid* grid = pool.At(index);
  if (grid == nullptr) return;
  // The slot is emptied before the delete, so the pool does not point to a deleted grid.
  pool.Empty(index);
  delete grid;
}
