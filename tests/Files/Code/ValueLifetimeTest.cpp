// Counts moved by copies, assignments and releases of every kind of value.
#include <cstring>

#include "Files/Code/Collector.h"
#include "Files/Code/QJObjectBase.h"
#include "tests/Files/Code/ValueTestSupport.h"

namespace {

using ValueLifetime = ValueTest;

// Reads the count straight from the record without checking the kind or the pointer, so it may be
// given only a string value that has a record.
int CountOf(const RValue& value) { return value.pRefString->m_refCount; }

TEST_F(ValueLifetime, LayoutIsSixteenBytesWithPayloadFlagsKind) {
  // The sizes are checked when the test is compiled and the offsets when it runs. Eight bytes of
  // payload, flags at 8 and kind at 12 make up the sixteen, and a new or widened field breaks one
  // of the checks.
  static_assert(sizeof(RValue) == 16 && sizeof(QJRValue) == 16);
  EXPECT_EQ(offsetof(RValue, flags), 8u);
  EXPECT_EQ(offsetof(RValue, kind), 12u);
}

TEST_F(ValueLifetime, ReferenceKindsAreTestedOnTheLowFiveBits) {
  EXPECT_TRUE(KindIsReference(VALUE_STRING));
  EXPECT_TRUE(KindIsReference(VALUE_ARRAY));
  EXPECT_TRUE(KindIsReference(VALUE_OBJECT));
  // The mark lies outside the low five bits, so a marked string must still test as a reference.
  // Comparing the whole kind with VALUE_STRING would miss it.
  EXPECT_TRUE(KindIsReference(VALUE_STRING | KIND_MARK_NESTED_MAP));
  EXPECT_FALSE(KindIsReference(VALUE_UNSET));
  EXPECT_FALSE(KindIsReference(VALUE_ACCESSOR));
  EXPECT_FALSE(KindIsReference(VALUE_PTR));
}

TEST_F(ValueLifetime, EveryKindCopiesAssignsAndReleasesWithoutCountErrors) {
  // Declared before the values that point to it, so it is destroyed after them.
  QJObjectBase object;
  std::vector<QJRValue> values;
  values.emplace_back(2.5);
  // The position in the vector matters: this string is read back as values[1] and the array below
  // as values[2] when the counts are checked.
  values.emplace_back("text");
  values.push_back(ArrayOf({QJRValue("element"), QJRValue(1)}));
  values.emplace_back(Raw(VALUE_PTR, 0x1234));
  values.emplace_back(Raw(VALUE_UNDEFINED));
  QJRValue objectValue;
  RValue_SetObject(&objectValue, &object);
  values.push_back(objectValue);
  values.emplace_back(7);
  values.emplace_back(static_cast<long long>(1) << 40);
  values.emplace_back(Raw(VALUE_NULL));
  values.emplace_back(true);
  values.emplace_back(Raw(VALUE_REF, 0x100000100000003));
  values.emplace_back(Raw(VALUE_UNSET));

  // Every value assigned over every other and back: the string record and
  // the array's copy-on-write count must end where they started.
  for (const QJRValue& from : values) {
    for (const QJRValue& to : values) {
      // Each round is neutral. target takes a count on to, swaps it for one on from, copy takes
      // and drops another on from, and target returns to to before it dies. The pairs where from
      // and to are the same element are included.
      QJRValue target(to);
      target = from;
      EXPECT_EQ(target.kind, from.kind);
      QJRValue copy = target;
      target = to;
    }
  }
  EXPECT_EQ(CountOf(values[1]), 1);
  EXPECT_EQ(values[2].pRefArray->m_refCount, 1u);
}

TEST_F(ValueLifetime, SelfAssignmentMovesNoCount) {
  QJRValue text("abc");
  QJRValue& alias = text;
  text = alias;
  // This is the pointer form of assignment, the one above the reference form. The record has one
  // holder, so releasing it before taking the new count would go from 1 to 0 and free the text
  // being assigned.
  text = static_cast<const RValue*>(&text);
  EXPECT_EQ(CountOf(text), 1);
  EXPECT_STREQ(text.pRefString->get(), "abc");
}

TEST_F(ValueLifetime, StringOverStringMovesBothCountsAndFreesTheLastHolder) {
  QJRValue first("first");
  QJRValue shared = first;  // two holders of one record
  ASSERT_EQ(CountOf(first), 2);
  shared = first;  // the record it already holds: the count ends where it was
  EXPECT_EQ(CountOf(first), 2);

  QJRValue other("other");
  // The raw pointer allows the record to be watched after other has moved on to another string. It
  // may be read only while some value still holds the record.
  RefString* otherRecord = other.pRefString;
  shared = other;  // leaves first's record, joins other's
  EXPECT_EQ(CountOf(first), 1);
  EXPECT_EQ(otherRecord->m_refCount, 2);
  other = first;  // other's record now has one holder left
  EXPECT_EQ(otherRecord->m_refCount, 1);
  EXPECT_EQ(CountOf(first), 2);
  // The count of otherRecord goes from 1 to 0 here, so the pointer must not be read after this
  // line.
  shared = 4.0;  // the last holder lets go: the sanitizers see the record freed
  EXPECT_EQ(shared.kind, static_cast<uint32_t>(VALUE_REAL));
  EXPECT_STREQ(other.pRefString->get(), "first");
}

TEST_F(ValueLifetime, AssigningAnElementToTheVariableHoldingItsArrayReadsTheElementFirst) {
  QJRValue holder = ArrayOf({QJRValue("inner")});
  RefString* record = holder.pRefArray->m_Array[0].pRefString;
  ASSERT_EQ(record->m_refCount, 1);
  // The source lies inside the array that the target is about to let go of. Its payload and kind
  // have to be read before the target is overwritten, and the string's count goes from 1 to 2.
  holder = &holder.pRefArray->m_Array[0];
  EXPECT_EQ(holder.kind, static_cast<uint32_t>(VALUE_STRING));
  EXPECT_EQ(holder.pRefString, record);
  EXPECT_EQ(record->m_refCount, 2);  // the element still holds its count
}

TEST_F(ValueLifetime, ArrayCountsFollowHoldersAndTakeTheCurrentOwnerToken) {
  // The token is set before any array is made, so the 77 read below comes from this global. The
  // test puts the global back to 0 itself at the end.
  g_CurrentArrayOwner = 77;
  QJRValue first = ArrayOf({});
  RefDynamicArrayOfRValue* array = first.pRefArray;
  {
    QJRValue second(first);
    EXPECT_EQ(array->m_refCount, 2u);
    EXPECT_EQ(array->m_Owner, 77);
  }
  EXPECT_EQ(array->m_refCount, 1u);
  // The switch must stay off for the whole life of third. If it came back on between the copy and
  // the release, the release would lower a count that the copy had never raised.
  g_fCopyOnWriteEnabled = false;
  { QJRValue third(first); }
  EXPECT_EQ(array->m_refCount, 1u);  // no bookkeeping with copy-on-write off
  g_fCopyOnWriteEnabled = true;
  g_CurrentArrayOwner = 0;
}

TEST_F(ValueLifetime, OverwritingACollectedValueWithUndefinedRaisesTheHint) {
  QJObjectBase object;
  // A generation other than the reset value of -1, so that a raised hint can be told from an
  // untouched one.
  object.m_GCgen = 2;
  QJRValue value;
  RValue_SetObject(&value, &object);
  g_GenToCollectHint = -1;
  // Overwriting the object with undefined copies its generation, 2, into the hint.
  value = QJRValue(Raw(VALUE_UNDEFINED));
  EXPECT_EQ(g_GenToCollectHint, 2);

  // Only undefined counts as dropping the reference.
  g_GenToCollectHint = -1;
  RValue_SetObject(&value, &object);
  value = QJRValue(3.0);
  EXPECT_EQ(g_GenToCollectHint, -1);
}

TEST_F(ValueLifetime, ConstantStringSurvivesItsLastValue) {
  // Static storage keeps the text alive longer than the value that refers to it, so it can be read
  // again after the record is gone.
  static const char kText[] = "constant";
  {
    QJRValue value = QJRValue::Constant(kText);
    // m_size carries the length and the constant bit together, and size() returns the length
    // alone: 8 for the eight letters of the text.
    EXPECT_EQ(value.pRefString->m_size, 8u | REFSTRING_CONSTANT_BIT);
    EXPECT_EQ(value.pRefString->size(), 8u);
  }
  EXPECT_STREQ(kText, "constant");

  RValue null;
  null.flags = 0;
  // A null text still gets a record. Its get() returns null and its m_size is a plain 0, without
  // the constant bit.
  QJConstString(&null, nullptr);
  EXPECT_EQ(null.pRefString->get(), nullptr);
  EXPECT_EQ(null.pRefString->m_size, 0u);
  FREE_RValue(&null);
}

TEST_F(ValueLifetime, CreateStringFromARecordSharesItAndRaisesItsCount) {
  QJRValue source("shared");
  QJRValue other(1.0);
  other.flags = 7;
  // The record is shared, not copied. The count goes from 1 to 2, the real number is replaced and
  // the leftover flags of 7 are cleared.
  QJCreateString(&other, source.pRefString);
  EXPECT_EQ(other.pRefString, source.pRefString);
  EXPECT_EQ(CountOf(source), 2);
  EXPECT_EQ(other.flags, 0u);
  source = QJRValue(0.0);
  EXPECT_STREQ(other.pRefString->get(), "shared");  // still valid after the first holder went

  // A value given its own record keeps it alive through the release.
  QJCreateString(&other, other.pRefString);
  EXPECT_EQ(CountOf(other), 1);
  EXPECT_STREQ(other.pRefString->get(), "shared");
}

TEST_F(ValueLifetime, CreateStringReleasesAndResetsFlags) {
  QJRValue value("old");
  value.flags = 7;
  QJCreateString(&value, "new");
  EXPECT_STREQ(value.pRefString->get(), "new");
  EXPECT_EQ(value.flags, 0u);
  // With null text the value still points to a record, so the two calls below go through a valid
  // pRefString and find null text of size 0.
  QJCreateString(&value, static_cast<const char*>(nullptr));
  EXPECT_EQ(value.pRefString->get(), nullptr);
  EXPECT_EQ(value.pRefString->size(), 0u);
}

// A pointee that reports its own destruction, so a test can tell a deleted object from one that
// was left alone.
struct Tracked : RValueOwnedPointee {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  // The override compiles only because the base destructor is virtual, which lets a delete through
  // the base type reach this counter.
  ~Tracked() override { ++*deaths; }
  // Borrowed from the test, so the counter has to outlive the object.
  int* deaths;
};

TEST_F(ValueLifetime, OwnedPointerIsDeletedOnlyWhenFlagged) {
  int deaths = 0;
  Tracked* owned = new Tracked(&deaths);
  RValue value = Raw(VALUE_PTR, reinterpret_cast<intptr_t>(owned), RVALUE_FLAG_OWNS_POINTEE);
  FREE_RValue__Pre(&value);
  EXPECT_EQ(deaths, 1);

  // Lives on the stack and is only borrowed by the value, which has no ownership flag. Its own
  // destructor raises deaths after the last check, when the test returns.
  Tracked kept(&deaths);
  RValue borrowed = Raw(VALUE_PTR, reinterpret_cast<intptr_t>(&kept));
  FREE_RValue__Pre(&borrowed);
  EXPECT_EQ(deaths, 1);
}

TEST_F(ValueLifetime, MarkedStringKindStillCountsByItsLowBits) {
  QJRValue text("marked");
  // Copying into a plain RValue moves no count, so marked is a bare view of the string and must
  // not be freed. Only COPY_RValue below takes a count.
  RValue marked = text;
  marked.kind |= KIND_MARK_NESTED_MAP;
  RValue copy;
  COPY_RValue(&copy, &marked);
  EXPECT_EQ(CountOf(text), 2);
  FREE_RValue(&copy);
  EXPECT_EQ(CountOf(text), 1);
}

TEST_F(ValueLifetime, DeepCopyMakesAnIndependentArrayAndKeepsTheSourceCount) {
  QJRValue source = ArrayOf({QJRValue("a"), QJRValue(2)});
  RValue copy;
  // Only the array record is new. The string element is shared, so its count goes from 1 to 2,
  // while the source array keeps its single holder.
  DEEP_COPY_RValue(&copy, &source);
  ASSERT_NE(copy.pRefArray, source.pRefArray);
  EXPECT_EQ(source.pRefArray->m_refCount, 1u);
  EXPECT_EQ(copy.pRefArray->m_length, 2);
  EXPECT_EQ(copy.pRefArray->m_Array[0].pRefString, source.pRefArray->m_Array[0].pRefString);
  EXPECT_EQ(source.pRefArray->m_Array[0].pRefString->m_refCount, 2);
  FREE_RValue(&copy);
}

TEST_F(ValueLifetime, LocalArgsCopyTheCallersValuesAndPadWithUndefined) {
  QJRValue a("arg");
  QJRValue b(4);
  RValue* arguments[] = {&a, &b};
  {
    // Two arguments are given for three slots, so local[2] is the padding. The copies last until
    // the end of the block, where the count of a falls back to 1.
    QJLocalArgs local(2, 3, arguments);
    ASSERT_EQ(local.count(), 3);
    EXPECT_EQ(CountOf(a), 2);
    EXPECT_EQ(local[2].kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    // Raises the copy from 4 to 5, and the caller's b must stay 4.
    static_cast<QJRValue&>(local[1]) += 1;
    EXPECT_EQ(b.v32, 4);
  }
  EXPECT_EQ(CountOf(a), 1);
}

TEST_F(ValueLifetime, HashesByKind) {
  // A real is cut to its whole part for the 32-bit hash, so 3.9 gives 3 and not 4.
  RValue fraction = Number(3.9);
  EXPECT_EQ(HASH_RValue(&fraction), 3u);
  RValue negative = Int32Value(-2);
  // The upper half is filled with unrelated bits to show that an int32 hashes by its low half
  // alone. The 64-bit hash extends the sign of -2 and does not pick up the 0x55555555.
  negative.v64 = static_cast<int64_t>(0x5555555500000000) | static_cast<uint32_t>(-2);
  EXPECT_EQ(HASH_RValue(&negative), 0xFFFFFFFEu);
  EXPECT_EQ(HASH_RValue64(&negative), 0xFFFFFFFFFFFFFFFEull);
  // The payload of 99 must not count: undefined hashes to 1 whatever it carries.
  RValue undefined = Raw(VALUE_UNDEFINED, 99);
  EXPECT_EQ(HASH_RValue(&undefined), 1u);
  EXPECT_EQ(HASH_RValue64(&undefined), 1u);
  RValue number = Number(1.0);
  // The 64-bit hash of a real is its bit pattern, unlike the 32-bit one, which takes the whole
  // part.
  EXPECT_EQ(HASH_RValue64(&number), 0x3FF0000000000000ull);
  QJRValue text("abc");
  EXPECT_EQ(HASH_RValue(&text), HASH_RValue64(&text));
  // A string value with a null record hashes to 0 and is not read through.
  RValue noRecord = Raw(VALUE_STRING);
  EXPECT_EQ(HASH_RValue(&noRecord), 0u);
  RValue unset = Raw(VALUE_UNSET);
  EXPECT_EQ(ErrorOf([&] { HASH_RValue(&unset); }), "HASH argument is unset");
}

TEST_F(ValueLifetime, KindNamesAndObjectLookup) {
  QJObjectBase method;
  // Both values have the kind VALUE_OBJECT, so the name has to come from the m_kind of the object
  // they point to.
  method.m_kind = OBJECT_KIND_SCRIPTREF;
  QJObjectBase plain;
  RValue m = Raw(VALUE_OBJECT);
  m.pObj = &method;
  RValue s = Raw(VALUE_OBJECT);
  s.pObj = &plain;
  EXPECT_STREQ(KindName(&m), "method");
  EXPECT_STREQ(KindName(&s), "struct");
  RValue unknown = Raw(16);
  EXPECT_STREQ(KindName(&unknown), "unknown");
  EXPECT_EQ(s.asObject(), &plain);
  // The payload is not null, so the null result can only come from the check of the kind.
  RValue pointer = Raw(VALUE_PTR, 1);
  EXPECT_EQ(pointer.asObject(), nullptr);
}

}  // namespace
