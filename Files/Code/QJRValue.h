// The value as compiled game code holds it: the same 16 bytes as RValue with
// lifetime handling and the arithmetic and comparison operators. Numbers and
// int32s take inline fast paths; every other mix goes through the full
// operator rules in QJRValueOperators.cpp.
#pragma once

#include <cstdint>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"

class QJRValue : public RValue {
 public:
  QJRValue() { RValue_SetUndefined(this); }
  QJRValue(double number) {
    Set(VALUE_REAL);
    val = number;
  }
  QJRValue(float number) {
    Set(VALUE_REAL);
    val = number;
  }
  QJRValue(int number) {
    Set(VALUE_INT32);
    v64 = 0;
    v32 = number;
  }
  QJRValue(long long number) {
    Set(VALUE_INT64);
    v64 = number;
  }
  QJRValue(long number) {
    Set(VALUE_INT64);
    v64 = number;
  }
  QJRValue(bool truth) {
    Set(VALUE_BOOL);
    val = truth ? 1.0 : 0.0;
  }
  // A string value holding a copy of text.
  QJRValue(const char* text);
  QJRValue(const void*) = delete;  // no silent pointer-to-bool values
  QJRValue(const QJRValue& source) { __localCopy_nodest(source); }
  QJRValue(const RValue& source) { __localCopy_nodest(source); }
  QJRValue(QJRValue&& source) noexcept {
    *static_cast<RValue*>(this) = source;
    RValue_SetUndefined(&source);
  }
  // Always inline, also on unwinding paths: an out-of-line call would take
  // the value's address and keep every local value out of registers.
  __attribute__((always_inline)) ~QJRValue() {
    if (kind == VALUE_STRING) {
      if (pRefString != nullptr) pRefString->dec();
    } else if (KindIsReference(kind)) {
      RValue_ReleaseBytes(*this);
    }
  }

  static QJRValue Number(double number) { return QJRValue(number); }
  static QJRValue Int32(int32_t number) { return QJRValue(static_cast<int>(number)); }
  static QJRValue Int64(int64_t number) { return QJRValue(static_cast<long long>(number)); }
  static QJRValue Bool(bool truth) { return QJRValue(truth); }
  // A string constant: the value points at text without copying it.
  static QJRValue Constant(const char* text);
  // Takes over the counts that bytes hold.
  static QJRValue Adopt(const RValue& bytes) {
    QJRValue value;
    value.v64 = bytes.v64;
    value.flags = bytes.flags;
    value.kind = bytes.kind;
    return value;
  }
  // The out-of-line halves of the two-operand operators: copies of both
  // sides' bytes in, the result's bytes (holding its counts) out, all in
  // registers, so the operands never need an address.
  static RValue AddBytes(RValue left, RValue right);
  static RValue SubtractBytes(RValue left, RValue right);
  static RValue MultiplyBytes(RValue left, RValue right);

  QJRValue& operator=(const QJRValue& source) {
    RValue_Assign(this, &source);
    return *this;
  }
  QJRValue& operator=(const RValue* source) {
    RValue_Assign(this, source);
    return *this;
  }
  // Readings with the runtime's conversions (and their errors).
  double asReal() const { return kind == VALUE_REAL ? val : REAL_RValue_Ex(this); }
  int32_t asInt32() const { return kind == VALUE_INT32 ? v32 : INT32_RValue(this); }
  int64_t asInt64() const { return kind == VALUE_INT64 ? v64 : INT64_RValue(this); }
  bool asBool() const { return BOOL_RValue(this); }
  bool isUndefined() const { return Kind() == VALUE_UNDEFINED; }

  // Copies into storage that holds nothing.
  void __localCopy_nodest(const RValue& source) { COPY_RValue(this, &source); }
  // Copies after the caller released the old contents.
  void __localCopy(const RValue& source) { COPY_RValue(this, &source); }

  // Element access of compiled code (ArrayAccess.cpp). operator() makes the
  // value a private array, grows it to index and pushes the array's owner on
  // the context stack: the caller stores, then pops. A negative index answers
  // a scratch cell whose store is dropped (the out-of-range record is set).
  RValue& operator()(int index);
  // The element for reading; an index outside the array or a value that is
  // not an array raises a script error (with errors suppressed: records it
  // and reads undefined).
  const RValue& operator[](int index) const {
    if (__builtin_expect(kind == VALUE_ARRAY && pRefArray != nullptr &&
                             static_cast<uint32_t>(index) < static_cast<uint32_t>(pRefArray->m_length),
                         1)) {
      return pRefArray->m_Array[index];
    }
    // Neither call below both returns and throws. A call that could do both
    // would, in any caller with values to destroy, force every number live
    // across it out of the floating-point registers for the whole loop.
    if (g_fSuppressErrors) return ElementOutsideSuppressed();
    RaiseElementOutside(index);
  }

  QJRValue& operator+=(const QJRValue& right) {
    if (kind == VALUE_REAL && right.kind == VALUE_REAL) {
      val += right.val;
      return *this;
    }
    return AddValue(right);
  }
  QJRValue& operator+=(double right) {
    if (kind == VALUE_REAL) {
      val += right;
      return *this;
    }
    return AddDouble(right);
  }
  QJRValue& operator+=(int right) {
    if (kind == VALUE_INT32) {
      v32 = static_cast<int32_t>(static_cast<uint32_t>(v32) + static_cast<uint32_t>(right));
      return *this;
    }
    return AddInt(right);
  }
  QJRValue& operator+=(long long right);
  QJRValue& operator-=(const QJRValue& right) {
    if (kind == VALUE_REAL && right.kind == VALUE_REAL) {
      val -= right.val;
      return *this;
    }
    return SubtractValue(right);
  }
  QJRValue& operator*=(const QJRValue& right) {
    if (kind == VALUE_REAL && right.kind == VALUE_REAL) {
      val *= right.val;
      return *this;
    }
    return MultiplyValue(right);
  }
  QJRValue& operator/=(const QJRValue& right);
  QJRValue& operator%=(const QJRValue& right);
  QJRValue& operator++();
  QJRValue& operator--();

 private:
  void Set(uint32_t newKind) {
    flags = 0;
    kind = newKind;
  }
  // Cold: a loop reading elements keeps its numbers in floating-point
  // registers rather than moving them around the calls.
  [[noreturn]] __attribute__((cold)) void RaiseElementOutside(int index) const;
  __attribute__((cold)) static const RValue& ElementOutsideSuppressed() noexcept;
  QJRValue& AddValue(const RValue& right);
  QJRValue& SubtractValue(const RValue& right);
  QJRValue& MultiplyValue(const RValue& right);
  QJRValue& AddDouble(double right);
  QJRValue& AddInt(int right);
};

static_assert(sizeof(QJRValue) == sizeof(RValue), "compiled code shares the value's 16 bytes");

// Raises "invalid type for <op> lhs=... (type=...), rhs=... (type=...)".
void QJOpError(const char* operatorText, const RValue* left, const RValue* right);
// value becomes the text of stringValue repeated INT32(value) times.
void QJDuplicateMultiply(RValue* value, const RValue* stringValue);

// Two-operand operators: each copies its left side, then applies the compound
// operator with the right side. An int right side is an int32, a double or
// float a number, a long long an int64; an int or double left side starts a
// number.
inline QJRValue operator+(const QJRValue& left, const QJRValue& right) {
  if (left.kind == VALUE_REAL && right.kind == VALUE_REAL) return QJRValue(left.val + right.val);
  return QJRValue::Adopt(QJRValue::AddBytes(left, right));
}
inline QJRValue operator+(const QJRValue& left, int right) {
  QJRValue result(left);
  result += right;
  return result;
}
inline QJRValue operator+(const QJRValue& left, double right) {
  QJRValue result(left);
  result += right;
  return result;
}
inline QJRValue operator+(const QJRValue& left, float right) {
  QJRValue result(left);
  result += static_cast<double>(right);
  return result;
}
inline QJRValue operator+(int left, const QJRValue& right) {
  QJRValue result(static_cast<double>(left));
  result += right;
  return result;
}
inline QJRValue operator+(long long left, const QJRValue& right) {
  QJRValue result(left);
  result += right;
  return result;
}

inline QJRValue operator-(const QJRValue& left, const QJRValue& right) {
  if (left.kind == VALUE_REAL && right.kind == VALUE_REAL) return QJRValue(left.val - right.val);
  return QJRValue::Adopt(QJRValue::SubtractBytes(left, right));
}
inline QJRValue operator-(const QJRValue& left, int right) {
  QJRValue result(left);
  result -= QJRValue(right);
  return result;
}
inline QJRValue operator-(const QJRValue& left, double right) {
  QJRValue result(left);
  result -= QJRValue(right);
  return result;
}
inline QJRValue operator-(int left, const QJRValue& right) {
  QJRValue result(static_cast<double>(left));
  result -= right;
  return result;
}
inline QJRValue operator-(double left, const QJRValue& right) {
  QJRValue result(left);
  result -= right;
  return result;
}

inline QJRValue operator*(const QJRValue& left, const QJRValue& right) {
  if (left.kind == VALUE_REAL && right.kind == VALUE_REAL) return QJRValue(left.val * right.val);
  return QJRValue::Adopt(QJRValue::MultiplyBytes(left, right));
}
inline QJRValue operator*(const QJRValue& left, int right) {
  QJRValue result(left);
  result *= QJRValue(right);
  return result;
}
inline QJRValue operator*(const QJRValue& left, double right) {
  QJRValue result(left);
  result *= QJRValue(right);
  return result;
}
inline QJRValue operator*(int left, const QJRValue& right) {
  QJRValue result(static_cast<double>(left));
  result *= right;
  return result;
}
inline QJRValue operator*(double left, const QJRValue& right) {
  QJRValue result(left);
  result *= right;
  return result;
}

inline QJRValue operator/(const QJRValue& left, const QJRValue& right) {
  QJRValue result(left);
  result /= right;
  return result;
}
inline QJRValue operator/(const QJRValue& left, double right) {
  QJRValue result(left);
  result /= QJRValue(right);
  return result;
}
inline QJRValue operator/(double left, const QJRValue& right) {
  QJRValue result(left);
  result /= right;
  return result;
}

inline QJRValue operator%(const QJRValue& left, const QJRValue& right) {
  QJRValue result(left);
  result %= right;
  return result;
}
inline QJRValue operator%(const QJRValue& left, int right) {
  QJRValue result(left);
  result %= QJRValue(right);
  return result;
}

// Comparisons go through QJCompareVal with the script tolerance. "==" does not
// order (an array is just unequal); the others do ("Illegal array use"). A
// pair that is not comparable (undefined against a number) is never less,
// greater or equal.
bool QJCompareEqual(const RValue& left, const RValue& right);
int QJCompareOrdered(const RValue& left, const RValue& right);

inline bool operator==(const QJRValue& left, const QJRValue& right) { return QJCompareEqual(left, right); }
inline bool operator==(const QJRValue& left, int right) {
  return QJCompareEqual(left, QJRValue(static_cast<double>(right)));
}
inline bool operator==(const QJRValue& left, double right) { return QJCompareEqual(left, QJRValue(right)); }
inline bool operator==(const QJRValue& left, long long right) {
  return QJCompareEqual(left, QJRValue(right));
}
inline bool operator!=(const QJRValue& left, const QJRValue& right) { return !QJCompareEqual(left, right); }

inline bool CompareLess(int r) { return r < 0 && r != -2; }
inline bool CompareLessEqual(int r) { return r <= 0 && r != -2; }

inline bool operator<(const QJRValue& left, const QJRValue& right) {
  return CompareLess(QJCompareOrdered(left, right));
}
inline bool operator<(const QJRValue& left, double right) {
  return CompareLess(QJCompareOrdered(left, QJRValue(right)));
}
inline bool operator<(const QJRValue& left, int right) {
  return CompareLess(QJCompareOrdered(left, QJRValue(static_cast<double>(right))));
}
inline bool operator<(const QJRValue& left, long long right) {
  return CompareLess(QJCompareOrdered(left, QJRValue(right)));
}
inline bool operator>(const QJRValue& left, const QJRValue& right) {
  return QJCompareOrdered(left, right) > 0;
}
inline bool operator>(const QJRValue& left, double right) {
  return QJCompareOrdered(left, QJRValue(right)) > 0;
}
inline bool operator>(const QJRValue& left, int right) {
  return QJCompareOrdered(left, QJRValue(static_cast<double>(right))) > 0;
}
inline bool operator>(int left, const QJRValue& right) {
  return QJCompareOrdered(QJRValue(static_cast<double>(left)), right) > 0;
}
inline bool operator<=(const QJRValue& left, const QJRValue& right) {
  return CompareLessEqual(QJCompareOrdered(left, right));
}
inline bool operator<=(int left, const QJRValue& right) {
  return CompareLessEqual(QJCompareOrdered(QJRValue(static_cast<double>(left)), right));
}
inline bool operator<=(const QJRValue& left, int right) {
  return CompareLessEqual(QJCompareOrdered(left, QJRValue(static_cast<double>(right))));
}
inline bool operator<=(const QJRValue& left, double right) {
  return CompareLessEqual(QJCompareOrdered(left, QJRValue(right)));
}
inline bool operator>=(const QJRValue& left, const QJRValue& right) {
  return QJCompareOrdered(left, right) >= 0;
}
inline bool operator>=(const QJRValue& left, int right) {
  return QJCompareOrdered(left, QJRValue(static_cast<double>(right))) >= 0;
}
inline bool operator>=(const QJRValue& left, double right) {
  return QJCompareOrdered(left, QJRValue(right)) >= 0;
}

// Local copies of a call's arguments, made by compiled functions that assign
// to their own parameters so the caller's values stay unchanged.
class QJLocalArgs {
 public:
  QJLocalArgs(int argumentCount, int declaredCount, RValue** arguments);
  ~QJLocalArgs();
  QJLocalArgs(const QJLocalArgs&) = delete;
  QJLocalArgs& operator=(const QJLocalArgs&) = delete;

  int count() const { return m_count; }
  // Slot addresses, as the compiled function's argument table.
  RValue** args() const { return reinterpret_cast<RValue**>(m_block); }
  RValue& operator[](int i) const { return *args()[i]; }

 private:
  int32_t m_count;
  char* m_block;
};
