// Argument readers: accepted kinds, results and the exact messages with the
// argument numbering (from 1, and from 0 for arrays and methods).
#include <bit>
#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

// Hands hand-built argument arrays to the QJGet readers and compares what they return, or the
// error text that ErrorOf catches, with the expected answer. The fixture makes m_function the
// current function, and its name is what the messages begin with. Readers take the array and a
// position from 0, while most messages count from 1. Further tests hold the inline readers to the
// general ones bit for bit and check which references are let through. The nursery test at the end
// stands apart from the fixture and starts by freeing the nursery itself.
class ArgReaders : public ValueTest {
 protected:
  void SetUp() override {
    ValueTest::SetUp();
    g_pFunction = &m_function;
  }
  // Undoes the set-up in reverse. The global must be cleared here because it points at a member
  // that dies with the fixture, and the nursery is reset before the base class tears down.
  void TearDown() override {
    g_pFunction = nullptr;
    NurseryReset();
    ValueTest::TearDown();
  }
  // Only the name matters to these tests: it is the test_fn in the expected messages.
  RFunction m_function{"test_fn", nullptr, -1, nullptr};
};

TEST_F(ArgReaders, NumbersFromEveryAcceptedKind) {
  QJRValue digits("12");
  RValue args[] = {Number(2.5),
                   BoolValue(1),
                   Int32Value(-4),
                   Raw(VALUE_INT64, int64_t{1} << 40),
                   Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, -2)),
                   digits};
  EXPECT_EQ(QJGetReal(args, 0), 2.5);
  EXPECT_EQ(QJGetReal(args, 1), 1.0);
  EXPECT_EQ(QJGetReal(args, 2), -4.0);
  EXPECT_EQ(QJGetReal(args, 3), 1099511627776.0);
  // A reference read as a number gives its index with the sign kept, and its type is left out.
  EXPECT_EQ(QJGetReal(args, 4), -2.0);
  EXPECT_EQ(QJGetReal(args, 5), 12.0);
  EXPECT_EQ(QJGetInt64(args, 3), int64_t{1} << 40);
  EXPECT_EQ(QJGetInt32(args, 3), 0);  // low 32 bits
}

TEST_F(ArgReaders, IntegerTruncation) {
  // The first number is 2^32 + 1. It reads as 1 because the value is cut to a wide integer and
  // then to its low 32 bits; a direct conversion to 32 bits would be out of range. By the same
  // path -1.0 becomes all ones when read unsigned, and -2.9 loses its fraction toward zero.
  RValue args[] = {Number(4294967297.0), Number(-1.0), Number(-2.9), Number(4294967295.0)};
  EXPECT_EQ(QJGetInt32(args, 0), 1);
  EXPECT_EQ(QJGetUint32(args, 1), 0xFFFFFFFFu);
  EXPECT_EQ(QJGetInt32(args, 2), -2);
  EXPECT_EQ(QJGetUint32(args, 3), 0xFFFFFFFFu);
  EXPECT_EQ(QJGetInt64(args, 2), -2);
}

TEST_F(ArgReaders, StringsMustStartWithADigit) {
  QJRValue spaced(" 12"), minus("-3"), minusOnly("-");
  // The two leading numbers move the strings to positions 2 to 4, so their messages must say 3 to
  // 5.
  RValue args[] = {Number(0), Number(0), spaced, minus, minusOnly};
  EXPECT_EQ(ErrorOf([&] { QJGetReal(args, 2); }),
            "test_fn argument 3 incorrect type (string) expecting a Number (QJGR)");
  EXPECT_EQ(ErrorOf([&] { QJGetReal(args, 3); }),
            "test_fn argument 4 incorrect type (string) expecting a Number (QJGR)");
  // The float reader takes a leading minus that the real reader refuses, but a minus with no digit
  // after it is still an error.
  EXPECT_EQ(QJGetFloat(args, 3), -3.0f);
  EXPECT_EQ(ErrorOf([&] { QJGetFloat(args, 4); }),
            "test_fn argument 5 incorrect type (string) expecting a Number (QJGF)");
}

TEST_F(ArgReaders, RefusedKindMessages) {
  QJRValue text("true");
  RValue args[] = {Raw(VALUE_UNDEFINED), Raw(VALUE_VEC3), text, Raw(VALUE_PTR, 0), Raw(VALUE_NULL)};
  // One refused kind for each reader. The wording belongs to the reader, including the short tag
  // in brackets that some of them add, so a changed text breaks the row of that reader alone.
  struct {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {[&] { QJGetReal(args, 0); },
       "test_fn argument 1 incorrect type (undefined) expecting a Number (QJGR)"},
      {[&] { QJGetInt32(args, 1); }, "test_fn argument 2 incorrect type (vec3) expecting a Number (QJGI32)"},
      {[&] { QJGetUint32(args, 0); },
       "test_fn argument 1 incorrect type (undefined) expecting a Number (QJGU32)"},
      {[&] { QJGetInt64(args, 4); }, "test_fn argument 5 incorrect type (null) expecting a Number"},
      {[&] { QJGetBool(args, 2); }, "test_fn argument 3 incorrect type (string) expecting a Boolean (QJGB)"},
      {[&] { QJGetPtr(args, 0); }, "test_fn argument 1 incorrect type (undefined) expecting a Pointer"},
      {[&] { QJGetPtrOrInt(args, 2); },
       "test_fn argument 3 incorrect type (string) expecting a Number or Pointer"},
      {[&] { QJGetString(args, 1); }, "test_fn argument 2 incorrect type (vec3) expecting a String (QJGS)"},
      {[&] { QJGetStruct(args, 0); }, "test_fn argument 1 incorrect type (undefined) needs to be a struct"},
      {[&] { QJGetArray(args, 2); }, "test_fn :: argument 2 is not an array"},
      {[&] { QJGetMethod(args, 0, nullptr, nullptr); },
       "test_fn :: argument 0 is neither a method or a function"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message);

  // With no current function the message still has to be built, with a fixed text in place of the
  // name.
  g_pFunction = nullptr;
  EXPECT_EQ(ErrorOf([&] { QJGetReal(args, 0); }),
            "Unknown Function argument 1 incorrect type (undefined) expecting a Number (QJGR)");
}

TEST_F(ArgReaders, SuppressedErrorsReturnTheFallbacks) {
  // With errors suppressed a refused argument no longer raises, so the reader has to return
  // something. The pointer-or-number reader gives -1; the other four give zero, false, an empty
  // text or null.
  g_fSuppressErrors = true;
  RValue args[] = {Raw(VALUE_VEC3)};
  EXPECT_EQ(QJGetReal(args, 0), 0.0);
  EXPECT_EQ(QJGetBool(args, 0), false);
  EXPECT_EQ(QJGetPtrOrInt(args, 0), -1);
  EXPECT_STREQ(QJGetString(args, 0), "");
  EXPECT_EQ(QJGetPtr(args, 0), nullptr);
}

TEST_F(ArgReaders, Bools) {
  // The line lies just above one half: 0.5 is false and 0.51 is true. A NaN counts as true, which
  // a plain "greater than 0.5" would not give, since ordered comparisons with NaN are false. The
  // 64-bit -1 and undefined are false without an error, and a non-null pointer is true.
  RValue args[] = {Number(0.5),       BoolValue(std::nan("")), Raw(VALUE_INT64, -1), Raw(VALUE_UNDEFINED),
                   Raw(VALUE_PTR, 8), Int32Value(1),           Number(0.51)};
  EXPECT_FALSE(QJGetBool(args, 0));
  EXPECT_TRUE(QJGetBool(args, 1));
  EXPECT_FALSE(QJGetBool(args, 2));
  EXPECT_FALSE(QJGetBool(args, 3));
  EXPECT_TRUE(QJGetBool(args, 4));
  EXPECT_TRUE(QJGetBool(args, 5));
  EXPECT_TRUE(QJGetBool(args, 6));
}

TEST_F(ArgReaders, StringsOfOtherKindsUseTheTextForm) {
  // Undefined is turned into text here instead of being refused, a string value without a payload
  // reads as empty text, and 2.5 is written with two decimals.
  RValue args[] = {Raw(VALUE_UNDEFINED), Int32Value(7), Raw(VALUE_STRING), Number(2.5)};
  EXPECT_STREQ(QJGetString(args, 0), "undefined");
  EXPECT_STREQ(QJGetString(args, 1), "7");
  EXPECT_STREQ(QJGetString(args, 2), "");
  EXPECT_STREQ(QJGetString(args, 3), "2.50");
}

TEST_F(ArgReaders, PointersAndStructs) {
  QJObjectBase plain;
  QJObjectBase instance;
  instance.m_kind = OBJECT_KIND_INSTANCE;
  // The address 64 is only compared, never followed, so it need not point at anything.
  RValue args[] = {Raw(VALUE_PTR, 64), Raw(VALUE_OBJECT), Raw(VALUE_OBJECT), Int32Value(-3)};
  args[1].pObj = &plain;
  args[2].pObj = &instance;
  EXPECT_EQ(QJGetPtr(args, 0), reinterpret_cast<void*>(64));
  EXPECT_EQ(QJGetPtrOrInt(args, 3), -3);
  EXPECT_EQ(QJGetStruct(args, 1), &plain);
  // An instance is an object too and the message even calls it a struct, but its m_kind makes the
  // reader refuse it. The self check below wants the opposite: it refuses the plain struct and
  // accepts the instance.
  EXPECT_EQ(ErrorOf([&] { QJGetStruct(args, 2); }),
            "test_fn argument 3 incorrect type (struct) needs to be a struct");
  EXPECT_EQ(ErrorOf([&] { QJEnsureSelfInstance(&plain); }),
            "test_fn() must be called in an instance context");
  // Empty text from ErrorOf means that nothing was raised.
  EXPECT_EQ(ErrorOf([&] { QJEnsureSelfInstance(&instance); }), "");
}

TEST_F(ArgReaders, ArraysAndImmutability) {
  QJRValue array = ArrayOf({QJRValue(1)});
  RValue args[] = {Number(0), Number(0), array};
  EXPECT_EQ(QJGetArray(args, 2), array.pRefArray);
  // args[2] refers to the same record, so the flag set through the variable is seen by the reader
  // as well.
  array.pRefArray->m_flags |= ARRAY_FLAG_IMMUTABLE;
  EXPECT_EQ(QJGetArray(args, 2, false), array.pRefArray);
  // Only a caller that passes true, asking for an array it may write, is refused; the read just
  // above still gets the immutable array.
  EXPECT_EQ(ErrorOf([&] { QJGetArray(args, 2, true); }),
            "test_fn :: argument 2 cannot be an immutable array");
}

TEST_F(ArgReaders, MethodObjectsAreReturnedThemselves) {
  QJObjectBase method;
  method.m_kind = OBJECT_KIND_SCRIPTREF;
  RValue args[] = {Raw(VALUE_OBJECT)};
  args[0].pObj = &method;
  // The argument is already a method object, so the answer is that very object and the two null
  // pointers are enough.
  EXPECT_EQ(QJGetMethod(args, 0, nullptr, nullptr), &method);
}

// The readers take plain numbers inline; every answer must be the one the
// general reader gives, marked kind words and the edges of each conversion
// included.
TEST_F(ArgReaders, InlineNumbersAnswerAsTheGeneralReaders) {
  // Chosen at the turning points: 0.5 and 0.51 for booleans, 2147483647.9 and 2147483648.0 on
  // either side of the signed 32-bit limit, 4294967296.5 past 32 bits and 9.3e18 past the 64-bit
  // limit of about 9.22e18. NaN and the infinities have no integer value at all.
  const double numbers[] = {0.0,   -0.0,         0.5,          -0.5,         0.51,          -2.9,
                            1e300, -1e300,       2147483647.9, 2147483648.0, -2147483649.0, 4294967296.5,
                            -1.0,  std::nan(""), INFINITY,     -INFINITY,    9.3e18,        -9.3e18};
  for (double number : numbers) {
    for (uint32_t mark : {0u, KIND_MARK_NESTED_LIST}) {
      SCOPED_TRACE(testing::Message() << number << " mark " << mark);
      RValue args[] = {Number(number)};
      // The mark shares the word with the kind, so a reader that compares the whole word with the
      // real kind would miss a marked number.
      args[0].kind |= mark;
      // Compared as bits because NaN is not equal to itself, while 0.0 and -0.0 are equal and a
      // lost sign would go unnoticed.
      EXPECT_EQ(std::bit_cast<uint64_t>(QJGetReal(args, 0)),
                std::bit_cast<uint64_t>(QJGetRealGeneral(args, 0)));
      EXPECT_EQ(std::bit_cast<uint32_t>(QJGetFloat(args, 0)),
                std::bit_cast<uint32_t>(QJGetFloatGeneral(args, 0)));
      EXPECT_EQ(QJGetInt32(args, 0), QJGetInt32General(args, 0));
      EXPECT_EQ(QJGetUint32(args, 0), QJGetUint32General(args, 0));
      EXPECT_EQ(QJGetInt64(args, 0), QJGetInt64General(args, 0));
      EXPECT_EQ(QJGetBool(args, 0), QJGetBoolGeneral(args, 0));
      // The maximum is 0, so the true that lets an id pass above the maximum is what makes the
      // numbers acceptable here.
      EXPECT_EQ(QJGetRef(args, 0, REFTYPE_BUFFER, 0, nullptr, true),
                QJGetRefGeneral(args, 0, REFTYPE_BUFFER, 0, nullptr, true, false));
    }
  }
  // A marked reference of the asked type reads as the unmarked one.
  RValue marked[] = {Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, 7))};
  marked[0].kind |= KIND_MARK_NESTED_MAP;
  EXPECT_EQ(QJGetRef(marked, 0, REFTYPE_DS_LIST, 10, nullptr), 7);
}

// Stands in for a validity test that QJGetRef calls with the id; 3 is odd and therefore refused
// below.
bool EvenOnly(int id) { return id % 2 == 0; }

TEST_F(ArgReaders, References) {
  RValue args[] = {Number(3), Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_LIST, 3)),
                   Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 3)), Raw(VALUE_UNDEFINED), Number(9)};
  // A plain number carries no reference type, so it is accepted as an id of whatever type is asked
  // for.
  EXPECT_EQ(QJGetRef(args, 0, REFTYPE_DS_LIST, 10, nullptr), 3);
  EXPECT_EQ(QJGetRef(args, 1, REFTYPE_DS_LIST, 10, nullptr), 3);
  EXPECT_EQ(ErrorOf([&] { QJGetRef(args, 2, REFTYPE_DS_LIST, 10, nullptr); }),
            "test_fn argument 3 incorrect type (ds_map) expecting a ds_list");
  // The last flag turns a wrong type or kind into a quiet -1 in place of an error.
  EXPECT_EQ(QJGetRef(args, 2, REFTYPE_DS_LIST, 10, nullptr, false, true), -1);
  EXPECT_EQ(ErrorOf([&] { QJGetRef(args, 3, REFTYPE_BUFFER, 10, nullptr); }),
            "test_fn argument 4 incorrect type (undefined) expecting a buffer");
  EXPECT_EQ(QJGetRef(args, 3, REFTYPE_BUFFER, 10, nullptr, false, true), -1);
  EXPECT_EQ(ErrorOf([&] { QJGetRef(args, 4, REFTYPE_DS_LIST, 5, nullptr); }),
            "test_fn argument 5 invalid reference to (ds_list) - requested 9 max is 5");
  // The flag before it skips the range check: 9 comes back although the maximum is 5.
  EXPECT_EQ(QJGetRef(args, 4, REFTYPE_DS_LIST, 5, nullptr, true), 9);

  // Slot 1 is empty, so id 1 is refused although it is below 4; the message still names the
  // maximum. The other entries only have to be non-null.
  void* table[4] = {&args[0], nullptr, &args[0], &args[0]};
  EXPECT_EQ(ErrorOf([&] {
              RValue one[] = {Number(1)};
              QJGetRef(one, 0, REFTYPE_SURFACE, 4, table);
            }),
            "test_fn argument 1 invalid reference to (surface) - requested 1 max is 4");

  EXPECT_EQ(QJGetRef(args, 0, REFTYPE_DS_LIST, nullptr), 3);  // no test: anything goes
  EXPECT_EQ(ErrorOf([&] { QJGetRef(args, 0, REFTYPE_TIME_SOURCE, EvenOnly); }),
            "test_fn argument 1 invalid reference to (time_source) - requested 3");
}

TEST(Nursery, GrowsToOneAndAHalfTimesTheLargestDemand) {
  // The counts below are exact, so memory kept from earlier use has to go first.
  NurseryFreeAll();
  NurseryStats before = NurseryGetStats();
  ASSERT_EQ(before.targetSize, 0u);
  void* block = NurseryAlloc(1000);
  ASSERT_NE(block, nullptr);
  NurseryStats during = NurseryGetStats();
  // 1000 bytes were asked for and half as much again is added, giving 1500. There is no main block
  // yet, so the request is met by an overflow block of that size, with 500 bytes left over.
  EXPECT_EQ(during.targetSize, 1500u);
  EXPECT_EQ(during.overflowBlocks, 1);
  EXPECT_EQ(during.freeBytes, 500u);
  NurseryReset();
  NurseryStats after = NurseryGetStats();
  // The reset drops the overflow block and makes a main block of the target size, so the same
  // demand would now fit without overflowing.
  EXPECT_EQ(after.mainBlockSize, 1500u);
  EXPECT_EQ(after.overflowBlocks, 0);
  EXPECT_EQ(after.freeBytes, 1500u);

  // Only the last block comes back before the reset.
  void* first = NurseryAlloc(96);
  void* second = NurseryAlloc(96);
  NurseryFree(first);
  // 1500 less twice 96 is 1308. Freeing the first block gives nothing back because the second lies
  // after it.
  EXPECT_EQ(NurseryGetStats().freeBytes, 1308u);
  NurseryFree(second);
  // The second block is the last one, so its 96 bytes return; those of the first stay taken until
  // a reset.
  EXPECT_EQ(NurseryGetStats().freeBytes, 1404u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(NurseryAlloc(3)) % 8, 0u);
  // Coming right after a request for 3 bytes, this one would start off the 8-byte boundary if
  // sizes were not rounded up.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(NurseryAlloc(1)) % 8, 0u);  // blocks stay aligned for values
  NurseryFreeAll();
}

}  // namespace
