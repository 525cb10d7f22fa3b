#include <cmath>

#include "Files/Function/Math/ArrayBuiltins.h"

IterationRange computeIterationValues(int length, double offset, double count) {
  IterationRange range;
  if (length <= 0) return range;
  // Comparisons are written so that NaN takes the negative branch and ends
  // at a bound rather than converting NaN to an integer.
  const double last = length - 1;
  double start = 0;
  if (offset >= 0) {
    start = offset < last ? offset : last;
  } else {
    // A tiny negative offset rounds length + offset up to the length itself.
    const double fromEnd = length + offset;
    start = fromEnd > 0 ? (fromEnd < last ? fromEnd : last) : 0;
  }
  range.start = static_cast<int>(std::trunc(start));
  if (count >= 0) {
    const double available = length - range.start;
    range.number = static_cast<int>(std::trunc(count < available ? count : available));
    range.step = 1;
  } else {
    const double available = range.start + 1;
    range.number = static_cast<int>(std::trunc(-count < available ? -count : available));
    range.step = -1;
  }
  return range;
}
