// The read-only grid queries: sums, means, extremes and value searches over a
// rectangle or a disk. They change no cell.
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Compare.h"
#include "Files/DataStructures/DsGrid.h"

namespace {

// Walks the cells of a rectangle (every cell) or a disk (the cells inside
// it), x outer ascending, y inner ascending, until visit answers false.
template <typename Visit>
void GridWalkRectangle(const CDS_Grid& grid, const DsGridRange& range, Visit&& visit) {
  for (int x = range.x1; x <= range.x2; ++x) {
    for (int y = range.y1; y <= range.y2; ++y) {
      if (!visit(x, y, grid.Cell(x, y))) return;
    }
  }
}

template <typename Visit>
void GridWalkDisk(const CDS_Grid& grid, double cx, double cy, double r, Visit&& visit) {
  const DsGridRange box = grid.DiskBox(cx, cy, r);
  GridWalkRectangle(grid, box, [&](int x, int y, RValue& cell) {
    return !CDS_Grid::InDisk(x, y, cx, cy, r) || visit(x, y, cell);
  });
}

// The kinds a mixed-kind warning looks at: a string (its kind word exactly
// 1) against anything else.
bool GridStringMeetsOther(const RValue& a, const RValue& b) {
  return (a.kind == VALUE_STRING) != (b.kind == VALUE_STRING);
}

enum class GridExtreme { kMax, kMin };

// The first visited cell is the best; a later one replaces it only when it
// compares strictly beyond (so ties keep the earlier cell). Undefined met
// (-2) makes the newer cell the maximum and never the minimum.
template <typename Walk>
void GridFindExtreme(RValue& out, GridExtreme which, const char* warning, Walk&& walk) {
  const RValue* best = nullptr;
  bool mixed = false;
  walk([&](int, int, RValue& cell) {
    if (best == nullptr) {
      best = &cell;
      return true;
    }
    if (GridStringMeetsOther(*best, cell)) mixed = true;
    const int order = QJCompareVal(*best, cell, theprec, false);
    if (which == GridExtreme::kMax ? order < 0 : order > 0) best = &cell;
    return true;
  });
  if (g_DebugMode && mixed) rel_csol->Output("%s", warning);
  if (best != nullptr) RValue_Assign(&out, best);
}

constexpr const char* kMixedMaxWarning =
    "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n";
constexpr const char* kMixedMinWarning =
    "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n";
constexpr const char* kMixedDiskMinWarning =
    "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n";

enum class GridSearch { kExists, kX, kY };

template <typename Walk>
void GridFindValue(RValue& out, GridSearch what, const RValue* value, Walk&& walk) {
  RValue_SetReal(&out, what == GridSearch::kExists ? 0.0 : -1.0);
  walk([&](int x, int y, RValue& cell) {
    if (QJCompareVal(cell, *value, theprec, false) != 0) return true;
    RValue_SetReal(&out, what == GridSearch::kExists ? 1.0 : what == GridSearch::kX ? x : y);
    return false;
  });
}

}  // namespace

void CDS_Grid::Get_Sum(RValue& out, int x1, int y1, int x2, int y2) const {
  RValue_SetReal(&out, 0.0);
  double sum = 0;
  // A cell that is no number raises the reader's type error.
  GridWalkRectangle(*this, Rectangle(x1, y1, x2, y2), [&](int, int, RValue& cell) {
    sum += QJGetReal(&cell, 0);
    return true;
  });
  out.val = sum;
}

void CDS_Grid::Get_Mean(RValue& out, int x1, int y1, int x2, int y2) const {
  RValue_SetReal(&out, 0.0);
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  if (range.Empty()) return;
  Get_Sum(out, x1, y1, x2, y2);
  out.val /= static_cast<double>(range.x2 - range.x1 + 1) * (range.y2 - range.y1 + 1);
}

void CDS_Grid::Get_Max(RValue& out, int x1, int y1, int x2, int y2) const {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  GridFindExtreme(out, GridExtreme::kMax, kMixedMaxWarning,
                  [&](auto&& visit) { GridWalkRectangle(*this, range, visit); });
}

void CDS_Grid::Get_Min(RValue& out, int x1, int y1, int x2, int y2) const {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  GridFindExtreme(out, GridExtreme::kMin, kMixedMinWarning,
                  [&](auto&& visit) { GridWalkRectangle(*this, range, visit); });
}

void CDS_Grid::Value_Exists(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  GridFindValue(out, GridSearch::kExists, value,
                [&](auto&& visit) { GridWalkRectangle(*this, range, visit); });
}

void CDS_Grid::Value_X(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  GridFindValue(out, GridSearch::kX, value, [&](auto&& visit) { GridWalkRectangle(*this, range, visit); });
}

void CDS_Grid::Value_Y(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const {
  const DsGridRange range = Rectangle(x1, y1, x2, y2);
  GridFindValue(out, GridSearch::kY, value, [&](auto&& visit) { GridWalkRectangle(*this, range, visit); });
}

// The disk forms add plain numbers only (kind word exactly 0) and never raise.
void CDS_Grid::Get_Disk_Sum(RValue& out, double cx, double cy, double r) const {
  RValue_SetReal(&out, 0.0);
  GridWalkDisk(*this, cx, cy, r, [&](int, int, RValue& cell) {
    if (cell.kind == VALUE_REAL) out.val += cell.val;
    return true;
  });
}

void CDS_Grid::Get_Disk_Mean(RValue& out, double cx, double cy, double r) const {
  RValue_SetReal(&out, 0.0);
  double sum = 0;
  int counted = 0;
  GridWalkDisk(*this, cx, cy, r, [&](int, int, RValue& cell) {
    if (cell.kind != VALUE_REAL) return true;
    sum += cell.val;
    ++counted;
    return true;
  });
  if (counted > 0) out.val = sum / counted;
}

void CDS_Grid::Get_Disk_Max(RValue& out, double cx, double cy, double r) const {
  GridFindExtreme(out, GridExtreme::kMax, kMixedMaxWarning,
                  [&](auto&& visit) { GridWalkDisk(*this, cx, cy, r, visit); });
}

void CDS_Grid::Get_Disk_Min(RValue& out, double cx, double cy, double r) const {
  GridFindExtreme(out, GridExtreme::kMin, kMixedDiskMinWarning,
                  [&](auto&& visit) { GridWalkDisk(*this, cx, cy, r, visit); });
}

void CDS_Grid::Value_Disk_Exists(RValue& out, double cx, double cy, double r, const RValue* value) const {
  GridFindValue(out, GridSearch::kExists, value,
                [&](auto&& visit) { GridWalkDisk(*this, cx, cy, r, visit); });
}

void CDS_Grid::Value_Disk_X(RValue& out, double cx, double cy, double r, const RValue* value) const {
  GridFindValue(out, GridSearch::kX, value, [&](auto&& visit) { GridWalkDisk(*this, cx, cy, r, visit); });
}

void CDS_Grid::Value_Disk_Y(RValue& out, double cx, double cy, double r, const RValue* value) const {
  GridFindValue(out, GridSearch::kY, value, [&](auto&& visit) { GridWalkDisk(*this, cx, cy, r, visit); });
}
