// The game's grid paths against plain C++ doing the same work:
// - 1e3 region adds of 128 x 128 cells on a 512 x 512 grid, against the same
//   nested loops over a std::vector<double> (the floor);
// - 1e7 cell reads and writes through the compiled scripts' entries with the
//   fast (release) forms live, and with the checking forms, against reads
//   and writes of a std::vector<double> (vectorised), and against the same
//   visits one cell per call into tagged cells;
// - loading a 5 MiB CSV text into a grid, against a plain memchr line and
//   field splitter that copies each field into a std::string.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsGridCsv.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"

namespace {

constexpr int kGridSide = 512;
constexpr int kRegionSide = 128;
constexpr int kRegionAdds = 1000;
constexpr int kCellAccesses = 10000000;
constexpr size_t kCsvBytes = 5u << 20;

void ConfigureGrid(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

// The corner of the i-th region: it wanders over the grid.
int RegionCorner(int i, int salt) { return (i * 37 + salt * 101) % (kGridSide - kRegionSide + 1); }

void RegionAddBaseline(benchmark::State& state) {
  std::vector<double> cells(size_t(kGridSide) * kGridSide, 0.0);
  for (auto _ : state) {
    for (int i = 0; i < kRegionAdds; ++i) {
      const int x1 = RegionCorner(i, 0);
      const int y1 = RegionCorner(i, 1);
      for (int x = x1; x < x1 + kRegionSide; ++x) {
        for (int y = y1; y < y1 + kRegionSide; ++y) cells[size_t(x + y * kGridSide)] += 1.0;
      }
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

void RegionAddGrid(benchmark::State& state) {
  CDS_Grid grid(kGridSide, kGridSide);
  const QJRValue one(1.0);
  for (auto _ : state) {
    for (int i = 0; i < kRegionAdds; ++i) {
      const int x1 = RegionCorner(i, 0);
      const int y1 = RegionCorner(i, 1);
      grid.Region_Operation(DS_GRID_ADD, x1, y1, x1 + kRegionSide - 1, y1 + kRegionSide - 1, &one);
    }
    benchmark::DoNotOptimize(&grid.Cell(0, 0));
  }
}

// Every cell read, one added and written back, pass after pass, until 1e7
// cells were visited.
void CellAccessBaseline(benchmark::State& state) {
  std::vector<double> cells(size_t(kGridSide) * kGridSide, 0.0);
  for (auto _ : state) {
    for (int i = 0; i < kCellAccesses;) {
      for (int y = 0; y < kGridSide && i < kCellAccesses; ++y) {
        for (int x = 0; x < kGridSide; ++x, ++i) {
          const double value = cells[size_t(x + y * kGridSide)];
          cells[size_t(x + y * kGridSide)] = value + 1.0;
        }
      }
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

// A fairer yardstick beside the vectorised one above: the same visits one
// cell per call, as compiled code makes them, into 16-byte tagged cells with
// the bounds checked and a counted value released before each store.
struct TaggedGrid {
  std::vector<RValue> cells = std::vector<RValue>(size_t(kGridSide) * kGridSide, RValue{{0}, 0, VALUE_REAL});
};

__attribute__((noinline)) void TaggedGet(const TaggedGrid& grid, RValue& result, int x, int y) {
  if (static_cast<uint32_t>(x) >= kGridSide || static_cast<uint32_t>(y) >= kGridSide) return;
  result = grid.cells[size_t(x + y * kGridSide)];
}

__attribute__((noinline)) void TaggedSet(TaggedGrid& grid, int x, int y, const RValue& value) {
  if (static_cast<uint32_t>(x) >= kGridSide || static_cast<uint32_t>(y) >= kGridSide) return;
  RValue& cell = grid.cells[size_t(x + y * kGridSide)];
  if (KindIsReference(cell.kind)) benchmark::DoNotOptimize(cell);
  cell = value;
}

void CellAccessPerCallBaseline(benchmark::State& state) {
  TaggedGrid grid;
  for (auto _ : state) {
    RValue value = {{0}, 0, VALUE_REAL};
    for (int i = 0; i < kCellAccesses;) {
      for (int y = 0; y < kGridSide && i < kCellAccesses; ++y) {
        for (int x = 0; x < kGridSide; ++x, ++i) {
          TaggedGet(grid, value, x, y);
          value.val += 1.0;
          TaggedSet(grid, x, y, value);
        }
      }
    }
    benchmark::DoNotOptimize(value.val);
  }
}

void CellAccessEntries(benchmark::State& state, bool debugMode) {
  DataStructures_Init();  // installs the routine the reset destroys grids with
  DataStructures_Reset();
  QJRValue handle;
  QJKZL_ds_grid_create(handle, kGridSide, kGridSide);
  const int grid = RefIndexOf(handle.v64);
  Setup_SetupDataStructureFunctions(debugMode);
  for (auto _ : state) {
    QJRValue value;
    for (int i = 0; i < kCellAccesses;) {
      for (int y = 0; y < kGridSide && i < kCellAccesses; ++y) {
        for (int x = 0; x < kGridSide; ++x, ++i) {
          QJKZL_ds_grid_get(value, grid, x, y);
          value.val += 1.0;
          QJKZL_ds_grid_set(grid, x, y, value);
        }
      }
    }
    benchmark::DoNotOptimize(value.val);
  }
  Setup_SetupDataStructureFunctions(true);
  DataStructures_Reset();
}

void CellAccessFast(benchmark::State& state) { CellAccessEntries(state, false); }
void CellAccessChecking(benchmark::State& state) { CellAccessEntries(state, true); }

// Eight fields a row, a quoted one with a comma now and then, CR LF breaks.
const std::string& CsvText() {
  static const std::string text = [] {
    std::string out;
    out.reserve(kCsvBytes + 256);
    for (int row = 0; out.size() < kCsvBytes; ++row) {
      for (int field = 0; field < 8; ++field) {
        if (field > 0) out += ',';
        if ((row + field) % 13 == 0) {
          out += "\"item, " + std::to_string(row) + "\"";
        } else {
          out += "value" + std::to_string(row * 8 + field);
        }
      }
      out += "\r\n";
    }
    return out;
  }();
  return text;
}

void CsvSplitBaseline(benchmark::State& state) {
  const std::string& text = CsvText();
  for (auto _ : state) {
    std::vector<char> bytes(text.begin(), text.end());
    std::vector<std::string> fields;
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    while (at < end) {
      const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
      if (lineEnd == nullptr) lineEnd = end;
      const char* fieldStart = at;
      while (fieldStart < lineEnd) {
        const char* comma =
            static_cast<const char*>(std::memchr(fieldStart, ',', size_t(lineEnd - fieldStart)));
        const char* fieldEnd = comma != nullptr ? comma : lineEnd;
        fields.emplace_back(fieldStart, fieldEnd);
        fieldStart = fieldEnd + 1;
      }
      at = lineEnd + 1;
    }
    benchmark::DoNotOptimize(fields.data());
  }
}

void CsvLoadGrid(benchmark::State& state) {
  const std::string& text = CsvText();
  DataStructures_Init();
  DataStructures_Reset();
  for (auto _ : state) {
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    const int grid = LoadCSV_FromText(bytes.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(grid);
    DsGrid_Destroy(grid);
  }
  DataStructures_Reset();
}

}  // namespace

BENCHMARK(RegionAddBaseline)->Name("grid_add_region/baseline")->Apply(ConfigureGrid);
BENCHMARK(RegionAddGrid)->Name("grid_add_region/ds_grid")->Apply(ConfigureGrid);
BENCHMARK(CellAccessBaseline)->Name("grid_cell_access/baseline")->Apply(ConfigureGrid);
BENCHMARK(CellAccessFast)->Name("grid_cell_access/qjkzl_fast")->Apply(ConfigureGrid);
BENCHMARK(CellAccessChecking)->Name("grid_cell_access/qjkzl_checking")->Apply(ConfigureGrid);
BENCHMARK(CellAccessPerCallBaseline)->Name("grid_cell_access_per_call/baseline")->Apply(ConfigureGrid);
BENCHMARK(CellAccessFast)->Name("grid_cell_access_per_call/qjkzl_fast")->Apply(ConfigureGrid);
BENCHMARK(CsvSplitBaseline)->Name("csv_load/baseline")->Apply(ConfigureGrid);
BENCHMARK(CsvLoadGrid)->Name("csv_load/load_csv")->Apply(ConfigureGrid);
