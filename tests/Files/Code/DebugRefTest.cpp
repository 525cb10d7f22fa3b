// Debug-view references: names, reads and writes through owners, parents and
// index references, dead owners, the table's growth.
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/DebugRef.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/WeakRef.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

struct DebugRefs : ObjectTest {
  void TearDown() override {
    // The reference table is global and outlives a test unless emptied here. The growth test
    // relies on this, since it expects to start from capacity 0.
    DebugRef_Reset();
    ObjectTest::TearDown();
  }
  static int Slot(QJObjectBase* object, const char* name) {
    return Code_Variable_FindAlloc_Slot_From_Name(object, name);
  }
  // Writes the variable itself, not through a debug reference, so a test can change a value behind
  // references that already exist.
  static void Put(QJObjectBase* object, const char* name, RValue value) {
    Variable_SetValue_Direct(object, Slot(object, name), ARRAY_INDEX_NO_INDEX, &value);
  }
  // Goes through the reference on each call, so it sees the variable as it is now and not as it
  // was when the reference was made.
  static double Read(int ref) {
    QJRValue value;
    EXPECT_TRUE(DebugRef_Find(ref)->Get(&value));
    return REAL_RValue_Ex(&value);
  }
  static RValue Array3(double a, double b, double c) {
    RValue array;
    CreateArray(&array, 3, a, b, c);
    return array;
  }
};

TEST_F(DebugRefs, NamesCarryTheFixedIndexOrTheIndexReferencesName) {
  QJObjectBase* object = NewStruct();
  // Index 0 is a real element and shows up in the name; kDbgRefNoIndex is the marker for a
  // reference without an index.
  struct Case {
    int arrayIndex;
    const char* name;
  } cases[] = {{3, "score@3"}, {0, "score@0"}, {kDbgRefNoIndex, "score"}};
  for (const Case& c : cases)
    EXPECT_STREQ(
        DebugRef_Find(Debug_CreateRef("score", object, Slot(object, "score"), c.arrayIndex))->m_pName,
        c.name);
  const int items = Debug_CreateRef("items", object, Slot(object, "items"), kDbgRefNoIndex);
  const int i = Debug_CreateRef("i", object, Slot(object, "i"), kDbgRefNoIndex);
  EXPECT_STREQ(DebugRef_Find(Debug_CreateRef2(items, i))->m_pName, "items@i");
  EXPECT_STREQ(DebugRef_Find(Debug_CreateRefDBIndex("items", object, Slot(object, "items"), i))->m_pName,
               "items@i");
  EXPECT_STREQ(DebugRef_Find(Debug_CreateRef(items, 2))->m_pName, "items@2");
  // The overload with three arguments takes a parent, a member slot and an index. The name is
  // still the parent's, since slot 7 adds nothing to it.
  EXPECT_STREQ(DebugRef_Find(Debug_CreateRef(items, 7, kDbgRefNoIndex))->m_pName, "items");
}

TEST_F(DebugRefs, AnIndexReferenceIsFollowedOnEveryReadAndWrite) {
  QJObjectBase* object = NewStruct();
  Put(object, "items", Array3(10, 20, 30));
  Put(object, "i", QJRValue(0.0));
  const int items = Debug_CreateRef("items", object, Slot(object, "items"), kDbgRefNoIndex);
  const int i = Debug_CreateRef("i", object, Slot(object, "i"), kDbgRefNoIndex);
  // The same element is reached in two ways: through another reference to the array, and through
  // the owning object and slot. Both take their index from reference i.
  const int viaParent = Debug_CreateRef2(items, i);
  const int viaOwner = Debug_CreateRefDBIndex("items", object, Slot(object, "items"), i);
  EXPECT_EQ(Read(viaParent), 10);
  EXPECT_EQ(Read(viaOwner), 10);
  // No reference is touched here, yet the reads below move from 10 to 30, so the index is looked
  // up at the time of the read.
  Put(object, "i", QJRValue(2.0));
  EXPECT_EQ(Read(viaParent), 30);
  EXPECT_EQ(Read(viaOwner), 30);
  QJRValue value(5.0);
  EXPECT_TRUE(DebugRef_Find(viaParent)->Set(&value));
  QJRValue whole;
  // Reading the whole array back shows that the write changed element 2 in place and left the
  // length at 3.
  ASSERT_TRUE(DebugRef_Find(items)->Get(&whole));
  EXPECT_EQ(ArrayGetLength(&whole), 3);
  EXPECT_EQ(REAL_RValue_Ex(&whole.pRefArray->m_Array[2]), 5);
  // An index holding no number: both ways fail, nothing raised.
  Put(object, "i", QJRValue("two"));
  QJRValue none;
  EXPECT_FALSE(DebugRef_Find(viaParent)->Get(&none));
  EXPECT_FALSE(DebugRef_Find(viaParent)->Set(&value));
  // Outside the array: both ways fail, nothing grows.
  Put(object, "i", QJRValue(3.0));
  QJRValue out;
  // Index 3 is the first position past an array of three, whose valid indexes are 0 to 2. Debug
  // writes refuse it instead of extending the array.
  EXPECT_FALSE(DebugRef_Find(viaParent)->Get(&out));
  EXPECT_FALSE(DebugRef_Find(viaParent)->Set(&value));
}

TEST_F(DebugRefs, AWriteIntoASharedArrayReachesTheVariable) {
  QJObjectBase* object = NewStruct();
  Put(object, "items", Array3(1, 2, 3));
  QJRValue other;  // a second holder of the same array
  Variable_GetValue_Direct(object, Slot(object, "items"), ARRAY_INDEX_NO_INDEX, &other, false, false);
  const int element =
      Debug_CreateRef(Debug_CreateRef("items", object, Slot(object, "items"), kDbgRefNoIndex), 1);
  QJRValue value(9.0);
  ASSERT_TRUE(DebugRef_Find(element)->Set(&value));
  // The read starts again from the object's variable. Had the write gone to a copy that was not
  // stored back, this would still give 2.
  EXPECT_EQ(Read(element), 9);
}

TEST_F(DebugRefs, StructMembersThroughAParent) {
  QJObjectBase* outer = NewStruct();
  QJObjectBase* inner = NewStruct();
  Put(inner, "speed", QJRValue(2.5));
  Put(outer, "inner", ObjectValue(inner));
  const int parent = Debug_CreateRef("inner", outer, Slot(outer, "inner"), kDbgRefNoIndex);
  // The slot comes from the inner struct, because the parent's value, not the outer struct, is
  // where the member is looked up.
  const int speed = Debug_CreateRef(parent, Slot(inner, "speed"), kDbgRefNoIndex);
  EXPECT_EQ(Read(speed), 2.5);
  QJRValue value(4.0);
  EXPECT_TRUE(DebugRef_Find(speed)->Set(&value));
  EXPECT_EQ(Read(speed), 4);
}

TEST_F(DebugRefs, AParentHoldingANumberFailsBothWays) {
  QJObjectBase* object = NewStruct();
  Put(object, "n", QJRValue(7.0));
  const int parent = Debug_CreateRef("n", object, Slot(object, "n"), kDbgRefNoIndex);
  // One reference per kind of child: an element, a member, and an element whose index comes from a
  // reference. The number 7 offers none of these, so each must fail before it touches anything.
  const int refs[] = {Debug_CreateRef(parent, 0), Debug_CreateRef(parent, Slot(object, "x"), kDbgRefNoIndex),
                      Debug_CreateRef2(parent, parent)};
  for (int ref : refs) {
    QJRValue out, value(1.0);
    EXPECT_FALSE(DebugRef_Find(ref)->Get(&out)) << DebugRef_Find(ref)->m_pName;
    EXPECT_FALSE(DebugRef_Find(ref)->Set(&value)) << DebugRef_Find(ref)->m_pName;
  }
}

TEST_F(DebugRefs, ACollectedOwnerFailsWithoutAnError) {
  QJObjectBase* object = NewStruct();
  Put(object, "score", QJRValue(1.0));
  const int ref = Debug_CreateRef("score", object, Slot(object, "score"), kDbgRefNoIndex);
  const int child = Debug_CreateRef(ref, 0);
  // Shows that the reference works while the owner lives, so its failure below comes from the
  // owner being freed.
  EXPECT_EQ(Read(ref), 1);
  QJObjectBase::Free(object, false);  // what the collection that frees it does
  for (int r : {ref, child}) {
    QJRValue out, value(1.0);
    EXPECT_FALSE(DebugRef_Find(r)->Get(&out));
    EXPECT_FALSE(DebugRef_Find(r)->Set(&value));
  }
}

TEST_F(DebugRefs, TheTableGrowsToFifteenThenTwentyTwo) {
  QJObjectBase* object = NewStruct();
  EXPECT_EQ(HandleOwner_DebugRefCapacity(), 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Debug_CreateRef("v", object, Slot(object, "v"), kDbgRefNoIndex), i);
    // The first reference takes the capacity from 0 to 15. The sixteenth, at i = 15, no longer
    // fits and raises it to 22, which is 15 + 15 / 2 in integer arithmetic.
    EXPECT_EQ(HandleOwner_DebugRefCapacity(), i < 15 ? 15 : 22) << i;
  }
  EXPECT_EQ(g_numDbgRefs, 16);
  // Lookup is bounded by the number of references made, not by the capacity: 16 lies inside the 22
  // allocated entries but holds no reference.
  EXPECT_EQ(DebugRef_Find(16), nullptr);
  EXPECT_EQ(DebugRef_Find(-1), nullptr);
}

}  // namespace
