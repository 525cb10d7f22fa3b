// Grid operations with random sizes, corners, disk centres and radii and
// grid-region placements (a grid onto itself included), checked cell by cell
// against a plain model: a rectangle is every cell between the corners, a
// disk every cell within the radius, and a grid-region operation reads every
// source cell before any is changed. Numbers are small integers, so every
// sum is exact; products of a cell with itself can still overflow.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsGrid.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

struct QuietGridConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char*, ...) override {}
};

class GridFuzzInput {
 public:
  GridFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Mostly near the grid, now and then far outside or at the int limits.
  int Coordinate() {
    const uint8_t b = Byte();
    if (b == 0xFF) return INT32_MAX;
    if (b == 0xFE) return INT32_MIN;
    if (b >= 0xF0) return (b & 1) ? 100000 : -100000;
    return static_cast<int>(b % 24) - 8;
  }
  // Quarter steps between -6 and 26, or far off.
  double Real() {
    const uint8_t b = Byte();
    if (b >= 0xF8) return (b & 1) ? 1e9 : -1e9;
    return (static_cast<int>(b % 129) - 24) / 4.0;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

struct GridModel {
  int width, height;
  std::vector<double> cells;
  double& At(int x, int y) { return cells[static_cast<size_t>(x + y * width)]; }
};

void ApplyModel(GridModel& model, int op, int x, int y, double value) {
  double& cell = model.At(x, y);
  cell = op == DS_GRID_SET ? value : op == DS_GRID_ADD ? cell + value : cell * value;
}

void CheckSame(const CDS_Grid& grid, const GridModel& model) {
  if (grid.Width() != model.width || grid.Height() != model.height) std::abort();
  for (int y = 0; y < model.height; ++y) {
    for (int x = 0; x < model.width; ++x) {
      const RValue& cell = grid.Cell(x, y);
      const double want = model.cells[static_cast<size_t>(x + y * model.width)];
      // A cell multiplied by itself again and again reaches infinity, and
      // infinity times zero is NaN, which equals nothing: NaN on both sides
      // agrees.
      if (cell.Kind() != VALUE_REAL || (cell.val != want && !(std::isnan(cell.val) && std::isnan(want))))
        std::abort();
    }
  }
}

void RunGridOperations(GridFuzzInput& in) {
  const int width = in.Byte() % 7;
  const int height = in.Byte() % 7;
  CDS_Grid grid(width, height);
  GridModel model{width, height, std::vector<double>(static_cast<size_t>(width * height), 0.0)};
  CDS_Grid other(in.Byte() % 5 + 1, in.Byte() % 5 + 1);
  GridModel otherModel{other.Width(), other.Height(),
                       std::vector<double>(size_t(other.Width() * other.Height()))};
  for (int i = 0; i < other.Width() * other.Height(); ++i) {
    otherModel.cells[size_t(i)] = i % 5 + 1;
    const QJRValue value(otherModel.cells[size_t(i)]);
    other.Set(i % other.Width(), i / other.Width(), &value);
  }

  while (in.More()) {
    const uint8_t what = in.Byte();
    const int op = what % 3 + 1;
    const double number = static_cast<double>(in.Byte() % 7) - 2;
    const QJRValue value(number);
    switch ((what / 3) % 4) {
      case 0: {
        const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
        grid.Region_Operation(op, x1, y1, x2, y2, &value);
        for (int x = 0; x < width; ++x) {
          for (int y = 0; y < height; ++y) {
            if (x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
                y <= std::max(y1, y2))
              ApplyModel(model, op, x, y, number);
          }
        }
        break;
      }
      case 1: {
        const double cx = in.Real(), cy = in.Real(), r = in.Real();
        grid.Disk_Operation(op, cx, cy, r, &value);
        for (int x = 0; x < width; ++x) {
          for (int y = 0; y < height; ++y) {
            // The search box bounds the cells too: a negative radius reaches
            // no further than its box.
            const bool inBox = x >= std::floor(cx - r) && x <= std::ceil(cx + r) && y >= std::floor(cy - r) &&
                               y <= std::ceil(cy + r);
            if (inBox && r * r >= (x - cx) * (x - cx) + (y - cy) * (y - cy))
              ApplyModel(model, op, x, y, number);
          }
        }
        break;
      }
      case 2: {
        const bool self = (what & 0x80) != 0;
        const CDS_Grid& source = self ? grid : other;
        const GridModel sourceModel = self ? model : otherModel;  // the cells before the operation
        const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
        const int xpos = in.Coordinate(), ypos = in.Coordinate();
        grid.Grid_Operation(op, &source, x1, y1, x2, y2, xpos, ypos);
        if (sourceModel.width < 1 || sourceModel.height < 1) break;
        const int fromX = std::max(std::min(x1, x2), 0);
        const int fromY = std::max(std::min(y1, y2), 0);
        const int toX = std::min(std::max(x1, x2), sourceModel.width - 1);
        const int toY = std::min(std::max(y1, y2), sourceModel.height - 1);
        for (int sx = fromX; sx <= toX; ++sx) {
          for (int sy = fromY; sy <= toY; ++sy) {
            const int64_t tx = int64_t(sx) - fromX + xpos;
            const int64_t ty = int64_t(sy) - fromY + ypos;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            ApplyModel(model, op, int(tx), int(ty), sourceModel.cells[size_t(sx + sy * sourceModel.width)]);
          }
        }
        break;
      }
      default: {
        const int x = in.Coordinate(), y = in.Coordinate();
        grid.Cell_Operation(0, op, x, y, &value);
        if (x >= 0 && y >= 0 && x < width && y < height) ApplyModel(model, op, x, y, number);
        break;
      }
    }
    CheckSame(grid, model);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietGridConsole quiet;
  rel_csol = &quiet;
  dbg_csol = &quiet;
  static bool initialised = false;
  if (!initialised) {
    EnsureTestObjectContainer();
    initialised = true;
  }
  GridFuzzInput in(data, size);
  RunGridOperations(in);
  SweepUnreachableForTest();
  return 0;
}
