// Text forms of values and of typed references.
#include <cmath>
#include <cstdio>
#include <limits>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/StrBuilder.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using TextForms = ValueTest;

// Turns values into text and compares the result with expected strings, then exercises the pieces
// underneath: the visited list that stops an array from printing itself forever, the growing
// character buffer, the reference type names and the string builder. The visited list and the
// quoting depth outlast a single call, so some tests check that they are restored after normal
// printing and after an error.
struct TextCase {
  RValue value;
  const char* expected;
};

TEST_F(TextForms, ScalarKinds) {
  const double inf = std::numeric_limits<double>::infinity();
  // Whole numbers that fit 64 bits print as integers, others with two decimals: -2 to the power 63
  // just fits, while 1e19 does not and gains ".00". -2.125 is exact in binary, so the tie goes to
  // the even digit, -2.12; 0.005 is stored slightly above its decimal value and rounds up to 0.01.
  const TextCase cases[] = {
      {Number(3.0), "3"},
      {Number(2.5), "2.50"},
      {Number(-0.0), "0"},
      {Number(-2.125), "-2.12"},
      {Number(0.005), "0.01"},
      {Number(std::nan("")), "NaN"},
      {Number(inf), "inf"},
      {Number(-inf), "-inf"},
      {Number(1e19), "10000000000000000000.00"},
      {Number(-9223372036854775808.0), "-9223372036854775808"},
      {Raw(VALUE_UNDEFINED), "undefined"},
      {Int32Value(-5), "-5"},
      {Raw(VALUE_INT64, int64_t{1} << 40), "1099511627776"},
      {BoolValue(0), "0"},
      {BoolValue(0.4), "1"},
      {Raw(VALUE_PTR, 0), "null"},
      {Raw(VALUE_VEC3, 5), ""},
      {Raw(VALUE_NULL), ""},
      {Raw(VALUE_ACCESSOR, 5), ""},
      {Raw(VALUE_ITERATOR), ""},
      {Raw(16), ""},
      {Raw(VALUE_STRING), ""},
      {Raw(VALUE_OBJECT, 0), "null"},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_INSTANCE, 100005)), "ref instance 100005"},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_SPRITE, -1)), "ref sprite -1"},
      {Raw(VALUE_REF, MakeRefPayload(REFTYPE_DS_MAP, 4)), "ref ds_map 4"},
      {Raw(VALUE_REF, MakeRefPayload(0x2000003, 3)), "ref unknown 3"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TextForm(c.value), c.expected) << "kind " << c.value.kind;
  }
}

TEST_F(TextForms, LargeNumbersPrintWithTwoDecimalsLikePrintf) {
  // 1e300 has 301 digits before the point, so with ".00" and the terminator it needs 305 bytes.
  char expected[400];
  std::snprintf(expected, sizeof expected, "%.2f", 1e300);
  EXPECT_EQ(TextForm(Number(1e300)), expected);
}

TEST_F(TextForms, PointerPrintsItsAddress) {
  int target = 0;
  char expected[32];
  // The look of %p differs between C libraries, so the expected text comes from the same
  // conversion.
  std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&target));
  EXPECT_EQ(TextForm(Raw(VALUE_PTR, reinterpret_cast<intptr_t>(&target))), expected);
}

TEST_F(TextForms, StringsAreQuotedOnlyInsideArrays) {
  QJRValue text("hi");
  EXPECT_EQ(TextForm(text), "hi");
  QJRValue array = ArrayOf({QJRValue("hi"), QJRValue(1), ArrayOf({QJRValue(2.5)})});
  EXPECT_EQ(TextForm(array), "[ \"hi\",1,[ 2.50 ] ]");
  EXPECT_EQ(TextForm(ArrayOf({})), "[  ]");
  EXPECT_EQ(TextForm(Raw(VALUE_ARRAY, 0)), "\"Warning: recursive array found\"");
}

TEST_F(TextForms, ArrayHoldingItselfPrintsTheWarning) {
  QJRValue array = ArrayOf({QJRValue(0.0)});
  array.pRefArray->m_Array[0] = array;  // raw bytes: the array now holds itself, uncounted
  EXPECT_EQ(TextForm(array), "[ \"Warning: recursive array found\" ]");
  EXPECT_FALSE(STRING_HasBeenVisited(array.pRefArray));
  // Takes the self reference out before the array is released; it was never counted, so releasing
  // it would give back a count nobody took.
  array.pRefArray->m_Array[0] = Number(0);
}

TEST_F(TextForms, UnsetIsAnError) {
  EXPECT_EQ(ErrorOf([] { TextForm(Raw(VALUE_UNSET)); }), "STRING argument is unset");
}

TEST_F(TextForms, VisitedListKeepsAddressesSortedThroughGrowth) {
  char block[40];
  // Fourteen addresses go in from highest to lowest, so each new one belongs in front of all the
  // earlier ones.
  for (int i = 39; i >= 0; i -= 3) STRING_AddVisited(&block[i]);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(STRING_HasBeenVisited(&block[i]), (39 - i) % 3 == 0) << i;
  for (int i = 39; i >= 0; i -= 3) STRING_RemoveVisited(&block[i]);
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(STRING_HasBeenVisited(&block[i]));
}

TEST_F(TextForms, BufferGrowsAndRebasesThePosition) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  QJRValue text(std::string(300, 'x').c_str());
  // Starts with no buffer and zero capacity, so the call allocates one. When the second call has
  // to grow it, the position must be moved to the new block.
  STRING_RValue(&position, &start, &capacity, &text);
  STRING_RValue(&position, &start, &capacity, &text);
  EXPECT_EQ(position - start, 600);
  // 600 characters and the terminator.
  EXPECT_GE(capacity, 601);
  EXPECT_EQ(std::string(start), std::string(600, 'x'));
  // The buffer belongs to the caller.
  MemoryManager::Free(start);
}

TEST_F(TextForms, RefNamesAndLookups) {
  EXPECT_STREQ(RefName(REFTYPE_INSTANCE), "instance");
  EXPECT_STREQ(RefName(REFTYPE_TILESET), "tileset");
  EXPECT_STREQ(RefName(0x2000003), "unknown");
  EXPECT_EQ(Name2Ref("particle_system_resource"), static_cast<uint32_t>(REFTYPE_PARTICLE_SYSTEM_RESOURCE));
  EXPECT_EQ(Name2Ref("flexpanel"), static_cast<uint32_t>(REFTYPE_FLEXPANEL));
  // Lookup is case-sensitive, and an unknown name gives all bits set.
  EXPECT_EQ(Name2Ref("Sprite"), 0xFFFFFFFFu);
  // Checks both directions for each row, so a name listed with two types, or a type with two
  // names, fails on one of its rows.
  for (const RefTypeName& row : g_name2ref) {
    EXPECT_EQ(Name2Ref(row.name), row.refType);
    EXPECT_STREQ(RefName(row.refType), row.name);
  }
}

TEST_F(TextForms, ConstantFindLeavesMinusOneForAnUnknownName) {
  RValue out = Raw(VALUE_UNDEFINED);
  EXPECT_FALSE(Code_Constant_Find("no_such_asset", &out));
  // The output is overwritten even though the lookup failed.
  EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_REAL));
  EXPECT_EQ(out.val, -1.0);
}

TEST_F(TextForms, BuilderGrowthAndAppends) {
  QJStrBuilder builder;
  builder << "0123456789";
  EXPECT_EQ(builder.capacity(), 16);  // (10 + 1) * 3 / 2
  EXPECT_EQ(builder.length(), 10);
  // A null text appends nothing.
  builder << static_cast<const char*>(nullptr) << -42;
  EXPECT_STREQ(builder.text(), "0123456789-42");
  QJRValue number(2.5);
  builder << &number;
  // The 2.50 follows the earlier -42 directly, with no separator.
  EXPECT_STREQ(builder.text(), "0123456789-422.50");
  EXPECT_GE(builder.capacity(), builder.length() + 1);

  QJStrBuilder room;
  char* at = room.ensureSpace(10);
  // Here the request itself is scaled, with no extra byte for a terminator as in the 16 above.
  EXPECT_EQ(room.capacity(), 15);  // 10 * 3 / 2
  EXPECT_EQ(at, room.text());
}

}  // namespace

namespace {

TEST_F(TextForms, AnErrorInsideAnArrayLeavesNoVisitedEntryBehind) {
  QJRValue array = ArrayOf({QJRValue(1), QJRValue(2)});
  // The unset element comes second, so the error strikes when the array is already being printed.
  array.pRefArray->m_Array[1] = Raw(VALUE_UNSET);
  EXPECT_EQ(ErrorOf([&] { TextForm(array); }), "STRING argument is unset");
  EXPECT_FALSE(STRING_HasBeenVisited(array.pRefArray));
  QJRValue text("in");
  array.pRefArray->m_Array[1] = Number(2);
  EXPECT_EQ(TextForm(ArrayOf({text})), "[ \"in\" ]");
  EXPECT_EQ(TextForm(text), "in");  // quoting depth restored
}

}  // namespace
