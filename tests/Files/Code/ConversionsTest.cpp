// Number parsing and the conversions of values of every kind, with their
// exact error messages.
#include <cmath>
#include <limits>
#include <optional>

#include "Files/Code/Conversions.h"
#include "Files/Code/NumberParse.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// Several tests here switch g_strictStringNumberConversion, a global. The table test leaves it
// false after its last row, so TearDown puts it back to true before the base fixture cleans up;
// without that the next test would parse in loose mode.
class Parsing : public ValueTest {
 protected:
  void TearDown() override {
    g_strictStringNumberConversion = true;
    ValueTest::TearDown();
  }
};

// An empty optional means the parser must return false for that text. The strict and loose columns
// hold the result with the flag on and off: "12abc" gives no int64 when strict and 12 when loose.
struct ParseCase {
  const char* text;
  std::optional<int32_t> int32;
  std::optional<int64_t> int64Strict, int64Loose;
  // Decimal doubles do not accept underscores, unlike the integer parsers: "1_000" is 1000 as an
  // integer, but as a double it fails when strict and stops at 1.0 when loose.
  std::optional<double> doubleStrict, doubleLoose;
};

TEST_F(Parsing, DigitGroupsPrefixesAndTheStrictFlag) {
  const auto no = std::nullopt;
  // Integers too wide for their type wrap instead of failing. 18446744073709551615 is 2^64 - 1 and
  // reads as -1; 4294967299 is 2^32 + 3, so the int32 column keeps the low 32 bits, 3. Digit
  // groups in hex need upper-case digits: "0xFF_FF" is 65535, while loose "0xff_ff" stops at the
  // underscore with 255.
  const ParseCase cases[] = {
      {"1_000", 1000, 1000, 1000, no, 1.0},
      {"0xFF_FF", 65535, 65535, 65535, 65535.0, 65535.0},
      {"0xff_ff", no, no, 255, no, 255.0},
      {"12_", 12, 12, 12, no, 12.0},
      {"0b1_01", 5, 5, 5, 5.0, 5.0},
      {"0x", no, no, no, no, no},
      {"0b", no, no, no, no, no},
      {"ref 12", no, no, no, 12.0, 12.0},
      {"ref sprite 12", no, no, no, no, no},
      {"-3", -3, -3, -3, -3.0, -3.0},
      {" 7", 7, 7, 7, 7.0, 7.0},
      {"1.5", no, no, 1, 1.5, 1.5},
      {"1e3", no, no, 1, 1000.0, 1000.0},
      {"12abc", no, no, 12, no, 12.0},
      {"abc", no, no, no, no, no},
      {"", no, no, no, no, no},
      {"1__2", 12, 12, 12, no, 1.0},
      {"3_x", no, no, 3, no, 3.0},
      {"0x1_0", 16, 16, 16, 16.0, 16.0},
      {"18446744073709551615", -1, -1, -1, 18446744073709551615.0, 18446744073709551615.0},
      {"4294967299", 3, 4294967299, 4294967299, 4294967299.0, 4294967299.0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t i32 = 0;
    // From the second row on the flag is still false from the loop below, so these expectations
    // also show that the int32 parser ignores loose mode: "12abc" and "1.5" are refused even then.
    EXPECT_EQ(tryParseInt32(c.text, &i32), c.int32.has_value());
    if (c.int32) {
      EXPECT_EQ(i32, *c.int32);
    }
    for (bool strict : {true, false}) {
      g_strictStringNumberConversion = strict;
      const auto& expected64 = strict ? c.int64Strict : c.int64Loose;
      const auto& expectedDouble = strict ? c.doubleStrict : c.doubleLoose;
      // Fresh variables on each pass keep a value parsed in strict mode from satisfying the loose
      // check.
      int64_t i64 = 0;
      double d = 0;
      EXPECT_EQ(tryParseInt64(c.text, &i64), expected64.has_value()) << "strict " << strict;
      if (expected64) {
        EXPECT_EQ(i64, *expected64);
      }
      EXPECT_EQ(tryParseDouble(c.text, &d), expectedDouble.has_value()) << "strict " << strict;
      if (expectedDouble) {
        EXPECT_EQ(d, *expectedDouble);
      }
    }
  }
}

TEST_F(Parsing, BoolsReadNumbersThenWordsInAnyCase) {
  struct {
    const char* text;
    // Numbers count as true only above one half, so 0.6 is true and 0.5 is false. A text that is
    // neither a number nor a known word, such as "yes", has no result.
    std::optional<bool> result;
  } cases[] = {{"TRUE", true}, {"False", false}, {"0.6", true}, {"0.5", false}, {"yes", std::nullopt}};
  for (const auto& c : cases) {
    bool b = false;
    EXPECT_EQ(tryParseBool(c.text, &b), c.result.has_value()) << c.text;
    if (c.result) {
      EXPECT_EQ(b, *c.result) << c.text;
    }
  }
}

TEST_F(Parsing, ConvertStringReportsOnlyWhenAsked) {
  bool failed = false;
  // With the second argument false a failure comes back as 0.0, which is also a legal result, so
  // the flag is what tells the two apart. With true the same failure raises the messages checked
  // below.
  EXPECT_EQ(ConvertStringToDouble("abc", false, &failed), 0.0);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ErrorOf([] {
              bool f = false;
              ConvertStringToDouble("abc", true, &f);
            }),
            "unable to convert string \"abc\" to float");
  EXPECT_EQ(ErrorOf([] {
              bool f = false;
              ConvertStringToInt64("x1", true, &f);
            }),
            "unable to convert string \"x1\" to int64");
  EXPECT_EQ(ErrorOf([] {
              bool f = false;
              ConvertStringToBool("maybe", true, &f);
            }),
            "unable to convert string \"maybe\" to bool");
}

TEST_F(Parsing, GeneralBaseHelpers) {
  EXPECT_TRUE(is_base_digit('7', 8));
  EXPECT_FALSE(is_base_digit('8', 8));
  // Letters stand for digits from 10 up and must be upper case, so 'Z' is 35 and fits base 36
  // while 'z' does not. A base above 36 has no digits at all, not even '0'.
  EXPECT_TRUE(is_base_digit('Z', 36));
  EXPECT_FALSE(is_base_digit('z', 36));
  EXPECT_FALSE(is_base_digit('0', 37));
  char* end = nullptr;
  // Underscores between digits are skipped and the end pointer lands on the first character that
  // is no digit, here the x.
  EXPECT_EQ(underbar_strtol("1_0_0x", &end, 10), 100);
  EXPECT_STREQ(end, "x");
  EXPECT_EQ(underbar_strtoll("Z_Z", &end, 36), 35 * 36 + 35);
  // Sized for the longest output: 64 binary digits, a sign and the terminator.
  char text[66];
  EXPECT_STREQ(qjitoa(-255, text, 16), "-ff");
  EXPECT_STREQ(qjitoa(5, text, 2), "101");
  EXPECT_STREQ(qjitoa(5, text, 37), "");
  // The smallest int64 has no positive counterpart, so a formatter that simply negated its input
  // would overflow here.
  EXPECT_STREQ(qjitoa(INT64_MIN, text, 10), "-9223372036854775808");
}

// One row: a value and what each conversion gives, a number or a message.
struct Expect {
  // Exactly one of the two members is set: V fills the number and leaves the message null, E does
  // the opposite. Check tests the message first to decide which comparison applies.
  std::optional<double> value;
  const char* message;
};
Expect V(double v) { return {v, nullptr}; }
Expect E(const char* message) { return {std::nullopt, message}; }

struct ConversionCase {
  const char* name;
  RValue value;
  Expect real, int32, int64, boolean, pointer;
};

// The conversion runs inside ErrorOf, which yields the raised message, or an empty string when
// nothing was raised. Results are compared as double, so INT64_MAX in the table stands for 2^63,
// the nearest double, on both sides.
template <typename F>
void Check(const char* what, const Expect& expect, F convert) {
  SCOPED_TRACE(what);
  double got = 0;
  std::string message = ErrorOf([&] { got = static_cast<double>(convert()); });
  if (expect.message) {
    EXPECT_EQ(message, expect.message);
  } else {
    // Without this check an unexpected error would leave got at 0 and pass in rows that expect 0.
    EXPECT_EQ(message, "");
    // NaN compares unequal to itself, so equality cannot be used for it.
    if (std::isnan(*expect.value)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, *expect.value);
    }
  }
}

using Conversions = ValueTest;

TEST_F(Conversions, EveryKindThroughEveryConversion) {
  const double inf = std::numeric_limits<double>::infinity();
  QJRValue twelve("12");
  QJRValue word("yes");
  QJRValue truth("TRUE");
  // Only the pointer conversion reads strings as hexadecimal: " -1f" gives -31 there and an error
  // elsewhere, and "12" gives 0x12, which is 18, where the other conversions see 12.
  QJRValue hex(" -1f");
  QJRValue array = ArrayOf({});
  QJObjectBase object;
  RValue objectValue = Raw(VALUE_OBJECT);
  objectValue.pObj = &object;
  // Fractions are cut toward zero, so -2.7 becomes -2. A real outside the int32 range gives
  // -2147483648, whereas int64 saturates at its limits for the infinities. Integer payloads keep
  // their low 32 bits: 0x100000005 becomes 5 as int32. A reference converts to its id and drops
  // its type.
  const ConversionCase cases[] = {
      {"number", Number(-2.7), V(-2.7), V(-2), V(-2), V(0), V(-2)},
      {"big number", Number(3e9), V(3e9), V(-2147483648.0), V(3e9), V(1), V(3e9)},
      {"nan", Number(std::nan("")), V(std::nan("")), V(-2147483648.0), V(0), V(0), V(0)},
      {"+inf", Number(inf), V(inf), V(-2147483648.0), V(9223372036854775807.0), V(1),
       V(9223372036854775807.0)},
      {"-inf", Number(-inf), V(-inf), V(-2147483648.0), V(-9223372036854775808.0), V(0),
       V(-9223372036854775808.0)},
      {"bool 0.4", BoolValue(0.4), V(0.4), V(0), V(0), V(0), V(0)},
      {"string 12", twelve, V(12), V(12), V(12), V(1), V(0x12)},
      {"string yes", word, E("unable to convert string \"yes\" to number"),
       E("unable to convert string \"yes\" to integer"), E("unable to convert string \"yes\" to int64"),
       E("unable to convert string \"yes\" to bool"), V(0)},
      {"string TRUE", truth, E("unable to convert string \"TRUE\" to number"),
       E("unable to convert string \"TRUE\" to integer"), E("unable to convert string \"TRUE\" to int64"),
       V(1), V(0)},
      {"string hex", hex, E("unable to convert string \" -1f\" to number"),
       E("unable to convert string \" -1f\" to integer"), E("unable to convert string \" -1f\" to int64"),
       E("unable to convert string \" -1f\" to bool"), V(-0x1f)},
      {"string without record", Raw(VALUE_STRING), V(0), V(0), V(0), V(0), V(0)},
      {"array", array, E("REAL argument incorrect type array"), E("I32 argument is array"),
       E("INT64 argument is array"), E("bool argument is array"),
       V(static_cast<double>(reinterpret_cast<intptr_t>(array.pRefArray)))},
      {"ptr", Raw(VALUE_PTR, 0x100000005), E("REAL argument incorrect type ptr"), V(5), V(0x100000005), V(1),
       V(0x100000005)},
      {"undefined", Raw(VALUE_UNDEFINED), E("REAL argument incorrect type undefined"),
       E("I32 argument is undefined"), E("I64 argument is undefined"), V(0), E("PTR argument is undefined")},
      {"int32", Int32Value(-9), V(-9), V(-9), V(-9), V(0), V(-9)},
      {"int64", Raw(VALUE_INT64, 0x100000007), V(4294967303.0), V(7), V(4294967303.0), V(1), V(4294967303.0)},
      {"ref", Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, -3)), V(-3), V(-3), V(-3), V(0), V(-3)},
      {"unset", Raw(VALUE_UNSET), E("REAL argument is unset"), E("I32 argument is unset"),
       E("I64 argument is unset"), E("bool argument is unset"), E("PTR argument is unset")},
      {"vec3", Raw(VALUE_VEC3), E("REAL argument incorrect type vec3"), E("I32 argument incorrect type 4"),
       E("I64 argument incorrect type 4"), E("bool argument incorrect type 4"),
       E("PTR argument incorrect type 4")},
      {"kind 20", Raw(20), E("REAL argument incorrect type unknown"), E("I32 argument incorrect type 20"),
       E("I64 argument incorrect type 20"), E("bool argument incorrect type 20"),
       E("PTR argument incorrect type 20")},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Check("REAL", c.real, [&] { return REAL_RValue_Ex(&c.value); });
    Check("INT32", c.int32, [&] { return INT32_RValue(&c.value); });
    Check("INT64", c.int64, [&] { return static_cast<double>(INT64_RValue(&c.value)); });
    Check("BOOL", c.boolean, [&] { return BOOL_RValue(&c.value) ? 1.0 : 0.0; });
    Check("PTR", c.pointer, [&] { return static_cast<double>(PTR_RValue(&c.value)); });
  }
  // Structs convert through the object model; here only their truth and
  // pointer, which do not depend on it.
  EXPECT_TRUE(BOOL_RValue(&objectValue));
  EXPECT_EQ(PTR_RValue(&objectValue), reinterpret_cast<intptr_t>(&object));
}

TEST_F(Conversions, SuppressedErrorsReturnZeroAndRecordTheError) {
  g_fSuppressErrors = true;
  RValue undefined = Raw(VALUE_UNDEFINED);
  EXPECT_EQ(INT32_RValue(&undefined), 0);
  // The returned 0 looks like a normal result, so this flag is the caller's sign that the
  // conversion failed.
  EXPECT_TRUE(Code_Error_Occured);
}

}  // namespace
