// The arithmetic rules of compiled code: integer kinds are kept where both
// sides allow, everything else falls back to doubles, and kinds without
// arithmetic raise the operator error.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Files/Code/Compare.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StrBuilder.h"
#include "Files/Code/ValueSizeLimits.h"

// Carries out the operators of compiled code that the inline fast paths leave over. Each compound
// operator picks a case by the kind of its left side, reads the right side through the runtime
// conversions and writes the result over the left. The two-operand +, - and * run the same code on
// a copy and hand its bytes back. When QJError or QJOpError returns instead of throwing, the
// operator gives back its left side without a computed result. Comparisons share one tolerance,
// and QJLocalArgs holds a call's private argument copies until it is destroyed.
QJRValue::QJRValue(const char* text) {
  flags = 0;
  QJSetString(this, text);
}

QJRValue QJRValue::Constant(const char* text) {
  QJRValue value;
  QJConstString(&value, text);
  return value;
}

namespace {

uint32_t Wrap32(int64_t value) { return static_cast<uint32_t>(value); }
// Signed overflow is undefined in C++, so this and the helpers below calculate unsigned and wrap:
// 2147483647 + 1 gives -2147483648.
int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t Add64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Sub64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Mul64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The most negative integer divided by -1 wraps to itself instead of
// trapping; its remainder is 0.
template <typename T>
T Quotient(T a, T b) {
  if (b == -1) return static_cast<T>(0 - static_cast<std::make_unsigned_t<T>>(a));
  // Truncates towards zero, so -7 / 2 gives -3. Callers must have ruled out b == 0.
  return a / b;
}
template <typename T>
T Remainder(T a, T b) {
  // The result takes the sign of a: -7 % 2 gives -1. As with Quotient, b must not be 0.
  return b == -1 ? 0 : a % b;
}

// Compares the whole kind word, so a marked number takes the conversion call as well.
double RightAsNumber(const RValue& right) {
  return right.kind == VALUE_REAL ? right.val : REAL_RValue_Ex(&right);
}

// Releases what a reference kind holds before the payload is overwritten. Callers therefore have
// to finish reading the old value before they call this.
void MakeNumber(RValue* value, double number) {
  if (KindIsReference(value->kind)) FREE_RValue__Pre(value);
  value->kind = VALUE_REAL;
  value->val = number;
}
// Unlike MakeNumber, this and MakeInt64 release nothing, so they may only be used on a value that
// already holds a plain number. Clearing v64 first keeps old bits out of the part of the payload
// that v32 does not cover.
void MakeInt32(RValue* value, int32_t number) {
  value->kind = VALUE_INT32;
  value->v64 = 0;
  value->v32 = number;
}
void MakeInt64(RValue* value, int64_t number) {
  value->kind = VALUE_INT64;
  value->v64 = number;
}

// A bool left side counts as a number from here on.
void BoolToNumber(RValue* value) {
  // Changing the kind is enough, because a bool keeps its truth as 1.0 or 0.0 in val.
  if (value->kind == VALUE_BOOL) value->kind = VALUE_REAL;
}

enum class AddSub { kAdd, kSub };

QJRValue& AddOrSubtract(QJRValue& left, const RValue& right, AddSub op) {
  BoolToNumber(&left);
  const bool add = op == AddSub::kAdd;
  const uint32_t R = right.Kind();
  switch (left.Kind()) {
    case VALUE_STRING:
      // A string can only be extended by another string; a number is not turned into text.
      if (add) {
        if (R == VALUE_STRING) {
          QJKZL_AddString(&left, &right);
        } else {
          QJError("unable to add a number to string");
        }
      } else {
        // Both sides are read before MakeNumber releases the left text. A text that reads as 10,
        // minus 3, becomes the number 7.
        double l = REAL_RValue_Ex(&left);
        double r = RightAsNumber(right);
        MakeNumber(&left, l - r);
      }
      return left;
    case VALUE_INT32:
      // The right kind decides the width. 2147483647 plus an int64 1 widens to 2147483648, while
      // plus an int32 1 it wraps to -2147483648. A right side that is neither int64 nor a number
      // is converted to int32, so a bool keeps the result an int32.
      if (R == VALUE_INT64) {
        MakeInt64(&left, add ? Add64(left.v32, right.v64) : Sub64(left.v32, right.v64));
      } else if (R == VALUE_REAL) {
        MakeNumber(&left, add ? left.v32 + right.val : left.v32 - right.val);
      } else {
        int32_t r = INT32_RValue(&right);
        MakeInt32(&left, add ? Add32(left.v32, r) : Sub32(left.v32, r));
      }
      return left;
    case VALUE_INT64:
      if (R == VALUE_REAL) {
        MakeNumber(&left, add ? static_cast<double>(left.v64) + right.val
                              : static_cast<double>(left.v64) - right.val);
      } else {
        // An int32 right side arrives here too and is widened, so the result stays int64.
        int64_t r = INT64_RValue(&right);
        MakeInt64(&left, add ? Add64(left.v64, r) : Sub64(left.v64, r));
      }
      return left;
    case VALUE_REAL: {
      double r = RightAsNumber(right);
      left.val = add ? left.val + r : left.val - r;
      return left;
    }
    default:
      QJOpError(add ? "+=" : "-=", &left, &right);
      return left;
  }
}

}  // namespace

QJRValue& QJRValue::AddValue(const RValue& right) { return AddOrSubtract(*this, right, AddSub::kAdd); }

QJRValue& QJRValue::SubtractValue(const RValue& right) { return AddOrSubtract(*this, right, AddSub::kSub); }

namespace {
// left copied, the operator applied to the copy, the copy's bytes (and the
// counts they hold) handed out.
template <typename Apply>
RValue ResultBytes(const RValue& left, Apply apply) {
  // The copy holds counts of its own, so the operator can change or release it without touching
  // the caller's left operand.
  QJRValue result(left);
  apply(result);
  const RValue bytes = result;
  // The counts now belong to bytes, which Adopt takes over. Without this reset the destructor of
  // result would release them and leave the caller with a value that holds no count.
  RValue_SetUndefined(&result);
  return bytes;
}
}  // namespace

// right is a copy of the operand's bytes that holds no count of its own: it is
// only read.
RValue QJRValue::AddBytes(RValue left, RValue right) {
  return ResultBytes(left, [&](QJRValue& result) { result.AddValue(right); });
}

RValue QJRValue::SubtractBytes(RValue left, RValue right) {
  return ResultBytes(left, [&](QJRValue& result) { result.SubtractValue(right); });
}

RValue QJRValue::MultiplyBytes(RValue left, RValue right) {
  return ResultBytes(left, [&](QJRValue& result) { result.MultiplyValue(right); });
}

// Primitive right sides: the whole kind word decides, so a marked kind word
// gets the operator error.
QJRValue& QJRValue::AddDouble(double right) {
  switch (kind) {
    case VALUE_STRING:
      QJError("unable to add a number to string");
      return *this;
    case VALUE_INT32:
      // The integer kind is given up even for a whole right side: int32 5 += 2.0 gives the number
      // 7.0.
      MakeNumber(this, v32 + right);
      return *this;
    case VALUE_INT64:
      MakeNumber(this, static_cast<double>(v64) + right);
      return *this;
    // Both kinds keep a double in val, so they share the sum: true += 2.5 gives the number 3.5.
    case VALUE_BOOL:
    case VALUE_REAL:
      MakeNumber(this, val + right);
      return *this;
    default: {
      QJRValue number(right);
      QJOpError("+=", this, &number);
      return *this;
    }
  }
}

QJRValue& QJRValue::AddInt(int right) {
  switch (kind) {
    case VALUE_STRING:
      QJError("unable to add a number to string");
      return *this;
    case VALUE_INT32:
      MakeInt32(this, Add32(v32, right));
      return *this;
    case VALUE_INT64:
      MakeInt64(this, Add64(v64, right));
      return *this;
    case VALUE_BOOL:
    case VALUE_REAL:
      MakeNumber(this, val + right);
      return *this;
    default: {
      // Wrapped only so that QJOpError has a right value to print.
      QJRValue number(static_cast<double>(right));
      QJOpError("+=", this, &number);
      return *this;
    }
  }
}

QJRValue& QJRValue::operator+=(long long right) {
  switch (kind) {
    case VALUE_STRING:
      QJError("unable to add a number to string");
      return *this;
    case VALUE_INT32:
      // An int32 left side stays int32 and takes just the low 32 bits of right: 1 += 4294967298
      // gives 3. Adding an int64 held in a QJRValue goes through AddOrSubtract instead, which
      // widens.
      MakeInt32(this, Add32(v32, static_cast<int32_t>(Wrap32(right))));
      return *this;
    case VALUE_INT64:
      MakeInt64(this, Add64(v64, right));
      return *this;
    case VALUE_BOOL:
    case VALUE_REAL:
      MakeNumber(this, val + static_cast<double>(right));
      return *this;
    default: {
      QJRValue number(right);
      QJOpError("+=", this, &number);
      return *this;
    }
  }
}

QJRValue& QJRValue::MultiplyValue(const RValue& right) {
  const uint32_t R = right.Kind();
  // A number or bool times a string repeats the text, so 3 * "ab" gives "ababab". The reverse
  // order is not accepted: a string on the left ends in the operator error below.
  if ((kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) &&
      R == VALUE_STRING) {
    QJDuplicateMultiply(this, &right);
    return *this;
  }
  BoolToNumber(this);
  switch (Kind()) {
    case VALUE_INT32:
      if (R == VALUE_INT32) {
        MakeInt32(this, Mul32(v32, right.v32));
      } else if (R == VALUE_INT64) {
        MakeInt64(this, Mul64(v32, right.v64));
      } else {
        // A bool right side lands here, so int32 3 * true gives the number 3.0, whereas int32 3 +
        // true stays an int32.
        double r = RightAsNumber(right);
        MakeNumber(this, v32 * r);
      }
      return *this;
    case VALUE_INT64:
      if (R == VALUE_INT64 || R == VALUE_INT32) {
        MakeInt64(this, Mul64(v64, R == VALUE_INT64 ? right.v64 : right.v32));
      } else {
        double r = RightAsNumber(right);
        MakeNumber(this, static_cast<double>(v64) * r);
      }
      return *this;
    case VALUE_REAL:
      val *= RightAsNumber(right);
      return *this;
    default:
      QJOpError("*=", this, &right);
      return *this;
  }
}

QJRValue& QJRValue::operator/=(const QJRValue& right) {
  const uint32_t R = right.Kind();
  BoolToNumber(this);
  switch (Kind()) {
    case VALUE_STRING: {
      double l = REAL_RValue_Ex(this);
      double r = RightAsNumber(right);
      MakeNumber(this, l / r);
      return *this;
    }
    case VALUE_INT32:
      if (R == VALUE_INT64 || R == VALUE_INT32) {
        // Two int32s give an int32 and an int64 on either side gives an int64, both truncated: 7 /
        // 2 is 3. Any other right side is read as a double, so 7 / 2.0 is 3.5.
        int64_t divisor = R == VALUE_INT64 ? right.v64 : right.v32;
        // Integer division by zero is undefined in C++, so the operator must leave here even when
        // QJError returns.
        if (divisor == 0) {
          QJError("divide by zero");
          return *this;
        }
        if (R == VALUE_INT64) {
          MakeInt64(this, Quotient<int64_t>(v32, divisor));
        } else {
          MakeInt32(this, Quotient<int32_t>(v32, right.v32));
        }
      } else {
        double r = RightAsNumber(right);
        MakeNumber(this, v32 / r);
      }
      return *this;
    case VALUE_INT64:
      if (R == VALUE_PTR) {
        QJOpError("/=", this, &right);
      } else if (R == VALUE_INT64 || R == VALUE_INT32) {
        int64_t divisor = R == VALUE_INT64 ? right.v64 : right.v32;
        if (divisor == 0) {
          QJError("divide by zero");
          return *this;
        }
        MakeInt64(this, Quotient<int64_t>(v64, divisor));
      } else {
        double r = RightAsNumber(right);
        MakeNumber(this, static_cast<double>(v64) / r);
      }
      return *this;
    case VALUE_REAL:
      if (R == VALUE_PTR) {
        QJOpError("/=", this, &right);
      } else {
        // Doubles need no zero test: 1.0 / 0.0 gives infinity under the usual floating-point
        // rules.
        val /= RightAsNumber(right);
      }
      return *this;
    default:
      QJOpError("/=", this, &right);
      return *this;
  }
}

namespace {
// fmod keeps the sign of the dividend, as the script remainder does.
bool RealRemainder(double dividend, double divisor, double* result) {
  // fmod would answer NaN for a zero divisor. False tells the caller that the error was raised and
  // the left side must keep its value.
  if (divisor == 0) {
    QJError("unable to mod by 0");
    return false;
  }
  *result = std::fmod(dividend, divisor);
  return true;
}
}  // namespace

QJRValue& QJRValue::operator%=(const QJRValue& right) {
  const uint32_t R = right.Kind();
  BoolToNumber(this);
  double result = 0;
  switch (Kind()) {
    case VALUE_STRING: {
      double divisor = RightAsNumber(right);
      // Tested before the left text is converted, so a zero divisor is reported first even if the
      // text is not a number.
      if (divisor == 0) {
        QJError("unable to mod by 0");
        return *this;
      }
      double l = REAL_RValue_Ex(this);
      if (RealRemainder(l, divisor, &result)) MakeNumber(this, result);
      return *this;
    }
    case VALUE_INT32:
    case VALUE_INT64: {
      if (R == VALUE_PTR) {
        QJOpError("%=", this, &right);
        return *this;
      }
      const bool left64 = Kind() == VALUE_INT64;
      const int64_t dividend = left64 ? v64 : v32;
      if (R == VALUE_INT64 || R == VALUE_INT32) {
        int64_t divisor = R == VALUE_INT64 ? right.v64 : right.v32;
        if (divisor == 0) {
          QJError("unable to mod by 0");
          return *this;
        }
        // Only two int32s give an int32. 7 % an int64 4 gives the int64 3, calculated on the
        // widened dividend.
        if (!left64 && R == VALUE_INT32) {
          MakeInt32(this, Remainder<int32_t>(v32, right.v32));
        } else {
          MakeInt64(this, Remainder<int64_t>(dividend, divisor));
        }
        return *this;
      }
      // Other right sides turn the whole operation into doubles: 7 % 2.5 gives 2.0.
      double divisor = RightAsNumber(right);
      if (RealRemainder(static_cast<double>(dividend), divisor, &result)) MakeNumber(this, result);
      return *this;
    }
    case VALUE_REAL:
      if (R == VALUE_PTR) {
        QJOpError("%=", this, &right);
        return *this;
      }
      if (RealRemainder(val, RightAsNumber(right), &result)) val = result;
      return *this;
    default:
      QJOpError("%=", this, &right);
      return *this;
  }
}

namespace {
// Adds delta, 1 or -1, within the value's own kind, so an int32 2147483647 wraps to -2147483648 on
// ++. A bool becomes a number first, and a string is replaced by the number it reads as. There is
// no second operand, so the error names the value on both sides.
QJRValue& Step(QJRValue& value, int delta, const char* operatorText) {
  BoolToNumber(&value);
  switch (value.Kind()) {
    case VALUE_STRING: {
      double number = REAL_RValue_Ex(&value);
      MakeNumber(&value, number + delta);
      return value;
    }
    case VALUE_INT32:
      MakeInt32(&value, Add32(value.v32, delta));
      return value;
    case VALUE_INT64:
      MakeInt64(&value, Add64(value.v64, delta));
      return value;
    case VALUE_REAL:
      value.val += delta;
      return value;
    default:
      QJOpError(operatorText, &value, &value);
      return value;
  }
}
}  // namespace

QJRValue& QJRValue::operator++() { return Step(*this, 1, "++"); }
QJRValue& QJRValue::operator--() { return Step(*this, -1, "--"); }

void QJOpError(const char* operatorText, const RValue* left, const RValue* right) {
  // A side without a text form (unset included) contributes the empty text.
  QJStrBuilder leftText;
  // Both builders have to live until QJError has read the pointers from text().
  QJStrBuilder rightText;
  if (left->Kind() != VALUE_UNSET) leftText << left;
  if (right->Kind() != VALUE_UNSET) rightText << right;
  QJError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, leftText.text(),
          static_cast<int>(left->Kind()), rightText.text(), static_cast<int>(right->Kind()));
}

void QJDuplicateMultiply(RValue* value, const RValue* stringValue) {
  int32_t times = INT32_RValue(value);
  const char* text = RValue_StringText(stringValue);
  if (text == nullptr) text = "";
  // Calculated in 64 bits, because 100000 repeats of a 50000-byte text make 5000000000, too much
  // for an int32. Zero or negative times give length 0 and end in an empty string.
  const int64_t length = times > 0 ? int64_t{times} * static_cast<int64_t>(std::strlen(text)) : 0;
  QJCheckStringLength(length);
  if (length > QJStringLengthLimit()) return;  // errors suppressed: the value stays
  QJStrBuilder repeated;
  // Asks for the whole length once, ahead of the appends.
  if (length > 0) repeated.ensureSpace(static_cast<int>(length));
  for (int32_t i = 0; i < times; ++i) repeated << text;
  // value is overwritten only now, since times was read from it. MultiplyValue passes just numbers
  // and bools, which hold nothing to release.
  QJCreateString(value, repeated.text());
}

bool QJCompareEqual(const RValue& left, const RValue& right) {
  return QJCompareVal(left, right, g_KZLMathEpsilon, false) == 0;
}

// A result of -2 marks a pair without an order. CompareLess and CompareLessEqual filter it out,
// and the > and >= operators reject it because it is negative.
int QJCompareOrdered(const RValue& left, const RValue& right) {
  return QJCompareVal(left, right, g_KZLMathEpsilon, true);
}

QJLocalArgs::QJLocalArgs(int argumentCount, int declaredCount, RValue** arguments) {
  // Covers the longer of the two counts: 1 argument for 3 declared parameters gives 3 slots, the
  // last two undefined, and surplus arguments are kept.
  m_count = argumentCount > declaredCount ? argumentCount : declaredCount;
  // A negative count would turn into a huge size in the cast below.
  if (m_count < 0) m_count = 0;
  // One block holds the pointer table followed by the values. With 8-byte pointers, 3 slots take 3
  // * (8 + 16) = 72 bytes and the values start at byte 24.
  m_block = static_cast<char*>(QJAlloc(static_cast<size_t>(m_count) * (sizeof(RValue*) + sizeof(RValue))));
  RValue** slots = reinterpret_cast<RValue**>(m_block);
  RValue* values = reinterpret_cast<RValue*>(m_block + static_cast<size_t>(m_count) * sizeof(RValue*));
  for (int i = 0; i < m_count; ++i) {
    slots[i] = &values[i];
    if (i < argumentCount) {
      // The block is raw memory, so the slot is filled by a plain copy that does not try to
      // release earlier contents. arguments is read only below argumentCount.
      COPY_RValue(&values[i], arguments[i]);
    } else {
      RValue_SetUndefined(&values[i]);
    }
  }
}

QJLocalArgs::~QJLocalArgs() {
  for (int i = 0; i < m_count; ++i) {
    RValue* slot = args()[i];
    // Releases what the slot holds now, which may be something the function assigned to its
    // parameter. The values lie inside m_block, so this has to come before QJFree.
    FREE_RValue__Pre(slot);
    RValue_SetUndefined(slot);
  }
  QJFree(m_block);
}
