// The maths built-ins (nearest-integer functions, powers, logarithms,
// trigonometry, min, max, mean, median, choose, clamp, lerp, the maths
// epsilon) and their direct entries for compiled code. Double precision
// except arcsin's argument.
#pragma once

struct RValue;
class CInstance;

double QJKZL_abs(double x);
double QJKZL_sign(double x);
double QJKZL_sins(double x);
double QJKZL_cos(double x);
double QJKZL_degtorad(double x);
double QJKZL_clamp(double x, double low, double high);
// The arguments as an array of value pointers; fill and return result.
RValue& QJKZL_min(RValue& result, int count, RValue** values);
RValue& QJKZL_max(RValue& result, int count, RValue** values);
RValue& QJKZL_choose(RValue& result, int count, RValue** values);

// Registers abs ... choose in their order (the epsilon functions stand with
// geometry).
void AddMathsFunctions();
void F_MathSetEpsilon(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
void F_MathGetEpsilon(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue* arguments);
