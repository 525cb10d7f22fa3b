// Number helpers the maths built-ins share with the rest of the runner
// (motion, particles, drawing). Double precision throughout.
#pragma once

constexpr double kMathPi = 3.141592653589793;

// Nearest whole number, halves to the even neighbour (2.5 -> 2, -0.5 -> 0).
// NaN, infinities and values of magnitude 2^63 or more (already whole) come
// back unchanged.
double Math_Round(double x);
// 1 above zero, 0 for either zero, -1 below zero and for NaN.
double Math_Sign(double x);
// x kept between low and high; with low > high the result is high.
double Math_Clamp(double x, double low, double high);
// Sorts the values ascending (NaN after every number) and returns the one at
// count / 2: the upper middle for an even count. 0 for no values.
double Math_Median(double* values, int count);
