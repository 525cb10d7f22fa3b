/*
 * Stores motion-planning grids and edits, draws and looks up their cells. The Motion_Grid
 * functions resolve a slot index through Motion_Grid_Data and forward to CGrid; a missing grid
 * makes the edits do nothing. Room coordinates become columns and rows by truncation and are
 * clamped to one cell beyond each side, and the range writers then cut the range to the grid
 * before indexing. The table owns the grids, and a slot keeps its index for as long as its grid
 * lives.
 */
#include "Files/Motion/MotionGrid.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "Files/Graphics/DrawPrimitives.h"
#include "Files/Instance/Instance.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {
constexpr uint32_t kGridBlockedColour = 0x0000FF;
constexpr uint32_t kGridFreeColour = 0x008000;
constexpr int kRotatedRectangleMask = 2;
// Cells a grid may hold: the counts come from scripts.
constexpr int64_t kMaxGridCells = std::numeric_limits<int32_t>::max();

std::vector<std::unique_ptr<CGrid>>& GridSlots() {
  static std::vector<std::unique_ptr<CGrid>> slots;
  return slots;
}

// Truncation toward zero of a quotient already kept within [-1, limit]: a
// box edge far outside the grid (or not a number) must not overflow the
// conversion.
int TruncatedCell(float quotient, int limit) {
  // Written as a negated comparison so that NaN also takes this exit. A quotient of -0.5 passes
  // and truncates to 0, the first cell.
  if (!(quotient > -1.0f)) return -1;
  if (quotient > float(limit)) return limit;
  return int(quotient);
}

bool MaskNeedsRectangleTests(const CInstance* instance) {
  if (instance->i_maskindex >= 0) return false;
  const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  return sprite != nullptr && sprite->i_collisionKind == kRotatedRectangleMask;
}
}  // namespace

// Expects counts and cell sizes of at least 1, which Motion_Grid_Create checks: the sizes are
// divisors in ColumnOf and RowOf.
CGrid::CGrid(int left, int top, int across, int down, int cellWidth, int cellHeight)
    : m_left(left),
      m_top(top),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_across(across),
      m_down(down),
      m_cells(size_t(across) * size_t(down), kGridCellFree) {}

int32_t CGrid::Cell(int h, int v) const {
  return Inside(h, v) ? m_cells[size_t(Index(h, v))] : kGridCellBlocked;
}

void CGrid::SetCell(int h, int v, int32_t value) {
  if (Inside(h, v)) m_cells[size_t(Index(h, v))] = value;
}

void CGrid::SetAll(int32_t value) { std::fill(m_cells.begin(), m_cells.end(), value); }

int CGrid::ColumnOf(int x) const {
  // Subtracted in 64 bits, so far-apart coordinates cannot overflow. With m_left 0 and cells 32
  // wide, x 31 gives 0, 32 gives 1, -10 gives 0 and -100 gives -3, clamped to -1.
  const int64_t column = (int64_t(x) - m_left) / m_cellWidth;
  return int(std::clamp<int64_t>(column, -1, m_across));
}

int CGrid::RowOf(int y) const {
  const int64_t row = (int64_t(y) - m_top) / m_cellHeight;
  return int(std::clamp<int64_t>(row, -1, m_down));
}

void CGrid::SetRectangle(int x1, int y1, int x2, int y2, int32_t value) {
  // Truncation toward zero: a coordinate less than a cell left of or above
  // the grid still maps to column or row 0.
  const int firstColumn = std::max(0, ColumnOf(std::min(x1, x2)));
  const int lastColumn = std::min(m_across - 1, ColumnOf(std::max(x1, x2)));
  const int firstRow = std::max(0, RowOf(std::min(y1, y2)));
  const int lastRow = std::min(m_down - 1, RowOf(std::max(y1, y2)));
  if (lastColumn < firstColumn || lastRow < firstRow) return;
  for (int h = firstColumn; h <= lastColumn; ++h)
    for (int v = firstRow; v <= lastRow; ++v) m_cells[size_t(Index(h, v))] = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
  // Box edges are exclusive unless collisions run in compatibility mode.
  const float e = g_Collision_Compatibility_Mode ? 0.0f : 0.0001f;
  instance->Maybe_Compute_BoundingBox(true);
  const InstanceBox box = instance->i_bbox;
  const float width = float(m_cellWidth), height = float(m_cellHeight);
  // With m_left 0 and cells 32 wide, a box from 32 to 64 covers column 1 alone, as 63.9999 / 32
  // truncates to 1; in compatibility mode the right edge gives 2 and column 2 is covered too.
  const int firstColumn = std::max(0, TruncatedCell((box.left + e - float(m_left)) / width, m_across));
  const int lastColumn =
      std::min(m_across - 1, TruncatedCell((box.right - e - float(m_left)) / width, m_across));
  const int firstRow = std::max(0, TruncatedCell((box.top + e - float(m_top)) / height, m_down));
  const int lastRow = std::min(m_down - 1, TruncatedCell((box.bottom - e - float(m_top)) / height, m_down));
  if (lastColumn < firstColumn || lastRow < firstRow) return;
  const bool testEachCell = precise || MaskNeedsRectangleTests(instance);
  for (int h = firstColumn; h <= lastColumn; ++h) {
    for (int v = firstRow; v <= lastRow; ++v) {
      int32_t& cell = m_cells[size_t(Index(h, v))];
      if (!testEachCell) {
        cell = kGridCellBlocked;
        continue;
      }
      // This function only adds blocked cells, so testing this one again could change nothing.
      if (cell == kGridCellBlocked) continue;
      const float x1 = float(m_left) + float(h) * width, y1 = float(m_top) + float(v) * height;
      // The tested rectangle stops one unit short of the next cell: column 1 of 32-wide cells
      // spans 32 to 63 when m_left is 0.
      if (instance->Collision_Rectangle(x1, y1, x1 + width - 1.0f, y1 + height - 1.0f, true))
        cell = kGridCellBlocked;
    }
  }
}

void CGrid::Draw() const {
  IDrawPrimitives* primitives = DrawPrimitives_Get();
  for (int h = 0; h < m_across; ++h) {
    for (int v = 0; v < m_down; ++v) {
      const float x = float(m_left) + float(h) * float(m_cellWidth);
      const float y = float(m_top) + float(v) * float(m_cellHeight);
      const bool blocked = m_cells[size_t(Index(h, v))] == kGridCellBlocked;
      primitives->FilledRectangle(x, y, x + float(m_cellWidth), y + float(m_cellHeight),
                                  blocked ? kGridBlockedColour : kGridFreeColour);
    }
  }
}

// ---- the grid table ----

int Motion_Grid_Create(int left, int top, int across, int down, int cellWidth, int cellHeight) {
  if (across < 1 || down < 1 || cellWidth < 1 || cellHeight < 1) return -1;
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass. The limit also
  // keeps the Index of a cell inside the grid within an int.
  if (int64_t(across) * down > kMaxGridCells) return -1;
  std::vector<std::unique_ptr<CGrid>>& slots = GridSlots();
  auto grid = std::make_unique<CGrid>(left, top, across, down, cellWidth, cellHeight);
  // With slots 0 to 2 in use and 1 destroyed, the next grid gets 1, so an old index may come to
  // name a new grid.
  const auto empty = std::find(slots.begin(), slots.end(), nullptr);
  if (empty != slots.end()) {
    *empty = std::move(grid);
    return int(empty - slots.begin());
  }
  slots.push_back(std::move(grid));
  return int(slots.size()) - 1;
}

CGrid* Motion_Grid_Data(int grid) {
  std::vector<std::unique_ptr<CGrid>>& slots = GridSlots();
  // The table keeps ownership. A growing table moves only the owning pointers, so the returned
  // address holds until this grid is destroyed.
  return grid >= 0 && grid < int(slots.size()) ? slots[size_t(grid)].get() : nullptr;
}

void Motion_Grid_Destroy(int grid) {
  if (Motion_Grid_Data(grid) != nullptr) GridSlots()[size_t(grid)].reset();
}

void Motion_Grid_ClearAll(int grid) {
  if (CGrid* g = Motion_Grid_Data(grid)) g->SetAll(kGridCellFree);
}

void Motion_Grid_ClearCell(int grid, int h, int v) {
  if (CGrid* g = Motion_Grid_Data(grid)) g->SetCell(h, v, kGridCellFree);
}

void Motion_Grid_AddCell(int grid, int h, int v) {
  if (CGrid* g = Motion_Grid_Data(grid)) g->SetCell(h, v, kGridCellBlocked);
}

int Motion_Grid_GetCell(int grid, int h, int v) {
  const CGrid* g = Motion_Grid_Data(grid);
  return g != nullptr ? g->Cell(h, v) : kGridCellBlocked;
}

void Motion_Grid_ClearRectangle(int grid, int x1, int y1, int x2, int y2) {
  if (CGrid* g = Motion_Grid_Data(grid)) g->SetRectangle(x1, y1, x2, y2, kGridCellFree);
}

void Motion_Grid_AddRectangle(int grid, int x1, int y1, int x2, int y2) {
  if (CGrid* g = Motion_Grid_Data(grid)) g->SetRectangle(x1, y1, x2, y2, kGridCellBlocked);
}

void Motion_Grid_AddInstance(int grid, CInstance* instance, bool precise) {
  CGrid* g = Motion_Grid_Data(grid);
  if (g != nullptr && instance != nullptr) g->AddInstance(instance, precise);
}

bool Motion_Grid_Path(int grid, CPath* path, int xstart, int ystart, int xgoal, int ygoal, bool diagonal) {
  // Not const: the search keeps its distances in the grid's own cells while it runs.
  CGrid* g = Motion_Grid_Data(grid);
  return g != nullptr && path != nullptr && g->FindPath(path, xstart, ystart, xgoal, ygoal, diagonal);
}

void Motion_Grid_Draw(int grid) {
  if (const CGrid* g = Motion_Grid_Data(grid)) g->Draw();
}

// For a table of grid, empty, grid, empty it returns 2, with highest 2 and slots 4.
int CountMpGridEntries(int* highest, int* slots) {
  const std::vector<std::unique_ptr<CGrid>>& table = GridSlots();
  int live = 0;
  *highest = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == nullptr) continue;
    ++live;
    *highest = int(i);
  }
  *slots = int(table.size());
  return live;
}

void FINALIZE_Motion_Grid() {
  // Clearing alone would keep the table's storage; numbering starts at 0 again afterwards.
  GridSlots().clear();
  GridSlots().shrink_to_fit();
}
