// The value comparison and the grid's set/add/multiply step.
#include <cmath>
#include <limits>

#include "Files/Code/Compare.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using Comparison = ValueTest;

// The operands are plain RValues that take no count on a string or array, so the QJRValue locals
// they are copied from must outlive the table. Each row is compared in one order only; a pair
// whose mirrored result matters has a second row.
struct CompareCase {
  const char* name;
  RValue lhs, rhs;
  double precision;
  int expected;
};

TEST_F(Comparison, TableOfKindPairs) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  QJRValue abc("abc"), ten("10"), three("3"), big("4294967299"), empty(""), abd("abd"), truth("true");
  QJRValue array = ArrayOf({});
  QJRValue otherArray = ArrayOf({});
  QJObjectBase objects[2];
  // The struct rows expect the one at the lower address to compare as greater, so the two are
  // sorted by address before they are named low and high.
  RValue low = Raw(VALUE_OBJECT), high = Raw(VALUE_OBJECT);
  low.pObj = &objects[0] < &objects[1] ? &objects[0] : &objects[1];
  high.pObj = &objects[0] < &objects[1] ? &objects[1] : &objects[0];
  // 0.5 and 0.500000001 differ by 1e-9, which is inside this precision and gives 0; the row with
  // precision 0 sees the same difference and gives -1.
  const double p = 1e-8;
  // 16777217 is 2^24 + 1, which single precision rounds to 16777216: it equals the int32 but stays
  // greater than the int64, which is compared in double. 4294967299 is 2^32 + 3, so its low 32
  // bits are 3 and the text equals int32 3, while the int64 row compares all of it. Results are
  // not always mirrored: a missing string against text gives 1 both ways round. Undefined against
  // a number gives -2 in either order, a value apart from less, equal and greater.
  const CompareCase cases[] = {
      {"number vs bool", Number(1), BoolValue(1), p, 0},
      {"within precision", Number(0.5), Number(0.500000001), p, 0},
      {"precision 0", Number(0.5), Number(0.500000001), 0, -1},
      {"single precision vs int32", Number(16777217), Int32Value(16777216), p, 0},
      {"double vs int64", Number(16777217), Raw(VALUE_INT64, 16777216), p, 1},
      {"int32 vs number", Int32Value(2), Number(3), p, -1},
      {"ref vs number by low bits", Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, 5)), Number(5), p, 0},
      {"bad text vs number", abc, Number(5), p, 1},
      {"text 10 vs 9.5", ten, Number(9.5), p, 1},
      {"number vs text 10", Number(9.5), ten, p, -1},
      {"text 3 vs int32 3", three, Int32Value(3), p, 0},
      {"low 32 bits only", big, Int32Value(3), p, 0},
      {"text vs int64", big, Raw(VALUE_INT64, 4294967299), p, 0},
      {"int32 vs text", Int32Value(4), three, p, 1},
      {"text true vs bool", truth, BoolValue(1), p, 0},
      {"bool vs text", BoolValue(0), truth, p, -1},
      {"strings", abc, abd, p, -1},
      {"missing vs empty", Raw(VALUE_STRING), empty, p, 0},
      {"missing vs text", Raw(VALUE_STRING), abc, p, 1},
      {"text vs missing", abc, Raw(VALUE_STRING), p, 1},
      {"both missing", Raw(VALUE_STRING), Raw(VALUE_STRING), p, 0},
      {"undefined vs 0", Raw(VALUE_UNDEFINED), Number(0), p, -2},
      {"0 vs undefined", Number(0), Raw(VALUE_UNDEFINED), p, -2},
      {"undefined vs undefined", Raw(VALUE_UNDEFINED), Raw(VALUE_UNDEFINED), p, 0},
      {"undefined vs string", Raw(VALUE_UNDEFINED), abc, p, 1},
      {"nan vs nan", Number(nan), Number(nan), p, 1},
      {"inf vs inf", Number(inf), Number(inf), p, 0},
      {"inf vs -inf", Number(inf), Number(-inf), p, 1},
      {"lower struct is greater", low, high, p, 1},
      {"higher struct is less", high, low, p, -1},
      {"same struct", low, low, p, 0},
      {"array vs itself", array, array, p, 0},
      {"array vs another", array, otherArray, p, 1},
      {"null arrays", Raw(VALUE_ARRAY), Raw(VALUE_ARRAY), p, 1},
      {"array vs undefined", array, Raw(VALUE_UNDEFINED), p, 1},
      {"null array vs undefined", Raw(VALUE_ARRAY), Raw(VALUE_UNDEFINED), p, 0},
      {"array vs number quietly", array, Number(3), p, 1},
      {"refs by whole payload", Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, 1)),
       Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 1)), p, -1},
      {"int32 vs ref by low bits", Int32Value(1), Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 1)), p, 0},
      {"int64 vs bool", Raw(VALUE_INT64, 1), BoolValue(1.7), p, 0},
      {"unset vs string falls back", Raw(VALUE_UNSET), abc, p, 1},
      {"number vs string-less pair falls back", Number(1), Raw(VALUE_PTR, 1), p, -1},
      {"ptr vs number falls back", Raw(VALUE_PTR, 1), Number(1), p, 1},
  };
  // Report is off, so a pair such as array against number yields its fallback result instead of
  // raising an error. The row's name is printed on a mismatch, and the remaining rows still run.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(QJCompareVal(c.lhs, c.rhs, c.precision, false), c.expected) << c.name;
  }
}

TEST_F(Comparison, ReportedErrors) {
  QJRValue abc("abc");
  QJRValue array = ArrayOf({});
  EXPECT_EQ(ErrorOf([&] { QJCompareVal(abc, Number(5), theprec, true); }),
            "unable to convert string \"abc\" to float");
  EXPECT_EQ(ErrorOf([&] { QJCompareVal(array, Number(3), theprec, true); }), "Illegal array use");
  // Unset is an error whatever report says.
  EXPECT_EQ(ErrorOf([&] { QJCompareVal(Raw(VALUE_UNSET), Number(1), theprec, false); }),
            "Cannot compare unset variables");
  // With errors suppressed, comparisons that raised above return instead: the unset one answers 0,
  // the same as equal, and the array against a number answers 1, as in its quiet row of the table.
  g_fSuppressErrors = true;
  EXPECT_EQ(QJCompareVal(Raw(VALUE_UNSET), Number(1), theprec, false), 0);
  EXPECT_EQ(QJCompareVal(array, Number(3), theprec, true), 1);
}

TEST_F(Comparison, PrecisionIsStoredAsItsMagnitude) {
  // theprec is a global that other comparisons in these tests pass on, so the old value is put
  // back at the end.
  double saved = theprec;
  EXPECT_EQ(DS_SetPrecision(-0.01), 0.01);
  EXPECT_EQ(theprec, 0.01);
  theprec = saved;
}

// Operation 2 adds and 3 multiplies, each writing into the first operand. When one side is a
// string and the other a number, adding does not convert: the target takes over the second value,
// kind included.
TEST_F(Comparison, DoOperationSetAddMultiply) {
  QJRValue target("ab");
  QJRValue cd("cd");
  DoOperation(2, &target, &cd);
  EXPECT_STREQ(target.pRefString->get(), "abcd");

  RValue three = Number(3);
  DoOperation(2, &target, &three);  // a number onto a string replaces it
  EXPECT_EQ(target.kind, static_cast<uint32_t>(VALUE_REAL));
  EXPECT_EQ(target.val, 3);

  QJRValue two(2.0);
  DoOperation(2, &two, &cd);  // a string onto a number replaces it
  EXPECT_STREQ(two.pRefString->get(), "cd");
  RValue twoNumber = Number(2);
  DoOperation(3, &two, &twoNumber);  // multiplying a string changes nothing
  EXPECT_STREQ(two.pRefString->get(), "cd");

  // The target starts as an integer and turns real with the first addition: 5 + 2 gives 7, then 7
  // * 2 gives 14. Operation 9 is not a known one and leaves the 14 alone.
  QJRValue five(5LL);
  DoOperation(2, &five, &twoNumber);
  EXPECT_EQ(five.kind, static_cast<uint32_t>(VALUE_REAL));
  EXPECT_EQ(five.val, 7);
  DoOperation(3, &five, &twoNumber);
  EXPECT_EQ(five.val, 14);
  DoOperation(9, &five, &twoNumber);
  EXPECT_EQ(five.val, 14);

  // Joining would give 1 + 1500 = 1501 characters; the result is cut to 1023.
  std::string longText(1500, 'x');
  QJRValue longValue(longText.c_str());
  QJRValue joined("y");
  DoOperation(2, &joined, &longValue);
  EXPECT_EQ(joined.pRefString->size(), 1023u);
}

}  // namespace
