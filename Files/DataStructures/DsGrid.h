// CDS_Grid: the storage behind a ds_grid handle, a fixed rectangle of script
// values. Cell (x, y) is slot x + y * width (rows one after another); a grid
// whose width or height is below 1 keeps those dimensions and has no cells.
//
// Rectangles given by two corners are normalised (either corner may be the
// smaller) and clipped to the grid; disks cover the cells whose centre lies
// within the radius. Every walk over a rectangle or disk visits x outer
// ascending, y inner ascending, so "the first cell" is the one of smallest x,
// then smallest y.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class DS_GCProxy;

// The runner's debug-mode flag: on at start (the checking grid access is
// live), turned off by the release-mode switch. The grid queries' mixed-kind
// warnings and the compiled scripts' grid entries read it.
extern bool g_DebugMode;

// Operation codes of the cell, region, disk and grid-region operations.
enum : int { DS_GRID_SET = 1, DS_GRID_ADD = 2, DS_GRID_MULTIPLY = 3 };

// A rectangle of cells after normalising and clipping (empty when x1 > x2 or
// y1 > y2).
struct DsGridRange {
  int x1, y1, x2, y2;
  bool Empty() const { return x1 > x2 || y1 > y2; }
};

class CDS_Grid {
 public:
  // Whether a grid of that size can be made: neither side negative, and the
  // cell count fits 32 bits. (Whether the memory is there is SetSize's answer.)
  static bool SizeAllowed(int64_t width, int64_t height);

  // A grid of zeros; a size the memory manager cannot give leaves it with no
  // cells (check HasCells / Create instead where that matters).
  CDS_Grid(int width, int height);
  // Every cell released, width and height 0, the proxy detached.
  ~CDS_Grid();
  CDS_Grid(const CDS_Grid&) = delete;
  CDS_Grid& operator=(const CDS_Grid&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool HasCells() const { return m_cells != nullptr; }
  DS_GCProxy* Proxy() const { return m_proxy; }
  // Cell (x, y); the caller guarantees 0 <= x < width, 0 <= y < height.
  RValue& Cell(int x, int y) const { return m_cells[x + static_cast<int64_t>(y) * m_width]; }
  // The cell, or null when (x, y) lies outside the grid: one unsigned compare
  // per side, so negative coordinates are outside too.
  RValue* Find(int x, int y) const {
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(m_width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(m_height) || m_cells == nullptr)
      return nullptr;
    return &Cell(x, y);
  }

  // Every cell released; the new cells are the number 0. A width or height
  // below 1 keeps the dimensions with no cells. False (and no cells, the
  // dimensions 0) when the cells cannot be had.
  bool SetSize(int width, int height);
  // Stores a copy of the value into cell (x, y) (inside the grid), creating
  // the proxy first when the value must be seen by the collector. A number
  // over a cell holding no counted value is the common case of the game's
  // hot path: copied here, with nothing to release, count or hint.
  void Set(int x, int y, const RValue* value) {
    RValue& cell = Cell(x, y);
    if (IsPlainNumberKind(value->kind) && !KindIsReference(cell.kind)) {
      cell.v64 = value->v64;
      cell.flags = value->flags;
      cell.kind = value->kind;
      return;
    }
    StoreCounted(cell, value);
  }
  // result (released first) becomes a copy of cell (x, y), inside the grid.
  // A number over an uncounted result is the common case: copied here, so
  // the game's hot path does not wait on the general assignment.
  void Get(int x, int y, RValue* result) const {
    const RValue& cell = Cell(x, y);
    if (IsPlainNumberKind(cell.kind) && !KindIsReference(result->kind)) {
      result->v64 = cell.v64;
      result->flags = cell.flags;
      result->kind = cell.kind;
      return;
    }
    RValue_Assign(result, &cell);
  }
  // Every cell becomes a copy of the value.
  void Clear(const RValue* value);
  // Keeps the overlapping cells, the rest are released; new cells are 0.
  // False, and the grid unchanged, when the new size cannot be had.
  bool Resize(int width, int height);
  // A copy of source: its size and a copy of every cell.
  void Assign(const CDS_Grid* source);

  // DoOperation(op, cell, value) on one cell; outside the grid rel_csol
  // prints "Grid <gridId>, index out of bounds writing ..." and nothing else
  // happens.
  void Cell_Operation(int gridId, int op, int x, int y, const RValue* value);
  void Region_Operation(int op, int x1, int y1, int x2, int y2, const RValue* value);
  void Disk_Operation(int op, double cx, double cy, double r, const RValue* value);
  // DoOperation(op, destination cell, source cell) with the source's
  // rectangle landing with its top-left corner at (xpos, ypos). Source may be
  // this grid: cells are visited so each is read before it is overwritten.
  void Grid_Operation(int op, const CDS_Grid* source, int x1, int y1, int x2, int y2, int xpos, int ypos);
  // width * height * 8 attempts, each exchanging two random cells.
  void Shuffle();
  // Reorders whole rows by the values in one column: direction 1 ascending,
  // -1 descending. A column outside the grid changes nothing.
  void Sort(int column, int direction);

  // The normalised, clipped rectangle, and the bounding box of a disk.
  DsGridRange Rectangle(int x1, int y1, int x2, int y2) const;
  DsGridRange DiskBox(double cx, double cy, double r) const;
  // Whether cell (x, y) lies in the disk.
  static bool InDisk(int x, int y, double cx, double cy, double r) {
    const double dx = x - cx;
    const double dy = y - cy;
    return r * r >= dx * dx + dy * dy;
  }

  // Queries (DsGridQueries.cpp). out is set to a number first, without
  // releasing what it held, except by the extremes, which leave it untouched
  // when no cell is visited and otherwise release it and copy the best cell.
  void Get_Sum(RValue& out, int x1, int y1, int x2, int y2) const;
  void Get_Mean(RValue& out, int x1, int y1, int x2, int y2) const;
  void Get_Max(RValue& out, int x1, int y1, int x2, int y2) const;
  void Get_Min(RValue& out, int x1, int y1, int x2, int y2) const;
  void Value_Exists(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const;
  void Value_X(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const;
  void Value_Y(RValue& out, int x1, int y1, int x2, int y2, const RValue* value) const;
  void Get_Disk_Sum(RValue& out, double cx, double cy, double r) const;
  void Get_Disk_Mean(RValue& out, double cx, double cy, double r) const;
  void Get_Disk_Max(RValue& out, double cx, double cy, double r) const;
  void Get_Disk_Min(RValue& out, double cx, double cy, double r) const;
  void Value_Disk_Exists(RValue& out, double cx, double cy, double r, const RValue* value) const;
  void Value_Disk_X(RValue& out, double cx, double cy, double r, const RValue* value) const;
  void Value_Disk_Y(RValue& out, double cx, double cy, double r, const RValue* value) const;

  // Tag 603: width, height, then the cells column by column.
  void WriteToString(const char*& out) const;
  // Tags 601..603 (oldFormat: every value read as a text). False, and the
  // grid untouched, for another tag or a refused record.
  bool ReadFromString(const char* text, bool oldFormat);

  // Collector hooks, as the other structures: mark the objects held (not
  // their members), and queue every cell owned by the proxy.
  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  void Mark4GC() const;

 private:
  int64_t CellCount() const { return m_cells != nullptr ? static_cast<int64_t>(m_width) * m_height : 0; }
  static bool IsPlainNumberKind(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
  }
  void StoreCounted(RValue& cell, const RValue* value);
  void ReleaseCells();
  // The proxy when the value needs one (created then), else the current one.
  DS_GCProxy* ProxyFor(const RValue* value);

  RValue* m_cells = nullptr;
  int m_width = 0;
  int m_height = 0;
  DS_GCProxy* m_proxy = nullptr;
};

// The grid in the slot, or null for a free slot or one outside the pool.
CDS_Grid* DsGrid_At(int index);
// A new grid in the lowest free slot: its index, or -1 after the script error
// "ds_grid_create :: invalid ds_grid size (w, h)" for a negative size, a cell
// count past 32 bits or one the memory manager cannot give.
int DsGrid_Create(int width, int height);
// Destroys the grid in the slot and empties the slot (a free slot: nothing).
void DsGrid_Destroy(int index);
