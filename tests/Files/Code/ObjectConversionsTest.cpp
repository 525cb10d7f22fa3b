// Conversions of the object model: number, string, primitive, type name.
#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/ObjectConversions.h"
#include "Files/Code/PropertyModel.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// The test sweep frees whatever is not a global object, the prototype's own
// members included: every test starts with a fresh standard prototype.
class ObjectConversions : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    StandardObjects_Reset();
  }
};

// One row of the table below. The expected kind decides which result field is compared, real or
// integer; the other one is filled with 0 and not read.
struct NumberCase {
  const char* text;
  // Asks for an int64 from hex text even when the number is small: "0x10" gives the int64 16 with
  // it, while " 0x1F " without it gives the real 31.
  bool int64Flag;
  uint32_t kind;
  double real;      // for reals (NaN: expect NaN)
  int64_t integer;  // for int64 results
};

class StringToNumber : public ObjectTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(StringToNumber, ParsesAsTheConversionRules) {
  const NumberCase& c = GetParam();
  QJRValue text(c.text);
  // Starts at -1, a value no row expects, so a conversion that writes nothing is noticed.
  RValue result = Number(-1);
  EXPECT_EQ(F_JS_ToNumber(result, text, c.int64Flag), 0);
  ASSERT_EQ(result.kind, c.kind) << c.text;
  if (c.kind == VALUE_INT64) {
    EXPECT_EQ(result.v64, c.integer) << c.text;
  } else if (std::isnan(c.real)) {
    // NaN is unequal to itself, so the bits are compared instead, and with them the exact pattern
    // that the conversion writes.
    EXPECT_EQ(result.v64, 0x7FFFFFFFFFFFFFFF) << c.text;
  } else {
    EXPECT_EQ(result.val, c.real) << c.text;
  }
}

const double kNaN = std::nan("");
const double kInf = INFINITY;

// White space around the text is dropped, Unicode spaces included, and empty text counts as 0.
// Anything left over after the number spoils it, as in "12abc". Hex takes no sign and needs at
// least one digit. Too large for a real range check, "0x100000000" becomes an int64 unasked.
// Failed hex with the int64 flag keeps the int64 kind but carries the NaN bits. "Infinity" must be
// spelled exactly so, and 1e400 overflows to it.
INSTANTIATE_TEST_SUITE_P(
    Table, StringToNumber,
    ::testing::Values(
        NumberCase{" 0x1F ", false, VALUE_REAL, 31, 0}, NumberCase{"0x", false, VALUE_REAL, kNaN, 0},
        NumberCase{"0xg", false, VALUE_REAL, kNaN, 0},
        NumberCase{"0x100000000", false, VALUE_INT64, 0, 4294967296},
        NumberCase{"0x10", true, VALUE_INT64, 0, 16},
        NumberCase{"0x7FFFFFFF", false, VALUE_REAL, 2147483647, 0},
        NumberCase{"0x10 z", true, VALUE_INT64, 0, 0x7FFFFFFFFFFFFFFF},
        NumberCase{"12abc", false, VALUE_REAL, kNaN, 0}, NumberCase{" 12 ", false, VALUE_REAL, 12, 0},
        NumberCase{"", false, VALUE_REAL, 0, 0}, NumberCase{"   ", false, VALUE_REAL, 0, 0},
        NumberCase{"+Infinity", false, VALUE_REAL, kInf, 0},
        NumberCase{"-Infinity", false, VALUE_REAL, -kInf, 0},
        NumberCase{"Infinity", false, VALUE_REAL, kInf, 0},
        NumberCase{"infinity", false, VALUE_REAL, kNaN, 0}, NumberCase{"-inf", false, VALUE_REAL, kNaN, 0},
        NumberCase{"nan", false, VALUE_REAL, kNaN, 0}, NumberCase{"-0x10", false, VALUE_REAL, kNaN, 0},
        NumberCase{"-5e3", false, VALUE_REAL, -5000, 0}, NumberCase{"+.5", false, VALUE_REAL, 0.5, 0},
        NumberCase{"1e400", false, VALUE_REAL, kInf, 0},
        NumberCase{"\xC2\xA0"
                   "7",
                   false, VALUE_REAL, 7, 0},  // no-break space
        NumberCase{"\xE2\x80\xA8"
                   "8\t",
                   false, VALUE_REAL, 8, 0},  // line separator
        NumberCase{"\xE3\x80\x80"
                   "9",
                   false, VALUE_REAL, 9, 0},  // ideographic space (Zs)
        NumberCase{"\xC3\xA9"
                   "9",
                   false, VALUE_REAL, kNaN, 0}),  // a letter is no space
    [](const ::testing::TestParamInfo<NumberCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ObjectConversions, NumbersOfOtherKinds) {
  // Payloads are given as raw bits: 0x3FF0000000000000 is the double 1.0, 0xFFFFFFFF is -1 as a
  // signed 32-bit number, and a reference yields just its low 32 bits, here 3.
  struct {
    RValue value;
    double expected;
  } cases[] = {
      {Raw(VALUE_UNDEFINED), 0},
      {Raw(VALUE_NULL), 0},
      {Raw(VALUE_BOOL, 0x3FF0000000000000), 1},
      {Raw(VALUE_INT32, 0xFFFFFFFF), -1},
      {Raw(VALUE_INT64, 1ll << 40), 1099511627776.0},
      {Raw(VALUE_REF, (0x2000002ll << 32) | 3), 3},
  };
  for (auto& c : cases) {
    // The result starts with the string kind, so the checks show that the conversion replaces kind
    // and flags and not just the payload.
    RValue result = Raw(VALUE_STRING);
    F_JS_ToNumber(result, c.value);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.val, c.expected);
    EXPECT_EQ(result.flags, 0u);
  }
  RValue vector = Raw(VALUE_VEC3), untouched = Number(77);
  F_JS_ToNumber(untouched, vector);
  EXPECT_EQ(untouched.val, 77) << "other kinds leave the result as it was";
}

// Methods for structs: "valueOf" gives 5, "toString" gives "7".
void ValueOfFive(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetReal(&result, 5); }
void ToStringSeven(RValue& result, CInstance*, CInstance*, int, RValue*) { QJCreateString(&result, "7"); }
// Answers the struct it was called on. That is no primitive value, so a conversion cannot use it
// and has to try the next method.
void ReturnsStruct(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  RValue_SetObject(&result, reinterpret_cast<QJObjectBase*>(self));
}

// Goes through the built-in constructor so that the struct gets the standard prototype; the cases
// for a struct without methods of its own depend on the toString found there.
QJObjectBase* PlainStruct() {
  RValue value;
  RValue_SetUndefined(&value);
  JS_StandardBuiltInObjectConstructor(value, nullptr, nullptr, 0, nullptr);
  return value.pObj;
}

TEST_F(ObjectConversions, StructsConvertThroughValueOfAndToString) {
  QJObjectBase* withValueOf = PlainStruct();
  withValueOf->Add("valueOf", JS_SetupFunction(ValueOfFive, 0, false), MEMBER_DEFAULT);
  QJObjectBase* bare = PlainStruct();
  QJObjectBase* withToString = PlainStruct();
  withToString->Add("toString", JS_SetupFunction(ToStringSeven, 0, false), MEMBER_DEFAULT);
  // Both methods have to answer an object, for a conversion falls back from one to the other and
  // would succeed with either.
  QJObjectBase* selfish = PlainStruct();
  selfish->Add("valueOf", JS_SetupFunction(ReturnsStruct, 0, false), MEMBER_DEFAULT);
  selfish->Add("toString", JS_SetupFunction(ReturnsStruct, 0, false), MEMBER_DEFAULT);

  RValue result = Number(0);
  RValue value;
  RValue_SetObject(&value, withValueOf);
  EXPECT_EQ(F_JS_ToNumber(result, value), 0);
  EXPECT_EQ(result.val, 5);
  RValue_SetObject(&value, bare);
  EXPECT_EQ(F_JS_ToNumber(result, value), 0);
  // With no valueOf of its own the struct converts by its text, which is not a number. The call
  // still returns 0: NaN is a result, not a failure.
  EXPECT_TRUE(std::isnan(result.val));

  QJRValue text;
  RValue_SetObject(&value, withToString);
  EXPECT_EQ(F_JS_ToString(text, value), 0);
  EXPECT_STREQ(RValue_StringText(&text), "7");
  RValue_SetObject(&value, bare);
  EXPECT_EQ(F_JS_ToString(text, value), 0);
  EXPECT_STREQ(RValue_StringText(&text), "{  }") << "the standard prototype's toString";
  RValue_SetObject(&value, selfish);
  EXPECT_EQ(F_JS_ToString(text, value), 1) << "no primitive value to be had";

  RValue vector = Raw(VALUE_VEC4);
  QJRValue primitive;
  // An unsupported kind raises a script error here, where F_JS_ToNumber quietly leaves its result
  // alone.
  EXPECT_EQ(ScriptErrorOf([&] { F_JS_ToPrimitive(primitive, vector, 0); }),
            "unhandled type for F_JS_ToPrimitive (8)");
}

TEST_F(ObjectConversions, StringsOfValues) {
  // Shortest round-trip digits; exponent notation below 1e-4 and when the
  // number needs more than 15 zeros after its digits; the exponent has a
  // sign only when negative and no leading zeros.
  struct {
    RValue value;
    const char* expected;
  } cases[] = {
      {Number(0.1), "0.1"},
      {Number(-0.0), "0"},
      {Raw(VALUE_INT32, 5), "5"},
      {Number(5), "5"},
      {Number(-2.5), "-2.5"},
      {Number(1.0 / 3), "0.3333333333333333"},
      {Number(123456789), "123456789"},
      {Number(1e15), "1000000000000000"},
      {Number(1e16), "1e16"},
      {Number(1.5e21), "1.5e21"},
      {Number(123456789012345680000.0), "123456789012345680000"},
      {Number(0.001), "0.001"},
      {Number(0.0001), "0.0001"},
      {Number(0.00001), "1e-5"},
      {Number(-1.25e-7), "-1.25e-7"},
      {Number(5e-324), "5e-324"},
      {Number(std::nan("")), "NaN"},
      {Number(INFINITY), "Infinity"},
      {Number(-INFINITY), "-Infinity"},
      {Raw(VALUE_INT64, 9007199254740993), "9007199254740993"},
      {Raw(VALUE_UNDEFINED), "undefined"},
      {Raw(VALUE_NULL), "null"},
      {Raw(VALUE_BOOL, 0), "false"},
      {Raw(VALUE_BOOL, 0x3FF0000000000000), "true"},
      {Raw(VALUE_VEC3), "[[unknown]]"},
      {Raw(VALUE_OBJECT, 0), "null"},
  };
  for (auto& c : cases) {
    QJRValue text;
    EXPECT_EQ(F_JS_ToString(text, c.value), 0);
    EXPECT_STREQ(RValue_StringText(&text), c.expected);
  }
  QJRValue source("same"), copy;
  F_JS_ToString(copy, source);
  // Comparing the pointers and not the text is what proves the sharing.
  EXPECT_EQ(copy.pRefString, source.pRefString) << "a string is shared, not copied";
}

TEST_F(ObjectConversions, TypeofNamesKinds) {
  // A method is an object by kind, so "function" has to come from looking at the object itself.
  // The null object below has nothing to look at and must still give "object".
  QJObjectBase* method = JS_SetupFunction(ValueOfFive, 0, false);
  RValue methodValue, structValue, nullObject;
  RValue_SetObject(&methodValue, method);
  RValue_SetObject(&structValue, PlainStruct());
  RValue_SetObject(&nullObject, nullptr);
  QJRValue text("t");
  struct {
    RValue value;
    const char* expected;
  } cases[] = {
      {Number(1), "number"},
      {Raw(VALUE_INT64), "number"},
      {Raw(VALUE_REF), "number"},
      {text, "string"},
      {Raw(VALUE_UNDEFINED), "undefined"},
      {Raw(VALUE_UNSET), "undefined"},
      {methodValue, "function"},
      {structValue, "object"},
      {nullObject, "object"},
      {Raw(VALUE_NULL), "object"},
      {Raw(VALUE_BOOL), "boolean"},
      {Raw(VALUE_VEC44), "[[unknown]]"},
  };
  for (auto& c : cases) {
    QJRValue result;
    F_JSTypeof(result, nullptr, nullptr, 1, &c.value);
    EXPECT_STREQ(RValue_StringText(&result), c.expected);
  }
}

TEST_F(ObjectConversions, InfinityTestSeesAllExponentBits) {
  EXPECT_TRUE(qjisinf(INFINITY));
  EXPECT_TRUE(qjisinf(-INFINITY));
  // Only the exponent is tested, and NaN has all its bits set as well. Callers that must tell the
  // two apart have to test for NaN separately.
  EXPECT_TRUE(qjisinf(std::nan("")));
  // Close to the largest double, yet its exponent is not all ones, so it still counts as finite.
  EXPECT_FALSE(qjisinf(1e308));
}

}  // namespace
