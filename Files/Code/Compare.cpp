/*
 * Picks a comparison rule from the kinds of the two values and returns at the first that fits.
 * Pairs with a real, and pairs of bools, are subtracted and judged against the tolerance the
 * caller passes in; the integer pairs are compared exactly; text that meets a number is converted
 * first. The small helpers each serve one family of pairs, and QJCompareVal does the routing.
 * DoOperation stands apart: it rewrites its target in place and does no comparing.
 */
#include "Files/Code/Compare.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Conversions.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"

double theprec = 0.00000001;
double g_KZLMathEpsilon = 0.00001;

// The sign is dropped because a negative tolerance would make even a difference of 0 fail the <=
// test in Tolerance.
double DS_SetPrecision(double precision) {
  theprec = std::fabs(precision);
  return theprec;
}

namespace {

int Tolerance(double difference, double precision) {
  // The boundary counts as equal: with precision 0.5, a difference of 0.5 gives 0 and one of 0.75
  // gives 1.
  if (std::fabs(difference) <= precision) return 0;
  return difference >= 0 ? 1 : -1;  // NaN falls here as 1
}

template <typename T>
int Order(T lhs, T rhs) {
  // Comparing instead of subtracting avoids overflow at the ends of the integer ranges, such as
  // the lowest int64 against 1.
  return lhs == rhs ? 0 : (lhs > rhs ? 1 : -1);
}

const char* TextOf(const RValue& value) {
  const char* text = RValue_StringText(&value);
  return text ? text : "";
}

// Decides only how unset, array and undefined values react to the other side. Objects count as
// number-like here, strings and pointers do not.
bool IsNumberLike(uint32_t k) {
  return k == VALUE_REAL || k == VALUE_OBJECT || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
         k == VALUE_REF;
}

bool IsInt32Like(uint32_t k) { return k == VALUE_INT32 || k == VALUE_REF; }

int NumberAgainstNumber(double lhs, double rhs, double precision) {
  double d = lhs - rhs;
  // Infinities of the same sign subtract to NaN and are made equal. If an operand is itself NaN,
  // twice the precision stands in for the difference, so any positive precision gives 1.
  if (std::isnan(d)) d = (std::isinf(lhs) && std::isinf(rhs)) ? 0 : 2 * precision;
  return Tolerance(d, precision);
}

// Number against a string's number: d = number - text (or the mirror).
int NumberAgainstText(double number, const RValue& text, bool report, bool numberOnLeft, double precision) {
  bool failed = false;
  double x = ConvertStringToDouble(TextOf(text), report, &failed);
  // Text that does not convert gives 1 on either side, so swapping the operands does not flip this
  // result.
  if (failed) return 1;
  double d = numberOnLeft ? number - x : x - number;
  if (std::isnan(d)) return (std::isinf(number) && std::isinf(x)) ? 0 : 1;
  return Tolerance(d, precision);
}

// A string against an int32, int64 or bool on the other side; mirrored says
// the string is on the right.
int TextAgainstInteger(const RValue& text, const RValue& other, bool report, bool mirrored) {
  bool failed = false;
  uint32_t k = other.Kind();
  if (k == VALUE_BOOL) {
    int32_t textValue = ConvertStringToBool(TextOf(text), report, &failed) ? 1 : 0;
    if (failed) return 1;
    // The bool's stored double is truncated, not reduced to 0 or 1: 2.7 becomes 2, and text that
    // converts to true, being 1, orders below it.
    int32_t boolValue = static_cast<int32_t>(std::trunc(other.val));
    return mirrored ? Order(boolValue, textValue) : Order(textValue, boolValue);
  }
  int64_t textValue = ConvertStringToInt64(TextOf(text), report, &failed);
  if (failed) return 1;
  if (k == VALUE_INT64) return mirrored ? Order(other.v64, textValue) : Order(textValue, other.v64);
  // Against an int32 or a ref only the low 32 bits of the converted number take part.
  int32_t low = static_cast<int32_t>(textValue);
  return mirrored ? Order(other.v32, low) : Order(low, other.v32);
}

int64_t BoolAsInt64(double value) { return static_cast<int64_t>(std::trunc(value)); }
int32_t BoolAsInt32(double value) { return static_cast<int32_t>(BoolAsInt64(value)); }

}  // namespace

int StringAgainstString(const RValue& lhs, const RValue& rhs) {
  if (lhs.pRefString == rhs.pRefString) return 0;
  const char* left = RValue_StringText(&lhs);
  const char* right = RValue_StringText(&rhs);
  if (left == nullptr && right == nullptr) return 0;
  if (left == nullptr) return right[0] == '\0' ? 0 : 1;
  if (right == nullptr) return left[0] == '\0' ? 0 : 1;
  int order = std::strcmp(left, right);
  // strcmp promises only the sign of its result, so it is folded to -1 or 1 here.
  return order == 0 ? 0 : (order < 0 ? -1 : 1);
}

int QJCompareVal(const RValue& lhs, const RValue& rhs, double precision, bool report) {
  const uint32_t L = lhs.Kind();
  const uint32_t R = rhs.Kind();

  if (L == VALUE_UNSET || R == VALUE_UNSET) {
    uint32_t other = L == VALUE_UNSET ? R : L;
    // This error is raised whatever report says, and if QJError returns, the 0 reads as equal. An
    // unset value against a string, a pointer or undefined raises nothing and gives 1.
    if (other == VALUE_UNSET || other == VALUE_ARRAY || IsNumberLike(other)) {
      QJError("Cannot compare unset variables");
      return 0;
    }
    return L == VALUE_REAL ? -1 : 1;
  }

  const bool lNum = L == VALUE_REAL || L == VALUE_BOOL;
  const bool rNum = R == VALUE_REAL || R == VALUE_BOOL;
  if (lNum && rNum) return NumberAgainstNumber(lhs.val, rhs.val, precision);

  if (L == VALUE_REAL && IsInt32Like(R)) {
    // Both sides are narrowed to float before the subtraction, so large neighbours can meet: real
    // 16777217 and int32 16777216 both become 16777216 and compare equal. The int64 pairs below
    // subtract as doubles.
    double d = static_cast<double>(static_cast<float>(lhs.val) - static_cast<float>(rhs.v32));
    return Tolerance(d, precision);
  }
  if (IsInt32Like(L) && R == VALUE_REAL) {
    double d = static_cast<double>(static_cast<float>(lhs.v32) - static_cast<float>(rhs.val));
    return Tolerance(d, precision);
  }
  if (L == VALUE_REAL && R == VALUE_INT64)
    return Tolerance(lhs.val - static_cast<double>(rhs.v64), precision);
  if (L == VALUE_INT64 && R == VALUE_REAL)
    return Tolerance(static_cast<double>(lhs.v64) - rhs.val, precision);

  if (L == VALUE_REAL && R == VALUE_STRING) return NumberAgainstText(lhs.val, rhs, report, true, precision);
  if (L == VALUE_STRING && R == VALUE_REAL) return NumberAgainstText(rhs.val, lhs, report, false, precision);
  if (L == VALUE_STRING && R == VALUE_STRING) return StringAgainstString(lhs, rhs);
  if (L == VALUE_STRING && (IsInt32Like(R) || R == VALUE_INT64 || R == VALUE_BOOL)) {
    return TextAgainstInteger(lhs, rhs, report, false);
  }
  if (R == VALUE_STRING && (IsInt32Like(L) || L == VALUE_INT64 || L == VALUE_BOOL)) {
    // The text is passed first although it stands on the right; mirrored restores the order. For 3
    // against text that converts to 5, Order(3, 5) gives -1.
    return TextAgainstInteger(rhs, lhs, report, true);
  }

  // Must precede the next test, which also accepts two refs but would compare only their v32.
  if (L == VALUE_REF && R == VALUE_REF) return Order(lhs.v64, rhs.v64);
  if (IsInt32Like(L) && IsInt32Like(R)) return Order(lhs.v32, rhs.v32);
  if (L == VALUE_INT64 && R == VALUE_INT64) return Order(lhs.v64, rhs.v64);
  // The int32 is widened rather than the int64 cut, so no high bits are lost.
  if (IsInt32Like(L) && R == VALUE_INT64) return Order(static_cast<int64_t>(lhs.v32), rhs.v64);
  if (L == VALUE_INT64 && IsInt32Like(R)) return Order(lhs.v64, static_cast<int64_t>(rhs.v32));
  if (IsInt32Like(L) && R == VALUE_BOOL) return Order(lhs.v32, BoolAsInt32(rhs.val));
  if (L == VALUE_BOOL && IsInt32Like(R)) return Order(BoolAsInt32(lhs.val), rhs.v32);
  if (L == VALUE_INT64 && R == VALUE_BOOL) return Order(lhs.v64, BoolAsInt64(rhs.val));
  if (L == VALUE_BOOL && R == VALUE_INT64) return Order(BoolAsInt64(lhs.val), rhs.v64);

  // Pointers and structs: equal addresses are equal; otherwise the lower
  // address compares greater.
  if ((L == VALUE_PTR && R == VALUE_PTR) || (L == VALUE_OBJECT && R == VALUE_OBJECT)) {
    if (lhs.ptr == rhs.ptr) return 0;
    return reinterpret_cast<uintptr_t>(lhs.ptr) < reinterpret_cast<uintptr_t>(rhs.ptr) ? 1 : -1;
  }

  if (L == VALUE_ARRAY && R == VALUE_ARRAY) {
    // Arrays are compared by identity, not by contents: equal elements in separate arrays give 1,
    // and so do two null arrays.
    return lhs.pRefArray != nullptr && lhs.pRefArray == rhs.pRefArray ? 0 : 1;
  }
  if (L == VALUE_ARRAY && R == VALUE_UNDEFINED) return lhs.pRefArray != nullptr ? 1 : 0;
  if (L == VALUE_UNDEFINED && R == VALUE_ARRAY) return rhs.pRefArray != nullptr ? 1 : 0;
  if ((L == VALUE_ARRAY && IsNumberLike(R)) || (IsNumberLike(L) && R == VALUE_ARRAY)) {
    if (report) QJError("Illegal array use");
    return 1;
  }

  // -2 is negative too, so a caller looking for "less" must test for -1 and not for the sign.
  if ((L == VALUE_UNDEFINED && IsNumberLike(R)) || (IsNumberLike(L) && R == VALUE_UNDEFINED)) return -2;
  if (L == VALUE_UNDEFINED && R == VALUE_UNDEFINED) return 0;

  // What remains are mixes such as a real against a pointer, which gives -1, and 1 when swapped.
  // Mixes without a real give 1 both ways round.
  return L == VALUE_REAL ? -1 : 1;
}

namespace {

double NumberOf(const RValue* value) {
  return value->Kind() == VALUE_REAL ? value->val : REAL_RValue_Ex(value);
}

void SetNumber(RValue* target, double number) {
  // The number was computed by the caller before this release, so it may come from the target's
  // own old contents.
  FREE_RValue(target);
  RValue_SetReal(target, number);
}

}  // namespace

void DoOperation(int op, RValue* target, const RValue* operand) {
  const uint32_t T = target->Kind();
  const uint32_t O = operand->Kind();
  switch (op) {
    case 3:
      // A string on either side leaves the target unchanged.
      if (T == VALUE_STRING || O == VALUE_STRING) return;
      SetNumber(target, NumberOf(target) * NumberOf(operand));
      return;
    case 2:
      if (T == VALUE_STRING && O == VALUE_STRING) {
        char joined[1024];
        // The text is joined in a local buffer before the target is replaced, since the target
        // supplies the first half. Results beyond 1023 characters are cut there.
        std::snprintf(joined, sizeof joined, "%s%s", TextOf(*target), TextOf(*operand));
        QJCreateString(target, joined);
        return;
      }
      // Any other mix with a string or an object falls through to assignment: adding 5 to a string
      // target replaces the string with 5.
      if (T != VALUE_STRING && T != VALUE_OBJECT && O != VALUE_STRING && O != VALUE_OBJECT) {
        SetNumber(target, NumberOf(target) + NumberOf(operand));
        return;
      }
      [[fallthrough]];
    case 1:
      RValue_Assign(target, operand);
      return;
    default:
      return;
  }
}
