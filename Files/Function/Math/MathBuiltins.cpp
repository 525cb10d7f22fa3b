/*
 * Implements the script's number functions: rounding, logarithms, trigonometry, interpolation,
 * extremes, averages and random choice. A typical built-in pads its arguments, reads them as
 * doubles and stores one real result. Minimum, maximum and choice instead copy one of their
 * arguments, and share their logic with the direct entries that compiled code calls with value
 * pointers. The global maths epsilon is the shared state: square root and the inverse sine and
 * cosine use it to forgive small overshoots, and math_set_epsilon changes it for them and for
 * whatever else compares with it.
 */
#include "Files/Function/Math/MathBuiltins.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Compare.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Support/Maths.h"

namespace {

// The natural logarithm of 2, by which log2 divides.
constexpr double kLn2 = 0.6931471805599453;
// Stored when a script asks for an epsilon of 0, so the setter never leaves the tolerance at
// exactly zero.
constexpr double kSmallestEpsilon = 0.00000000001;

// Uses the same operations in the same order as degtorad, so dsin(x) and sin(degtorad(x)) work on
// the same angle.
double ToRadians(double degrees) { return degrees * kMathPi / 180; }
double ToDegrees(double radians) { return radians * 180 / kMathPi; }

// Within the maths epsilon of [-1, 1]; NaN is not.
bool InUnitRange(double x) { return x >= -1 - g_KZLMathEpsilon && x <= 1 + g_KZLMathEpsilon; }
// NaN fails both comparisons and comes back unchanged, so callers must reject it first, as Inverse
// does with InUnitRange.
double ClampUnit(double x) { return x < -1 ? -1 : (x > 1 ? 1 : x); }

// The one-argument functions that only apply a formula.
void F_Abs(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::fabs(x));
}

void F_Floor(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::floor(x));
}

void F_Ceil(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::ceil(x));
}

void F_Frac(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  double whole = 0;
  // modf keeps the sign, so -2.75 gives -0.75. The whole part has to be received somewhere, but is
  // not used.
  SetRealResult(result, std::modf(QJGetReal(arguments, 0), &whole));
}

void F_Sqr(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, x * x);
}

void F_Exp(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::exp(x));
}

void F_Ln(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  // No range check, unlike sqrt: 0 gives minus infinity and a negative number NaN, without a
  // script error. log2 and log10 behave the same way.
  SetRealResult(result, std::log(x));
}

void F_Log2(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  // A quotient of two rounded numbers, so an exact power of two need not give an exactly whole
  // answer. Compare such results with a tolerance.
  SetRealResult(result, std::log(x) / kLn2);
}

void F_Log10(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::log10(x));
}

void F_Sin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::sin(x));
}

void F_Cos(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::cos(x));
}

void F_Tan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::tan(x));
}

void F_DSin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  // The angle is in degrees: 90 gives 1. Because pi is rounded, 180 gives a tiny number and not
  // exactly 0.
  SetRealResult(result, std::sin(ToRadians(x)));
}

void F_DCos(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::cos(ToRadians(x)));
}

void F_DTan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::tan(ToRadians(x)));
}

void F_ArcTan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  SetRealResult(result, std::atan(x));
}

void F_DArcTan(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  // The answer lies between -90 and 90 degrees; darctan2 is the one that covers the full circle.
  SetRealResult(result, ToDegrees(std::atan(x)));
}

// The value pointers a built-in's argument array gives.
std::vector<RValue*> Pointers(int count, RValue* arguments) {
  // Built-ins get one block of values while Extreme and QJKZL_choose take pointers; this bridges
  // the two. The pointers aim into the caller's block, so they are good only as long as it is. A
  // negative count gives an empty list.
  std::vector<RValue*> values(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) values[i] = &arguments[i];
  return values;
}

// The argument with the smallest (or largest) number, as its own value: the
// first of equal ones wins, and a NaN never replaces nor is replaced. Read
// gives argument i as a number.
template <typename Read>
void Extreme(RValue& result, int count, RValue** values, bool largest, Read read) {
  // Without arguments there is no element 0 to start from, so the answer is 0.
  if (count <= 0) {
    SetRealResult(result, 0);
    return;
  }
  int winner = 0;
  // Starting from the first argument is what makes NaN depend on its place: max(NaN, 5) stays NaN,
  // since no comparison with it is true, while max(5, NaN) stays 5.
  double best = read(0);
  for (int i = 1; i < count; ++i) {
    const double b = read(i);
    // Strict comparisons keep the earlier of equal numbers: for the largest of 3, 7, 7 the winner
    // is index 1.
    if (largest ? best < b : best > b) {
      winner = i;
      best = b;
    }
  }
  // The number in best served the comparison only. The original argument is copied, so the result
  // keeps that argument's own kind of value, and what result held before is released first.
  FREE_RValue(&result);
  COPY_RValue(&result, values[winner]);
}

void F_Round(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, Math_Round(QJGetReal(arguments, 0)));
}

void F_Sign(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, Math_Sign(QJGetReal(arguments, 0)));
}

void F_Sqrt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  // A slightly negative number, such as rounding leaves behind, counts as 0. With an epsilon of
  // 0.00001, -0.000001 gives 0 and -0.001 raises the error.
  if (x >= -g_KZLMathEpsilon) {
    SetRealResult(result, std::sqrt(x > 0 ? x : 0));
    return;
  }
  // NaN fails the comparison above and so arrives here along with the negative numbers; it is
  // picked out first to get its own message.
  if (std::isnan(x)) {
    QJError("Cannot apply sqrt to NaN");
    return;
  }
  QJError("Cannot apply sqrt to negative number.");
}

// An inverse of sine or cosine: an argument within the epsilon of [-1, 1] is
// clamped into it; one outside (NaN included) raises the message.
void Inverse(RValue& result, double x, double (*inverse)(double), bool degrees, const char* message) {
  if (!InUnitRange(x)) {
    QJError("%s", message);
    return;
  }
  // With an epsilon of 0.00001, 1.000005 passes the check, is clamped to 1, and arcsine gives 90
  // degrees. Without the clamp asin would return NaN for it.
  const double radians = inverse(ClampUnit(x));
  SetRealResult(result, degrees ? ToDegrees(radians) : radians);
}

// std::asin and std::acos are overloaded; these wrappers have exactly the one signature that
// Inverse takes as a pointer.
double ArcSin(double x) { return std::asin(x); }
double ArcCos(double x) { return std::acos(x); }

void F_ArcSin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Read in single precision: 1.000001 becomes 1 and passes.
  Inverse(result, QJGetFloat(arguments, 0), ArcSin, false, "Error in function arcsin().");
}

void F_DArcSin(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Read in double, unlike arcsin, so whether 1.000001 passes depends on the epsilon alone. The
  // error text is the one arcsin uses.
  Inverse(result, QJGetReal(arguments, 0), ArcSin, true, "Error in function arcsin().");
}

void F_ArcCos(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  // Also read in double; only arcsin narrows its argument to float.
  Inverse(result, QJGetReal(arguments, 0), ArcCos, false, "Error in function arccos().");
}

void F_DArcCos(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  Inverse(result, QJGetReal(arguments, 0), ArcCos, true, "Error in function arccos().");
}

void F_DegToRad(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, QJGetReal(arguments, 0) * kMathPi / 180);
}

void F_RadToDeg(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetRealResult(result, QJGetReal(arguments, 0) * 180 / kMathPi);
}

void F_ArcTan2(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // The order is y, then x: arctan2(1, 0) is a quarter turn, pi / 2. Both signs are used, so the
  // answer covers the full circle from -pi to pi.
  const double y = QJGetReal(arguments, 0);
  SetRealResult(result, std::atan2(y, QJGetReal(arguments, 1)));
}

void F_DArcTan2(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double y = QJGetReal(arguments, 0);
  SetRealResult(result, ToDegrees(std::atan2(y, QJGetReal(arguments, 1))));
}

void F_Power(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double base = QJGetReal(arguments, 0);
  // Follows std::pow without a check: a negative base with a fractional exponent, such as -8 to
  // the power 0.5, gives NaN and no script error.
  SetRealResult(result, std::pow(base, QJGetReal(arguments, 1)));
}

void F_Logn(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // The base comes first: logn(2, 8) divides ln 8 by ln 2 and gives about 3. A base of 1 has
  // logarithm 0, so the division yields an infinity or NaN.
  const double base = QJGetReal(arguments, 0);
  SetRealResult(result, std::log(QJGetReal(arguments, 1)) / std::log(base));
}

void F_Clamp(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  const double x = QJGetReal(arguments, 0);
  const double low = QJGetReal(arguments, 1);
  SetRealResult(result, Math_Clamp(x, low, QJGetReal(arguments, 2)));
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  const double a = QJGetReal(arguments, 0);
  const double b = QJGetReal(arguments, 1);
  // The amount is not held to 0..1: from 10 to 20, 0.5 gives 15 and 1.5 gives 25. Adding a last
  // makes an amount of 0 return a for finite inputs.
  SetRealResult(result, QJGetReal(arguments, 2) * (b - a) + a);
}

void F_Min(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  std::vector<RValue*> values = Pointers(argumentCount, arguments);
  // Numbers are read from the argument block by index, while the pointers serve for copying the
  // winner.
  Extreme(result, argumentCount, values.data(), false, [&](int i) { return QJGetReal(arguments, i); });
}

void F_Max(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  std::vector<RValue*> values = Pointers(argumentCount, arguments);
  Extreme(result, argumentCount, values.data(), true, [&](int i) { return QJGetReal(arguments, i); });
}

void F_Mean(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  double sum = 0;
  for (int i = 0; i < argumentCount; ++i) sum += QJGetReal(arguments, i);
  // No arguments give 0 instead of a division by zero.
  SetRealResult(result, argumentCount > 0 ? sum / argumentCount : 0);
}

void F_Median(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The numbers are gathered in a scratch list, so Math_Median works on that and the script's
  // arguments stay as they are. The answer is a plain number, not a copy of an argument as with
  // min and max.
  std::vector<double> numbers(argumentCount > 0 ? argumentCount : 0);
  for (int i = 0; i < argumentCount; ++i) numbers[i] = QJGetReal(arguments, i);
  SetRealResult(result, Math_Median(numbers.data(), argumentCount));
}

void F_Choose(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  std::vector<RValue*> values = Pointers(argumentCount, arguments);
  // Uses the compiled code's entry, so both routes pick in the same way and draw from the same
  // random source.
  QJKZL_choose(result, argumentCount, values.data());
}

}  // namespace

void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const double e = QJGetReal(arguments, 0);
  // Values outside 0 to 1, 1 itself included, are ignored without an error and the old epsilon
  // stays. The negated form makes NaN fail too.
  if (!(e >= 0 && e < 1)) return;
  // After math_set_epsilon(0), math_get_epsilon therefore reports 0.00000000001 and not 0.
  g_KZLMathEpsilon = e == 0 ? kSmallestEpsilon : e;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_KZLMathEpsilon);
}

// Direct entries on plain doubles: no argument array, padding or result value is involved, but the
// formulas match those of the built-ins.
double QJKZL_abs(double x) { return std::fabs(x); }
double QJKZL_sign(double x) { return Math_Sign(x); }
double QJKZL_sins(double x) { return std::sin(x); }
double QJKZL_cos(double x) { return std::cos(x); }
double QJKZL_degtorad(double x) { return x * kMathPi / 180; }
double QJKZL_clamp(double x, double low, double high) { return Math_Clamp(x, low, high); }

// Here each argument has its own pointer, so argument i is read as element 0 of a one-value list.
// The returned reference is the result passed in, which lets the call stand inside an expression.
RValue& QJKZL_min(RValue& result, int count, RValue** values) {
  Extreme(result, count, values, false, [&](int i) { return QJGetReal(values[i], 0); });
  return result;
}

RValue& QJKZL_max(RValue& result, int count, RValue** values) {
  Extreme(result, count, values, true, [&](int i) { return QJGetReal(values[i], 0); });
  return result;
}

RValue& QJKZL_choose(RValue& result, int count, RValue** values) {
  // Returns before drawing, so an empty choice does not advance the random sequence.
  if (count <= 0) {
    SetRealResult(result, 0);
    return result;
  }
  uint32_t index = QJRandom(count);
  // Keeps the index inside the list whatever the draw returns: with 3 values, anything above 2
  // becomes 2.
  if (index > static_cast<uint32_t>(count - 1)) index = count - 1;
  FREE_RValue(&result);
  COPY_RValue(&result, values[index]);
  return result;
}

void AddMathsFunctions() {
  Function_Add("abs", F_Abs, 1, true);
  Function_Add("round", F_Round, 1, true);
  Function_Add("floor", F_Floor, 1, true);
  Function_Add("ceil", F_Ceil, 1, true);
  Function_Add("sign", F_Sign, 1, true);
  Function_Add("frac", F_Frac, 1, true);
  Function_Add("sqrt", F_Sqrt, 1, true);
  Function_Add("sqr", F_Sqr, 1, true);
  Function_Add("exp", F_Exp, 1, true);
  Function_Add("ln", F_Ln, 1, true);
  Function_Add("log2", F_Log2, 1, true);
  Function_Add("log10", F_Log10, 1, true);
  Function_Add("sin", F_Sin, 1, true);
  Function_Add("cos", F_Cos, 1, true);
  Function_Add("tan", F_Tan, 1, true);
  Function_Add("dsin", F_DSin, 1, true);
  Function_Add("dcos", F_DCos, 1, true);
  Function_Add("dtan", F_DTan, 1, true);
  Function_Add("arcsin", F_ArcSin, 1, true);
  Function_Add("arccos", F_ArcCos, 1, true);
  Function_Add("darcsin", F_DArcSin, 1, true);
  Function_Add("darccos", F_DArcCos, 1, true);
  Function_Add("arctan", F_ArcTan, 1, true);
  Function_Add("darctan", F_DArcTan, 1, true);
  Function_Add("degtorad", F_DegToRad, 1, true);
  Function_Add("radtodeg", F_RadToDeg, 1, true);
  Function_Add("arctan2", F_ArcTan2, 2, true);
  Function_Add("darctan2", F_DArcTan2, 2, true);
  Function_Add("power", F_Power, 2, true);
  Function_Add("logn", F_Logn, 2, true);
  Function_Add("clamp", F_Clamp, 3, true);
  Function_Add("lerp", F_Lerp, 3, true);
  // From here on the functions take any number of arguments, hence -1. With none at all, min, max,
  // mean and choose answer 0.
  Function_Add("min", F_Min, -1, true);
  Function_Add("max", F_Max, -1, true);
  Function_Add("mean", F_Mean, -1, true);
  Function_Add("median", F_Median, -1, true);
  Function_Add("choose", F_Choose, -1, true);
}
