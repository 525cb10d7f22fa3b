// The comparison instruction: the two top entries become a 4-byte bool.
// Differences within the script epsilon count as equal.
#include <cmath>
#include <cstring>

#include "Files/Code/Compare.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"

namespace {

// Answers a comparison by bringing both stack entries into one common form, a Side, and picking a
// rule from the pair of classes. Most rules reduce the pair to a signed difference, left minus
// right, which Test checks against the epsilon for the wanted kind. DoSet drives this: the top
// entry is the right side and the one below it the left. Sides borrow string records without
// counting them, so both entries stay unreleased until the answer is known.
enum Kind : uint32_t {
  LESS = 1,
  LESS_EQUAL = 2,
  EQUAL = 3,
  NOT_EQUAL = 4,
  GREATER_EQUAL = 5,
  GREATER = 6,
};

// A side of a comparison as the comparison sees it.
enum class Class { Number, Float, String, Identity, Undefined, Other };

// Type tells which member holds the value: d for a double or an already widened float, i for the
// integer types. An identity also uses i, for the raw 64 bits. The record in s carries no count of
// its own.
struct Side {
  Class kind = Class::Other;
  uint32_t type = 0;  // VM_TYPE_* of a number or float
  double d = 0;
  int64_t i = 0;
  const RefString* s = nullptr;

  bool IsInteger() const { return type != VM_TYPE_DOUBLE && type != VM_TYPE_FLOAT; }
  double AsDouble() const { return type == VM_TYPE_DOUBLE ? d : type == VM_TYPE_FLOAT ? d : double(i); }
};

// Typed entries are settled by the stack type alone; anything else is read as a variable and
// sorted by its kind. After an error the class stays Other, which Compare treats as unequal to
// everything.
Side Load(const uint8_t* at, uint32_t type, uint32_t kind, VMExec* exec, int which) {
  Side side;
  side.type = type;
  switch (type) {
    case VM_TYPE_DOUBLE:
      side.kind = Class::Number;
      side.d = VM_Read<double>(at);
      return side;
    case VM_TYPE_FLOAT:
      side.kind = Class::Float;
      side.d = double(VM_Read<float>(at));
      return side;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
      side.kind = Class::Number;
      side.i = VM_Read<int32_t>(at);
      return side;
    case VM_TYPE_LONG:
      side.kind = Class::Number;
      side.i = VM_Read<int64_t>(at);
      return side;
    case VM_TYPE_STRING:
      side.kind = Class::String;
      side.s = VM_Read<RefString*>(at);
      return side;
    default:
      break;
  }
  const auto value = VM_Read<RValue>(at);
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      side.kind = Class::Number;
      // Real and bool variables both count as doubles, so a bool variable facing a text has that
      // text parsed as a number, while a bool stack entry has it parsed as a bool.
      side.type = VM_TYPE_DOUBLE;
      side.d = value.val;
      return side;
    case VALUE_STRING:
      side.kind = Class::String;
      side.s = value.pRefString;
      return side;
    case VALUE_INT32:
    case VALUE_REF:
      side.kind = Class::Number;
      side.type = VM_TYPE_INT;
      // Just the low 32 bits count, sign-extended: low bits of 0xFFFFFFFF give -1 whatever the
      // upper half holds.
      side.i = int32_t(uint32_t(value.v64));
      return side;
    case VALUE_INT64:
      side.kind = Class::Number;
      side.type = VM_TYPE_LONG;
      side.i = value.v64;
      return side;
    case VALUE_PTR:
    case VALUE_OBJECT:
      side.kind = Class::Identity;
      side.i = value.v64;
      return side;
    case VALUE_UNDEFINED:
      side.kind = Class::Undefined;
      return side;
    case VALUE_ARRAY:
      // Arrays can be tested for being the same array but have no order, so the other kinds end in
      // the error below.
      if (kind == EQUAL || kind == NOT_EQUAL) {
        side.kind = Class::Identity;
        side.i = value.v64;
        return side;
      }
      VM_Error(exec, "DoSet :%d: illegal array use", which);
      return side;
    default:
      VM_Error(exec, "DoSet :%d: Malformed variable", which);
      return side;
  }
}

// The epsilon widens equality and narrows strict order. With an epsilon of 0.01, a difference of
// 0.005 passes LESS_EQUAL, EQUAL and GREATER_EQUAL but fails LESS and GREATER.
bool Test(uint32_t kind, double d) {
  const double e = g_KZLMathEpsilon;
  switch (kind) {
    case LESS:
      return d < -e;
    case LESS_EQUAL:
      return d <= e;
    case EQUAL:
      return -e <= d && d <= e;
    case NOT_EQUAL:
      return d > e || d < -e;
    case GREATER_EQUAL:
      return d >= -e;
    case GREATER:
      return d > e;
    default:
      return false;
  }
}

bool CompareNumbers(uint32_t kind, const Side& left, const Side& right) {
  double d;
  if (left.IsInteger() && right.IsInteger()) {
    // Subtracting before converting keeps neighbours apart above 2^53: 9007199254740993 and
    // 9007199254740992 differ by 1 here, but would be the same number as doubles. The unsigned
    // subtraction avoids undefined signed overflow.
    d = double(int64_t(uint64_t(left.i) - uint64_t(right.i)));
  } else {
    const double a = left.AsDouble();
    const double b = right.AsDouble();
    d = a - b;
    if (std::isnan(d)) {
      // Infinities of opposite sign differ by an infinity, so a NaN difference from two infinities
      // means they have the same sign and count as equal.
      if (std::isinf(a) && std::isinf(b)) {
        d = 0;
      } else if (std::isnan(a) && std::isnan(b)) {
        // Two NaNs are unequal and nothing else.
        d = 2 * g_KZLMathEpsilon;
      } else {
        return false;
      }
    }
  }
  return Test(kind, d);
}

// A number (or float) against a text read as the number's kind.
bool CompareWithText(uint32_t kind, Side number, const RefString* record, bool textOnLeft) {
  const char* text = record != nullptr && record->get() != nullptr ? record->get() : "";
  Side parsed;
  parsed.kind = Class::Number;
  bool ok;
  const char* target;
  if (number.type == VM_TYPE_DOUBLE || number.type == VM_TYPE_FLOAT) {
    parsed.type = VM_TYPE_DOUBLE;
    ok = tryParseDouble(text, &parsed.d);
    target = "float";
    number.type = VM_TYPE_DOUBLE;
  } else if (number.type == VM_TYPE_BOOL) {
    bool truth = false;
    ok = tryParseBool(text, &truth);
    parsed.type = VM_TYPE_BOOL;
    parsed.i = truth ? 1 : 0;
    target = "bool";
  } else {
    parsed.type = VM_TYPE_LONG;
    ok = tryParseInt64(text, &parsed.i);
    target = "int64";
  }
  if (!ok) {
    // Text that cannot be parsed is simply unequal. Ordering has no such answer, so it reports the
    // error and then goes on with zero: 5 > "abc" is tested as 5 - 0.
    if (kind == EQUAL) return false;
    if (kind == NOT_EQUAL) return true;
    QJError("unable to convert string \"%s\" to %s", text, target);
    parsed.d = 0;
    parsed.i = 0;
  }
  // The difference is taken left minus right, so the text must keep its side: "3" < 5 gives -2 and
  // holds, while swapped sides would give 2.
  return textOnLeft ? CompareNumbers(kind, parsed, number) : CompareNumbers(kind, number, parsed);
}

bool CompareTexts(uint32_t kind, const RefString* left, const RefString* right) {
  const char* a = left != nullptr && left->get() != nullptr ? left->get() : "";
  const char* b = right != nullptr && right->get() != nullptr ? right->get() : "";
  if (kind == EQUAL || kind == NOT_EQUAL) {
    bool equal;
    // The same record or the same characters need no scan; this also covers two null records.
    if (left == right || a == b) {
      equal = true;
    } else if (left != nullptr && right != nullptr && left->size() != right->size()) {
      equal = false;
    } else {
      // A null record has no size to check, so it gets here and matches an empty text.
      equal = std::strcmp(a, b) == 0;
    }
    return kind == EQUAL ? equal : !equal;
  }
  const int order = std::strcmp(a, b);
  // Only the sign of strcmp is defined, so it is mapped to a full step of 1 before the epsilon
  // test.
  return Test(kind, order < 0 ? -1.0 : order > 0 ? 1.0 : 0.0);
}

bool Compare(uint32_t kind, const Side& left, const Side& right) {
  if (left.kind == Class::Number && right.kind == Class::Number) return CompareNumbers(kind, left, right);
  const bool leftNumeric = left.kind == Class::Number || left.kind == Class::Float;
  const bool rightNumeric = right.kind == Class::Number || right.kind == Class::Float;
  if (leftNumeric && right.kind == Class::String) return CompareWithText(kind, left, right.s, false);
  if (left.kind == Class::String && rightNumeric) return CompareWithText(kind, right, left.s, true);
  if (left.kind == Class::String && right.kind == Class::String) return CompareTexts(kind, left.s, right.s);
  if (left.kind == Class::Identity && right.kind == Class::Identity) {
    return Test(kind, left.i < right.i ? -1.0 : left.i > right.i ? 1.0 : 0.0);
  }
  if (left.kind == Class::Undefined && right.kind == Class::Undefined) return Test(kind, 0);
  // Pairs without a common rule, such as undefined against a number, are unequal and have no
  // order.
  return kind == NOT_EQUAL;
}

}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  const uint32_t kind = (word >> 8) & 15u;
  const uint32_t t1 = VM_Type1(word);
  const uint32_t t2 = VM_Type2(word);
  const int32_t s1 = ParamSizeOnStack(t1);
  const int32_t s2 = ParamSizeOnStack(t2);
  const Side right = Load(sp, t1, kind, exec, 1);
  const Side left = Load(sp + s1, t2, kind, exec, 2);
  // A kind outside 1 to 6 answers false.
  const bool truth = kind >= LESS && kind <= GREATER && Compare(kind, left, right);
  // Releasing may free the text the sides point to, so it has to follow the comparison.
  VM_ReleaseEntry(sp, t1);
  VM_ReleaseEntry(sp + s1, t2);
  // The result ends where the deeper entry ended: two 16-byte variables leave it at sp + 28.
  uint8_t* top = sp + s1 + s2 - 4;
  VM_Write<int32_t>(top, truth ? 1 : 0);
  return top;
}
