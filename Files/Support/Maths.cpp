#include "Files/Support/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

// A strict weak order that stays one with NaN: every NaN after every number,
// NaNs equal among themselves. a - b is no order once a NaN takes part, and a
// sort given one may read outside its range.
bool NumberBefore(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

double Math_Round(double x) {
  if (!(std::fabs(x) < kTwoTo63)) return x;
  // llrint rounds in the current mode, halves to even by default; going
  // through an integer also turns -0.5 into a plain 0.
  return static_cast<double>(std::llrint(x));
}

double Math_Sign(double x) {
  if (x > 0) return 1;
  if (x == 0) return 0;
  return -1;
}

double Math_Clamp(double x, double low, double high) {
  const double m = low > x ? low : x;
  return high < m ? high : m;
}

double Math_Median(double* values, int count) {
  if (count <= 0) return 0;
  std::sort(values, values + count, NumberBefore);
  return values[count / 2];
}
