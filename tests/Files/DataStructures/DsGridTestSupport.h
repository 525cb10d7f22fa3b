// Small helpers of the grid tests: grids filled from numbers, and cells read
// back as numbers or shown as text.
#pragma once

#include <string>
#include <vector>

#include "Files/DataStructures/DsGrid.h"
#include "tests/Files/DataStructures/DsTestSupport.h"

// Cell (x, y) of a width x height grid becomes numbers[x + y * width].
inline void FillGrid(CDS_Grid& grid, const std::vector<double>& numbers) {
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const QJRValue value(numbers[static_cast<size_t>(x + y * grid.Width())]);
      grid.Set(x, y, &value);
    }
  }
}

// The cells as numbers in slot order (a cell that is no number reads NaN).
inline std::vector<double> CellNumbers(const CDS_Grid& grid) {
  std::vector<double> numbers;
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const RValue& cell = grid.Cell(x, y);
      numbers.push_back(cell.Kind() == VALUE_REAL ? cell.val : __builtin_nan(""));
    }
  }
  return numbers;
}

// The rows as text, cells shown by Shown and separated by "|", rows by "/".
inline std::string GridText(const CDS_Grid& grid) {
  std::string text;
  for (int y = 0; y < grid.Height(); ++y) {
    if (y > 0) text += "/";
    for (int x = 0; x < grid.Width(); ++x) {
      if (x > 0) text += "|";
      text += Shown(grid.Cell(x, y));
    }
  }
  return text;
}
