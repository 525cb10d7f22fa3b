// Double to integer conversions that are defined for every input.
#pragma once

#include <cmath>
#include <cstdint>

// Truncates; NaN and values outside int32 give INT32_MIN.
inline int32_t TruncToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Truncates; NaN gives 0 and values outside int32 take the nearest end.
inline int32_t SaturatingTruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// Truncates; NaN gives 0 and values outside int64 saturate.
inline int64_t TruncToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}
