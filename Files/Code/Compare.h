// The one comparison of script values used for sorting, searching and the
// comparison operators, and the grid's set/add/multiply step.
#pragma once

struct RValue;

// 0 equal (numbers within precision), -1 lhs less, 1 lhs greater or
// unordered, -2 undefined met a comparable kind (never "less").
// report: malformed mixes and failed text conversions raise errors.
int QJCompareVal(const RValue& lhs, const RValue& rhs, double precision, bool report);

// Two strings: 0 for one record or the same text (a missing text reads as
// ""), else -1 or 1 by strcmp. What QJCompareVal gives for two strings.
int StringAgainstString(const RValue& lhs, const RValue& rhs);

// The data structures' precision (1e-8 at start); stores and returns |p|.
extern double theprec;
double DS_SetPrecision(double precision);

// The script comparison tolerance (1e-5 at start).
extern double g_KZLMathEpsilon;

// op 1 set, 2 add, 3 multiply; anything else does nothing.
void DoOperation(int op, RValue* target, const RValue* operand);
