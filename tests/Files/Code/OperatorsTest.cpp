// The operator table of compiled code as one parametrised test.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Code/StrBuilder.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// A value description that can live in a static table.
struct V {
  // Picks which payload field counts: number for VALUE_REAL and VALUE_BOOL, integer for
  // VALUE_INT32, VALUE_INT64 and VALUE_PTR, text for VALUE_STRING. Make builds the engine value
  // from it while the test runs, so the static table holds no engine values itself.
  uint32_t kind;
  double number;
  int64_t integer;
  // A borrowed pointer that has to outlive the table; the rows pass string literals, which do.
  const char* text;
};
V Num(double d) { return {VALUE_REAL, d, 0, nullptr}; }
V I32(int32_t i) { return {VALUE_INT32, 0, i, nullptr}; }
V I64(int64_t i) { return {VALUE_INT64, 0, i, nullptr}; }
V Str(const char* s) { return {VALUE_STRING, 0, 0, s}; }
V Bool(double d) { return {VALUE_BOOL, d, 0, nullptr}; }
V Undef() { return {VALUE_UNDEFINED, 0, 0, nullptr}; }
V Ptr(int64_t p) { return {VALUE_PTR, 0, p, nullptr}; }
V Arr() { return {VALUE_ARRAY, 0, 0, nullptr}; }
// Comparison rows expect this: Apply wraps the C++ bool in a QJRValue, which must come out as
// VALUE_BOOL holding 1.0 or 0.0.
V Truth(bool b) { return Bool(b ? 1.0 : 0.0); }
// Serves two ends: as an operand it is an unset value, as a result it fills the column of an error
// row, where Table returns before looking at it.
V None() { return {VALUE_UNSET, 0, 0, nullptr}; }

// The casts choose the constructor and with it the kind. int64_t is a different basic type from
// one platform to the next, so passing it bare would leave the overload to the platform.
QJRValue Make(const V& v) {
  switch (v.kind) {
    case VALUE_REAL:
      return QJRValue(v.number);
    case VALUE_INT32:
      return QJRValue(static_cast<int>(v.integer));
    case VALUE_INT64:
      return QJRValue(static_cast<long long>(v.integer));
    case VALUE_STRING:
      return QJRValue(v.text);
    case VALUE_BOOL:
      return QJRValue(BoolValue(v.number));
    case VALUE_PTR:
      return QJRValue(Raw(VALUE_PTR, v.integer));
    case VALUE_ARRAY:
      return ArrayOf({QJRValue(1)});
    // Undefined and unset carry no payload, so the kind word alone makes the value.
    default:
      return QJRValue(Raw(v.kind));
  }
}

// Whether left and right are used as engine values or as bare C++ numbers depends on op; Apply
// decides.
struct OpCase {
  V left;
  const char* op;
  V right;
  V result;           // None() when an error is expected
  const char* error;  // the message, or nullptr
};

// gtest finds this by argument-dependent lookup and prints a failing row with it; without it the
// parameter would show up as raw bytes.
std::ostream& operator<<(std::ostream& out, const OpCase& c) {
  return out << "kind " << c.left.kind << " " << c.op << " kind " << c.right.kind;
}

// Applies op with the right side as the operator expects it: a value, or a
// primitive for the forms that take one.
QJRValue Apply(const OpCase& c) {
  // Not const, because the compound operators and ++/-- change it in place. Both sides are built
  // for every row, even where the operator then takes the primitive from c instead.
  QJRValue left = Make(c.left);
  const QJRValue right = Make(c.right);
  const std::string op = c.op;
  if (op == "+=") return left += right;
  if (op == "-=") return left -= right;
  if (op == "*=") return left *= right;
  if (op == "/=") return left /= right;
  if (op == "%=") return left %= right;
  // The prefix form, so the changed value is what comes back. The right side of these rows is a
  // filler that is not read.
  if (op == "++") return ++left;
  if (op == "--") return --left;
  // Primitive forms read the payload field directly, so a row must use the matching helper: I32 or
  // I64 for the integer forms, Num for the double ones. A Num on the right of "+int" would
  // silently add 0.
  if (op == "+int") return left + static_cast<int>(c.right.integer);
  if (op == "+double") return left + c.right.number;
  // Works on a temporary copy of left. An int32 left stays int32 and takes in the low 32 bits: 1
  // plus ((1 << 32) | 2) gives 3, while an int64 left of 1 plus 1 << 40 keeps the full sum.
  if (op == "+ll") return QJRValue(left) += static_cast<long long>(c.right.integer);
  // With the primitive on the left the result kind is not that of "+int": int 1 + int32 2 is
  // expected as the number 3, but long long 1 + int32 2 as the int64 3.
  if (op == "int+") return static_cast<int>(c.left.integer) + right;
  if (op == "ll+") return static_cast<long long>(c.left.integer) + right;
  if (op == "-int") return left - static_cast<int>(c.right.integer);
  if (op == "int-") return static_cast<int>(c.left.integer) - right;
  if (op == "double/") return c.left.number / right;
  if (op == "%int") return left % static_cast<int>(c.right.integer);
  if (op == "==") return QJRValue(left == right);
  if (op == "==int") return QJRValue(left == static_cast<int>(c.right.integer));
  if (op == "<") return QJRValue(left < right);
  if (op == "<int") return QJRValue(left < static_cast<int>(c.right.integer));
  if (op == "<=int") return QJRValue(left <= static_cast<int>(c.right.integer));
  if (op == ">int") return QJRValue(left > static_cast<int>(c.right.integer));
  if (op == ">=int") return QJRValue(left >= static_cast<int>(c.right.integer));
  if (op == "int>") return QJRValue(static_cast<int>(c.left.integer) > right);
  if (op == "int<=") return QJRValue(static_cast<int>(c.left.integer) <= right);
  // ADD_FAILURE does not stop the test, so a value still has to be returned. The default one is
  // undefined, which no row expects, so a mistyped op also fails the checks in Table.
  ADD_FAILURE() << "unknown operator " << op;
  return QJRValue();
}

// ValueTest supplies the fixture; WithParamInterface adds GetParam to it without deriving from
// TestWithParam.
class Operators : public ValueTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(Operators, Table) {
  const OpCase& c = GetParam();
  QJRValue result;
  // result is assigned only when Apply returns, so after a raised error it still holds its default
  // value.
  std::string message = ErrorOf([&] { result = Apply(c); });
  if (c.error != nullptr) {
    EXPECT_EQ(message, c.error);
    return;
  }
  ASSERT_EQ(message, "");
  // Fatal on purpose of the switch below: it reads the payload by the expected kind, and a number
  // where a string is expected would have pRefString followed with no string behind it.
  ASSERT_EQ(result.kind, c.result.kind);
  switch (c.result.kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // EXPECT_DOUBLE_EQ accepts neighbours within 4 units in the last place, and the largest
      // finite double is one such step from infinity. The exact comparison keeps an overflow to
      // infinity apart from a merely huge number.
      if (std::isinf(c.result.number)) {
        EXPECT_EQ(result.val, c.result.number);
      } else {
        EXPECT_DOUBLE_EQ(result.val, c.result.number);
      }
      break;
    case VALUE_INT32:
      EXPECT_EQ(result.v32, c.result.integer);
      break;
    case VALUE_INT64:
      EXPECT_EQ(result.v64, c.result.integer);
      break;
    case VALUE_STRING:
      EXPECT_STREQ(result.pRefString->get(), c.result.text);
      break;
    default:
      break;
  }
}

const double kInf = std::numeric_limits<double>::infinity();
// Shared by the rows that add 1 to undefined as a value, as an int and as a double. The int too is
// reported as type 0, the number kind; a long long right side is reported as type 10.
const char* const kUndefPlusOne = "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)";

// Integer kinds wrap and truncate: INT_MAX + 1 gives INT_MIN, -7 / 2 gives -3, -7 % 3 gives -1.
// INT_MIN by -1, undefined in plain C++, must give INT_MIN for / and 0 for %. Dividing by zero is
// an error for two integer kinds but infinity for numbers, while % by zero is an error for both. A
// number times a string repeats the string, yet the reverse order is an error. Equality has a
// tolerance: 1.000001 equals 1 and 1.00002 does not. Ordering against undefined is false whichever
// way it is asked.
INSTANTIATE_TEST_SUITE_P(
    ValueOperators, Operators,
    ::testing::Values(
        // +=
        OpCase{I32(7), "+=", I32(2), I32(9), nullptr},
        OpCase{I32(INT_MAX), "+=", I32(1), I32(INT_MIN), nullptr},
        OpCase{I32(-3), "+=", I64(2), I64(-1), nullptr}, OpCase{I32(1), "+=", Num(0.5), Num(1.5), nullptr},
        OpCase{I32(1), "+=", Bool(1), I32(2), nullptr}, OpCase{I32(1), "+=", Str("4"), I32(5), nullptr},
        OpCase{I64(5), "+=", Num(0.5), Num(5.5), nullptr}, OpCase{I64(5), "+=", I32(2), I64(7), nullptr},
        OpCase{Num(2), "+=", Str("5"), Num(7), nullptr}, OpCase{Num(2), "+=", I64(3), Num(5), nullptr},
        OpCase{Bool(1), "+=", Num(1), Num(2), nullptr},
        OpCase{Str("ab"), "+=", Str("cd"), Str("abcd"), nullptr},
        OpCase{Str("5"), "+=", Num(2), None(), "unable to add a number to string"},
        OpCase{Undef(), "+=", Num(1), None(), kUndefPlusOne},
        OpCase{Num(1), "+=", Str("x"), None(), "unable to convert string \"x\" to number"},
        // -=
        OpCase{Str("5"), "-=", Num(2), Num(3), nullptr}, OpCase{I32(7), "-=", I32(9), I32(-2), nullptr},
        OpCase{I32(7), "-=", I64(9), I64(-2), nullptr}, OpCase{I64(7), "-=", Num(0.5), Num(6.5), nullptr},
        OpCase{Ptr(0), "-=", Num(1), None(), "invalid type for -= lhs=null (type=3), rhs=1 (type=0)"},
        // *=
        OpCase{Num(3), "*=", Str("ab"), Str("ababab"), nullptr},
        OpCase{I32(2), "*=", Str("ab"), Str("abab"), nullptr},
        OpCase{Num(0), "*=", Str("ab"), Str(""), nullptr},
        OpCase{Str("ab"), "*=", Num(3), None(), "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        OpCase{I32(-3), "*=", I64(2), I64(-6), nullptr}, OpCase{I32(-3), "*=", I32(2), I32(-6), nullptr},
        OpCase{I32(3), "*=", Num(0.5), Num(1.5), nullptr}, OpCase{I64(3), "*=", I32(2), I64(6), nullptr},
        OpCase{I64(3), "*=", Num(0.5), Num(1.5), nullptr}, OpCase{Bool(1), "*=", Num(3), Num(3), nullptr},
        // /=
        OpCase{I32(7), "/=", I32(2), I32(3), nullptr}, OpCase{I32(-7), "/=", I32(2), I32(-3), nullptr},
        OpCase{Num(7), "/=", I32(2), Num(3.5), nullptr}, OpCase{I32(7), "/=", Num(2), Num(3.5), nullptr},
        OpCase{I32(7), "/=", I64(2), I64(3), nullptr}, OpCase{I32(7), "/=", I32(0), None(), "divide by zero"},
        OpCase{I64(7), "/=", I32(0), None(), "divide by zero"},
        OpCase{Num(7), "/=", Num(0), Num(kInf), nullptr}, OpCase{Str("9"), "/=", Num(2), Num(4.5), nullptr},
        OpCase{I32(INT_MIN), "/=", I32(-1), I32(INT_MIN), nullptr},
        OpCase{I64(INT64_MIN), "/=", I64(-1), I64(INT64_MIN), nullptr},
        OpCase{I64(1), "/=", Ptr(0), None(), "invalid type for /= lhs=1 (type=10), rhs=null (type=3)"},
        OpCase{Num(1), "/=", Ptr(0), None(), "invalid type for /= lhs=1 (type=0), rhs=null (type=3)"},
        OpCase{Undef(), "/=", Num(2), None(), "invalid type for /= lhs=undefined (type=5), rhs=2 (type=0)"},
        // %=
        OpCase{I32(-7), "%=", I32(3), I32(-1), nullptr}, OpCase{Num(-7), "%=", Num(3), Num(-1), nullptr},
        OpCase{I32(7), "%=", I32(0), None(), "unable to mod by 0"},
        OpCase{I64(7), "%=", I64(0), None(), "unable to mod by 0"},
        OpCase{Num(7), "%=", Num(0), None(), "unable to mod by 0"},
        OpCase{Str("7"), "%=", Num(4), Num(3), nullptr},
        OpCase{Str("7"), "%=", Num(0), None(), "unable to mod by 0"},
        OpCase{I32(INT_MIN), "%=", I32(-1), I32(0), nullptr},
        OpCase{I64(INT64_MIN), "%=", I64(-1), I64(0), nullptr}, OpCase{I32(7), "%=", I64(4), I64(3), nullptr},
        OpCase{I64(7), "%=", Num(2.5), Num(2), nullptr},
        OpCase{I32(1), "%=", Ptr(0), None(), "invalid type for %= lhs=1 (type=7), rhs=null (type=3)"},
        // ++ and --
        OpCase{I32(INT_MAX), "++", Undef(), I32(INT_MIN), nullptr},
        OpCase{Str("5"), "++", Undef(), Num(6), nullptr}, OpCase{Bool(1), "--", Undef(), Num(0), nullptr},
        OpCase{I64(1), "--", Undef(), I64(0), nullptr}, OpCase{Num(0.5), "++", Undef(), Num(1.5), nullptr},
        OpCase{Undef(), "++", Undef(), None(),
               "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        // Primitive right and left sides
        OpCase{I32(1), "+int", I32(1), I32(2), nullptr}, OpCase{Num(1), "+int", I32(1), Num(2), nullptr},
        OpCase{I64(1), "+int", I32(1), I64(2), nullptr}, OpCase{Bool(1), "+int", I32(1), Num(2), nullptr},
        OpCase{Str("a"), "+int", I32(1), None(), "unable to add a number to string"},
        OpCase{Undef(), "+int", I32(1), None(), kUndefPlusOne},
        OpCase{I32(1), "+double", Num(0.5), Num(1.5), nullptr},
        OpCase{Undef(), "+double", Num(1), None(), kUndefPlusOne},
        OpCase{I32(1), "+ll", I64((int64_t{1} << 32) | 2), I32(3), nullptr},
        OpCase{I64(1), "+ll", I64(int64_t{1} << 40), I64((int64_t{1} << 40) + 1), nullptr},
        OpCase{Undef(), "+ll", I64(5), None(), "invalid type for += lhs=undefined (type=5), rhs=5 (type=10)"},
        OpCase{I32(1), "int+", I32(2), Num(3), nullptr}, OpCase{I64(1), "ll+", I32(2), I64(3), nullptr},
        OpCase{I32(5), "-int", I32(2), I32(3), nullptr}, OpCase{I32(5), "int-", I32(2), Num(3), nullptr},
        OpCase{Num(7), "double/", I32(2), Num(3.5), nullptr}, OpCase{I32(7), "%int", I32(4), I32(3), nullptr},
        // Comparisons
        OpCase{Num(0.1 + 0.2), "==", Num(0.3), Truth(true), nullptr},
        OpCase{Num(1.00002), "==int", I32(1), Truth(false), nullptr},
        OpCase{Num(1.000001), "==int", I32(1), Truth(true), nullptr},
        OpCase{I32(3), "==int", I32(3), Truth(true), nullptr},
        OpCase{Str("3"), "==int", I32(3), Truth(true), nullptr},
        OpCase{Str("x"), "==int", I32(3), Truth(false), nullptr},
        OpCase{Undef(), "<int", I32(1), Truth(false), nullptr},
        OpCase{Undef(), "<=int", I32(1), Truth(false), nullptr},
        OpCase{Undef(), ">int", I32(1), Truth(false), nullptr},
        OpCase{Undef(), ">=int", I32(1), Truth(false), nullptr},
        OpCase{I32(1), "int>", Undef(), Truth(false), nullptr},
        OpCase{Num(2), "<int", I32(3), Truth(true), nullptr},
        OpCase{I64(5), ">int", I32(4), Truth(true), nullptr},
        OpCase{I32(3), "int<=", Num(3.000001), Truth(true), nullptr},
        OpCase{Str("abc"), "<", Str("abd"), Truth(true), nullptr},
        OpCase{Arr(), "==int", I32(1), Truth(false), nullptr},
        OpCase{Arr(), "<int", I32(1), None(), "Illegal array use"},
        OpCase{None(), "<int", I32(1), None(), "Cannot compare unset variables"}));

TEST(OperatorErrors, LeftKeepsItsValueWhenTheErrorIsSuppressed) {
  // With errors suppressed the operator gets control back after reporting instead of being left by
  // an exception, so it must not have touched left by then.
  g_fSuppressErrors = true;
  QJRValue left(7);
  left /= QJRValue(0);
  EXPECT_EQ(left.kind, static_cast<uint32_t>(VALUE_INT32));
  EXPECT_EQ(left.v32, 7);
  QJRValue text("5");
  text += QJRValue(2.0);
  EXPECT_STREQ(text.pRefString->get(), "5");
  // A plain TEST has no fixture whose TearDown would do this, so the error state is reset by hand
  // before the next test.
  ScriptErrors_Reset();
}

// Strings longer than a string record can hold are refused before any
// memory is asked for.
TEST(OperatorErrors, OverLongStringsAreAScriptError) {
  const std::string tooLong = "string too long";
  // 2e9 copies of two characters would be 4e9 characters, beyond INT_MAX (2147483647).
  QJRValue times(2e9);
  // Compares just the start of the message, so whatever follows "string too long" is left open.
  // substr copes with a shorter message, including the empty one of a call that raised nothing.
  EXPECT_EQ(ErrorOf([&] { times *= QJRValue("ab"); }).substr(0, tooLong.size()), tooLong);

  QJStrBuilder builder;
  builder << "x";
  // The builder already holds one character, so INT_MAX more cannot fit. The refusal must leave
  // the text as it was.
  EXPECT_EQ(ErrorOf([&] { builder.ensureSpace(INT_MAX); }).substr(0, tooLong.size()), tooLong);
  EXPECT_STREQ(builder.text(), "x");

  // A record claiming nearly the largest length: joining another text must
  // be refused without reading it.
  QJRValue huge("h");
  // The record really holds one character. Joined to the four of "left" the claimed length is
  // 2147483645 + 4 = 2147483649, just past INT_MAX, so the length check has to come before any
  // copying.
  huge.pRefString->m_size = 0x7FFFFFFDu;
  QJRValue left("left");
  EXPECT_EQ(ErrorOf([&] { QJKZL_AddString(&left, &huge); }).substr(0, tooLong.size()), tooLong);
  EXPECT_STREQ(left.pRefString->get(), "left");
  // Puts the true length back before huge is destroyed at the end of the scope.
  huge.pRefString->m_size = 1;
}

TEST(OperatorErrors, MarkedKindWordGetsTheOperatorErrorWithPrimitives) {
  QJRValue marked(1);
  // Without the mark this is the int32 + int row and would give 2. The extra bit makes the kind
  // word match no plain kind, yet the message still shows the bare kind, 7.
  marked.kind |= KIND_MARK_NESTED_LIST;
  EXPECT_EQ(ErrorOf([&] { marked += 1; }), "invalid type for += lhs=1 (type=7), rhs=1 (type=0)");
}

}  // namespace

namespace {

TEST(CompiledCodeApi, ReadingsAndMixedExpressions) {
  QJRValue count(3);
  QJRValue scale(0.5);
  // 3 * 2 is the int32 6, and adding 0.5 turns it into the number 6.5 that the readings below
  // start from.
  QJRValue total = count * 2 + scale;  // int32 * int stays int32, + number gives a number
  EXPECT_EQ(total.kind, static_cast<uint32_t>(VALUE_REAL));
  EXPECT_EQ(total.asReal(), 6.5);
  EXPECT_EQ(total.asInt32(), 6);
  EXPECT_TRUE(total.asBool());
  QJRValue text("12");
  EXPECT_EQ(text.asInt64(), 12);
  EXPECT_TRUE(QJRValue().isUndefined());
  EXPECT_TRUE(total > 6);
  // The primitive stands on the left here, so this goes through a different overload from the line
  // above.
  EXPECT_TRUE(6 <= total);
  EXPECT_FALSE(total == 6);
}

}  // namespace
