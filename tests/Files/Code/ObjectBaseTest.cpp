// Script objects: member cells, prototypes, writers, free lists and slots.
#include <cstring>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SlotTable.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace {

using ObjectBase = ObjectTest;

// Follows script objects from their first member cell through copying and freeing to reuse, and
// tests the slot table and the collector's marks and free lists beside them. Members are reached
// by name or by the numeric id this helper returns. A live object holds a slot, and a freed struct
// waits on the free list of its kind until NewStruct takes it again. The collection range and free
// lists are global, so cases that change them put them back.
int Id(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }

TEST_F(ObjectBase, ANewStructHasNoMapAndItsFirstReadMakesAnUnsetOwnCell) {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  EXPECT_EQ(object->m_qjvarsMap, nullptr);
  EXPECT_GE(object->m_slot, 0);
  EXPECT_EQ(SlotTable_At(object->m_slot), object);
  EXPECT_EQ(object->m_flags, OBJECT_FLAG_EXTENSIBLE);
  // Asking for a reference creates the cell when no object in the chain has one, so even a read
  // gives the struct a map.
  RValue* cell = object->InternalGetQJVarRef(Id("fresh"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->kind, VALUE_UNSET);
  EXPECT_EQ(object->InternalReadQJVar(Id("fresh")), cell);
}

TEST_F(ObjectBase, ReadsFindPrototypeCellsAndWritesMakeOwnCells) {
  QJObjectBase* prototype = NewStruct();
  QJObjectBase* object = NewStruct();
  object->m_pPrototype = prototype;
  RValue* inherited = prototype->Add("shared", 5.0, MEMBER_DEFAULT);
  // The returned pointer is the prototype's own cell. Writing through it would change the value
  // for all objects that inherit it, which is why writes go through the L variant.
  EXPECT_EQ(object->InternalGetQJVarRef(Id("shared")), inherited);
  // Makes a cell on the object itself although the prototype has the name; from then on reads find
  // this one first.
  RValue* own = object->InternalGetQJVarRefL(Id("shared"));
  EXPECT_NE(own, inherited);
  EXPECT_EQ(object->InternalGetQJVarRef(Id("shared")), own);
  EXPECT_EQ(inherited->val, 5.0);
}

TEST_F(ObjectBase, AddWritersStoreKindPayloadAndFlags) {
  QJObjectBase* object = NewStruct();
  QJObjectBase* other = NewStruct();
  EXPECT_EQ(object->Add("b", true, 1)->kind, VALUE_BOOL);
  // The bool is kept as the double 1.0, not as an integer payload.
  EXPECT_EQ(object->FindValue("b")->val, 1.0);
  // An int is widened to a real; only the long long overload keeps an int64.
  EXPECT_EQ(object->Add("i", 3, 2)->val, 3.0);
  EXPECT_EQ(object->FindValue("i")->kind, VALUE_REAL);
  EXPECT_EQ(object->Add("l", 9LL, 0)->kind, VALUE_INT64);
  EXPECT_EQ(object->Add("o", other, 7)->pObj, other);
  EXPECT_EQ(object->AddNull("n", 0)->kind, VALUE_NULL);
  EXPECT_EQ(object->AddRef("r", 0x100000002LL, 0)->kind, VALUE_REF);
  RValue* text = object->Add("s", "hello", 4);
  EXPECT_STREQ(RValue_StringText(text), "hello");
  EXPECT_EQ(text->flags, 4u);
  // Overwriting a string releases it (ASan/LSan see the text freed).
  object->Add("s", 1.5, 7);
  EXPECT_EQ(object->FindValue("s")->kind, VALUE_REAL);
  QJRValue copied("counted");
  object->Add("c", copied, 3);
  // The two references are the local value and the member: adding a string shares its text and
  // counts it.
  EXPECT_EQ(copied.pRefString->m_refCount, 2);
  EXPECT_TRUE(object->HasValue("c"));
  EXPECT_FALSE(object->HasValue("never_added"));
}

TEST_F(ObjectBase, AddOnAnObjectThatIsNotExtensibleChangesNothing) {
  QJObjectBase* object = NewStruct();
  object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
  // Adding by name and adding by id both return null here, so callers that use the returned cell
  // must allow for it. Not even an empty map is made.
  EXPECT_EQ(object->Add("x", 1.0, MEMBER_DEFAULT), nullptr);
  EXPECT_EQ(object->Add(Id("x"), "text", MEMBER_DEFAULT), nullptr);
  EXPECT_EQ(object->m_qjvarsMap, nullptr);
}

TEST_F(ObjectBase, FreedStructsComeBackFromTheFreeListWithOrWithoutTheirSmallMap) {
  QJObjectBase* first = NewStruct();
  first->Add("a", "text", MEMBER_DEFAULT);
  // Kept aside because Free gives the slot up, and the object can no longer be asked for it.
  const int oldSlot = first->m_slot;
  // With true the struct goes to the free list together with its emptied map, so the next owner
  // starts with a map that holds nothing.
  QJObjectBase::Free(first, true);
  EXPECT_EQ(SlotTable_At(oldSlot), nullptr);
  QJObjectBase* again = NewStruct();
  EXPECT_EQ(again, first);
  ASSERT_NE(again->m_qjvarsMap, nullptr);
  EXPECT_EQ(again->m_qjvarsMap->count(), 0);
  EXPECT_EQ(SlotTable_At(again->m_slot), again);

  // A recycled struct with its emptied map accepts members from a source
  // (the assertion this would otherwise meet stopped the program).
  QJObjectBase* source = NewStruct();
  source->Add("x", 1.0, MEMBER_DEFAULT);
  source->Add("y", "why", MEMBER_DEFAULT);
  // Without merge the target must have no members. A map that is present but empty has to count as
  // none, or recycled structs would be refused.
  again->AssignVars(source, false);
  EXPECT_EQ(again->FindValue("x")->val, 1.0);
  EXPECT_STREQ(RValue_StringText(again->FindValue("y")), "why");

  // With false the map is dropped as well, so the reused struct looks like a newly made one.
  QJObjectBase::Free(again, false);
  QJObjectBase* third = NewStruct();
  EXPECT_EQ(third, again);
  EXPECT_EQ(third->m_qjvarsMap, nullptr);
}

TEST_F(ObjectBase, AssignVarsWithMergeReplacesSharedMembersAndKeepsTheRest) {
  QJObjectBase* target = NewStruct();
  target->Add("keep", 1.0, MEMBER_DEFAULT);
  target->Add("both", "old", MEMBER_DEFAULT);
  QJObjectBase* source = NewStruct();
  source->Add("both", "new", 3);
  target->AssignVars(source, true);
  EXPECT_EQ(target->FindValue("keep")->val, 1.0);
  EXPECT_STREQ(RValue_StringText(target->FindValue("both")), "new");
  // Flags come from the source together with the value: "both" had the default flags in the target
  // and now has 3.
  EXPECT_EQ(target->FindValue("both")->flags, 3u);
  // The string is shared between source and target, so one text is counted twice.
  EXPECT_EQ(source->FindValue("both")->pRefString->m_refCount, 2);
}

TEST_F(ObjectBase, AssignVarsWithoutMergeRefusesATargetThatHasMembers) {
  QJObjectBase* target = NewStruct();
  target->Add("x", 1.0, MEMBER_DEFAULT);
  QJObjectBase* source = NewStruct();
  source->Add("y", 2.0, MEMBER_DEFAULT);
  EXPECT_NE(ScriptErrorOf([&] { target->AssignVars(source, false); }), "");
}

// The slot table itself, on a table of its own so earlier tests do not
// change the numbers.
QJObjectBase* Fake(int n) { return reinterpret_cast<QJObjectBase*>(static_cast<intptr_t>(64 * (n + 1))); }

TEST(SlotTable, NeverHandsOutASlotInsideTheCollectionInProgress) {
  QJSlot<QJObjectBase> table(128);
  // A new table hands out its slots in ascending order, which lets the case predict every number
  // below.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(table.allocSlot(Fake(i), 0, 0), i);
  table.releaseSlot(2);
  EXPECT_EQ(table.allocSlot(Fake(20), 0, 5), 10);  // slot 2 lies in [0, 5)
  // Slot 2 left the free-range stack when it was passed over; the ranges
  // come first, and the linear search finds it once they are used up.
  EXPECT_EQ(table.allocSlot(Fake(21), 0, 0), 11);
  for (int i = 12; i < 128; ++i) table.allocSlot(Fake(i + 100), 0, 0);
  EXPECT_EQ(table.freeRangeCount(), 0);
  // 127 of the 128 slots are live and no range is reserved, so the table need not grow and slot 2
  // is the one left to find.
  EXPECT_EQ(table.allocSlot(Fake(22), 0, 0), 2);
}

TEST(SlotTable, ReleasedSlotsComeBackLastInFirstOut) {
  QJSlot<QJObjectBase> table(128);
  for (int i = 0; i < 10; ++i) table.allocSlot(Fake(i), 0, 0);
  table.releaseSlot(3);
  table.releaseSlot(7);
  table.releaseSlot(5);
  // Released slots are used before untouched ones: 3, 7, 5 come back as 5, 7, 3, and slot 10 is
  // not yet taken.
  EXPECT_EQ(table.allocSlot(Fake(30), 0, 0), 5);
  EXPECT_EQ(table.allocSlot(Fake(31), 0, 0), 7);
  EXPECT_EQ(table.allocSlot(Fake(32), 0, 0), 3);
  EXPECT_EQ(table.liveCount(), 10);
}

TEST(SlotTable, GrowsByHalfOfCapacityPlusTheReservedRange) {
  QJSlot<QJObjectBase> table(128);
  // These calls pass an empty range, so nothing is reserved and 120 live slots fit without
  // growing.
  for (int i = 0; i < 120; ++i) table.allocSlot(Fake(i), 0, 0);
  EXPECT_EQ(table.capacity(), 128);
  // 120 live >= 128 - 8 reserved: the next allocation grows to (128 + 8) * 3 / 2.
  const int slot = table.allocSlot(Fake(500), 100, 108);
  EXPECT_EQ(table.capacity(), 204);
  EXPECT_TRUE(slot < 100 || slot >= 108);
  // Even with every slot outside the range taken, none inside is given.
  for (int i = 0; i < 200; ++i) {
    // With 121 slots already live, 200 more exceed the 204 available, so the rule is also tested
    // across further growth.
    const int s = table.allocSlot(Fake(600 + i), 100, 108);
    ASSERT_TRUE(s < 100 || s >= 108) << s;
  }
}

TEST_F(ObjectBase, ObjectsMadeDuringACollectionAvoidItsRange) {
  const QJSlotStats stats = SlotTable_Stats();
  g_GCrangestart = 0;
  // The range covers the whole table, which leaves a new object no slot but one gained by growing.
  g_GCrangeend = stats.capacity;
  QJObjectBase* object = NewStruct();
  // Ends the pretended collection at once; otherwise later allocations would go on avoiding these
  // slots.
  g_GCrangeend = 0;
  EXPECT_GE(object->m_slot, stats.capacity);
}

}  // namespace

namespace {

TEST_F(ObjectBase, MarkingSetsTheCounterAndTheSlotBitOnce) {
  // A collection pass of its own, as the collector starts one: a recycled
  // object may carry the mark of an earlier run of this test.
  ++QJObjectBase::ms_currentCounter;
  QJObjectBase* object = NewStruct();
  // One bit per slot, 32 to a word, with a word added for the remainder. The capacity is read
  // after the object is made, because making it may grow the table.
  std::vector<uint32_t> bitmap(static_cast<size_t>(SlotTable_Stats().capacity / 32 + 1), 0u);
  const int slots = static_cast<int>(bitmap.size()) * 32;
  EXPECT_TRUE(object->MarkThisOnly4GC(bitmap.data(), slots));
  // False means already marked in this pass, which keeps a marker from walking an object twice or
  // looping through a cycle.
  EXPECT_FALSE(object->Mark4GC(bitmap.data(), slots));
  EXPECT_EQ(object->m_markCounter, QJObjectBase::ms_currentCounter);
  // Slot 37, for example, is bit 5 of word 1.
  EXPECT_TRUE(bitmap[static_cast<size_t>(object->m_slot >> 5)] & (1u << (object->m_slot & 31)));
}

TEST_F(ObjectBase, TheCollectorThreadsFreeReleasesMembersAndRecyclesPlainObjects) {
  QJObjectBase* object = NewStruct();
  object->Add("text", "released", MEMBER_DEFAULT);
  g_slotObjects.releaseSlot(object->m_slot);  // the sweep releases the slot first
  // Shows that the object no longer holds a slot, as the line above has given it back.
  object->m_slot = -1;
  QJObjectBase::ThreadFree(object, false, nullptr);
  EXPECT_EQ(object->m_qjvarsMap, nullptr);
  // The thread's list reaches the main free list at the next hand-over.
  EXPECT_NE(QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT], object);
  g_GCThreadFreeLists.SpliceIntoMain();
  EXPECT_EQ(NewStruct(), object);
}

TEST_F(ObjectBase, SplicedFreeListsAreLinkedBothWays) {
  QJObjectBase first, second, third, waiting;
  for (QJObjectBase* object : {&first, &second, &third, &waiting}) object->m_kind = OBJECT_KIND_STRUCT;
  // The objects of this case live on the stack, so the real list is set aside and restored before
  // they go out of scope.
  QJObjectBase* const saved = QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT];
  waiting.m_pNext = waiting.m_pPrev = nullptr;
  QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT] = &waiting;

  GCFreeLists lists;
  // Each push goes to the front, giving third, second, first; the splice then puts that chain
  // before the waiting object.
  for (QJObjectBase* object : {&first, &second, &third}) lists.Push(object);
  lists.SpliceIntoMain();
  std::vector<QJObjectBase*> forward;
  QJObjectBase* last = nullptr;
  for (QJObjectBase* at = QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT]; at != nullptr; at = at->m_pNext) {
    forward.push_back(at);
    last = at;
  }
  std::vector<QJObjectBase*> backward;
  // Walks back from the tail. A back link left unset at the seam between the two lists would cut
  // this walk short although the forward one is complete.
  for (QJObjectBase* at = last; at != nullptr; at = at->m_pPrev) backward.push_back(at);
  QJObjectBase::ms_pFreeList[OBJECT_KIND_STRUCT] = saved;

  EXPECT_EQ(forward, (std::vector<QJObjectBase*>{&third, &second, &first, &waiting}));
  EXPECT_EQ(backward, (std::vector<QJObjectBase*>{&waiting, &first, &second, &third}));
  // The source list must end up empty, or a second splice would link the same objects in again.
  EXPECT_EQ(lists.head[OBJECT_KIND_STRUCT], nullptr);
}

}  // namespace
