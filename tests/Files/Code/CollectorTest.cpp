/*
 * Builds small object graphs under the fixture's root, runs the collector on them and checks which
 * objects still sit in their slots, which generation they are in and what the collector's global
 * state says afterwards. DoGenerationalGC is the main way in: a number names the generation to
 * collect, while -1 takes an automatic step that goes by the stored target, hint and switches.
 * Survivors may be moved, so their slot is read again from the object after a collection; for an
 * object expected to be freed, the slot number is saved beforehand. The dispose tests share two
 * globals with their callback and set both before running anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/MethodValues.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Code/WeakRef.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/Files/Code/CollectorTestSupport.h"

namespace {

// Ages an object by hand instead of through collections. The slot stays the same, so the new
// generation's slot range has to be widened to include it; the range of the generation it came
// from is left as it was.
QJObjectBase* WithGeneration(QJObjectBase* object, int generation) {
  object->m_GCgen = generation;
  g_GCGens[generation].UpdateRange(object->m_slot);
  return object;
}

// Member ids a multiple of every map size, so id + 1 picks the element.
constexpr int kMemberBase = 1 << 20;

bool RootedIn(int generation, QJObjectBase* object) { return g_GCGens[generation].IsRoot(object); }

// Storing a reference from an older holder to a younger target has to leave roots behind, because
// a collection of the young generation does not go through the older holder. A holder of the same
// age or younger needs none.
TEST_F(CollectorTest, BarrierRootsByGeneration) {
  struct Case {
    int holderGen;
    int targetGen;
    // Generations whose root set should contain the target; holderIn is the same for the holder.
    std::vector<int> targetIn;
    std::vector<int> holderIn;
  };
  // With holder 4 and target 0, the target becomes a root of generation 0 and the holder a root of
  // 1, 2 and 3, the generations between the two. With holder 3 and target 2 nothing lies between,
  // so just the target is rooted.
  const Case cases[] = {
      {4, 0, {0}, {1, 2, 3}},
      {3, 2, {2}, {}},
      {2, 2, {}, {}},
      {1, 3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "holder " << c.holderGen << ", target " << c.targetGen);
    ResetGC();
    QJObjectBase* holder = WithGeneration(NewStruct(), c.holderGen);
    QJObjectBase* target = WithGeneration(NewStruct(), c.targetGen);
    holder->Add("m", target, MEMBER_DEFAULT);
    for (int g = 0; g < GC_NUM_GENERATIONS; ++g) {
      const bool targetExpected = std::count(c.targetIn.begin(), c.targetIn.end(), g) != 0;
      const bool holderExpected = std::count(c.holderIn.begin(), c.holderIn.end(), g) != 0;
      EXPECT_EQ(RootedIn(g, target), targetExpected) << "target, generation " << g;
      EXPECT_EQ(RootedIn(g, holder), holderExpected) << "holder, generation " << g;
    }
    // The flag must agree with the root sets: set when the object is in at least one of them,
    // clear when it is in none.
    EXPECT_EQ((target->m_flags & OBJECT_FLAG_IN_ROOT_SET) != 0, !c.targetIn.empty());
    EXPECT_EQ((holder->m_flags & OBJECT_FLAG_IN_ROOT_SET) != 0, !c.holderIn.empty());
  }
}

TEST_F(CollectorTest, CollectionFreesOnlyWhatTheRootsDoNotReach) {
  QJObjectBase* kept = NewStruct();
  QJObjectBase* child = NewStruct();
  root->Add("kept", kept, MEMBER_DEFAULT);
  kept->Add("child", child, MEMBER_DEFAULT);
  QJObjectBase* lost = NewStruct();
  lost->Add("child", NewStruct(), MEMBER_DEFAULT);
  // Counted after the last allocation, so the later difference is purely what the collection
  // freed: the lost struct and its child, which a reference from an unreachable holder does not
  // save.
  const int live = SlotTable_Stats().liveCount;

  DoGenerationalGC(0);

  EXPECT_TRUE(g_fDidGC);
  EXPECT_EQ(g_slotObjects.at(kept->m_slot), kept);
  EXPECT_EQ(g_slotObjects.at(child->m_slot), child);
  EXPECT_EQ(SlotTable_Stats().liveCount, live - 2);
  EXPECT_EQ(g_GCGens[0].m_freed, 2);
}

// A generation 0 collection may not free a generation 3 object, even when its one holder is
// garbage. The old object stays in its slot and keeps its generation while the holder goes.
TEST_F(CollectorTest, OlderObjectHeldOnlyByAYoungOneSurvivesAYoungCollection) {
  QJObjectBase* young = NewStruct();
  QJObjectBase* old = WithGeneration(NewStruct(), 3);
  young->Add("old", old, MEMBER_DEFAULT);  // young is unreachable itself
  const int live = SlotTable_Stats().liveCount;

  DoGenerationalGC(0);

  EXPECT_EQ(g_slotObjects.at(old->m_slot), old);
  EXPECT_EQ(old->m_GCgen, 3);
  EXPECT_EQ(SlotTable_Stats().liveCount, live - 1);  // only the young holder
}

// Marking reads a struct's member elements only up to the last occupied one:
// a reference in the last element, in one a collision pushed round to the
// front, after a removal, or in a grown map must still be traced. Member ids
// are chosen for where their elements land (id + 1 picks the element).
TEST_F(CollectorTest, MarkingTracesAMemberWhereverItsElementSits) {
  struct Case {
    const char* name;
    std::vector<int> numbers;  // number members, added first
    std::vector<int> refs;     // members holding a struct each
    int removed;               // a number member taken out afterwards, or -1
  };
  // In a map of eight elements, id 6 lands on element 7, the last. Id 14 also asks for 7, since 15
  // mod 8 is 7, and is pushed round to 0; removing id 6 then lets it move back to 7. Once the map
  // has sixteen elements, id 14 gets element 15 and id 15 wraps to 0.
  const Case cases[] = {
      {"last element", {0, 1}, {6}, -1},
      {"pushed round to the front", {6}, {14}, -1},
      {"after a removal", {0, 2}, {6}, 0},
      {"removal shifts a collision back", {6, 0}, {14}, 6},
      {"grown map, last element", {0, 1, 2, 3, 4, 5}, {14, 15}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJObjectBase* holder = NewStruct();
    // Reusing the member name drops the holder of the previous row, so one holder at a time hangs
    // from the root.
    root->Add("holder", holder, MEMBER_DEFAULT);
    // The numbers must go in before the references: id 6 has to occupy its element already for id
    // 14 to collide with it.
    for (int id : c.numbers) holder->Add(kMemberBase + id, 1.0, MEMBER_DEFAULT);
    std::vector<QJObjectBase*> targets;
    for (int id : c.refs) {
      targets.push_back(NewStruct());
      holder->Add(kMemberBase + id, targets.back(), MEMBER_DEFAULT);
    }
    if (c.removed >= 0) {
      ASSERT_TRUE(holder->m_qjvarsMap->DeleteCheckKey(kMemberBase + c.removed));
    }

    DoGenerationalGC(0);

    for (QJObjectBase* target : targets) {
      ASSERT_GE(target->m_slot, 0);
      EXPECT_EQ(g_slotObjects.at(target->m_slot), target);
    }
  }
}

// A collection of 200 linked objects left open after its first slice.
class IncrementalCollection : public CollectorTest {
 protected:
  void SetUp() override {
    // Has to come first: it creates the root the chain starts from, and it sets the time budget
    // and clock tick that are overridden below.
    CollectorTest::SetUp();
    QJObjectBase* last = root;
    // Each object is reachable just through the one before it, so marking has to follow the whole
    // chain to reach the end.
    for (int i = 0; i < 200; ++i) {
      QJObjectBase* next = NewStruct();
      last->Add("next", next, MEMBER_DEFAULT);
      last = next;
    }
    stray = NewStruct();  // in range, unreachable when the collection starts
    g_GC_opt_targetframeexectime = 10;
    // The clock advances on being read, so the slice uses up its budget of 10 through its own time
    // checks, however fast the machine is.
    clock.TickPerReading(50);
    DoGenerationalGC(-1);
    // State 1 is a collection still in progress; 0 is idle.
    ASSERT_EQ(g_GCstate, 1) << "the first slice should run out of time";
  }
  QJObjectBase* stray = nullptr;
};

TEST_F(IncrementalCollection, ObjectStoredIntoAMarkedHolderSurvives) {
  // The root already carries the current mark, so its members have been dealt with. The store
  // itself must therefore get the stray object marked, or the sweep would free something
  // reachable.
  ASSERT_EQ(root->m_markCounter, QJObjectBase::ms_currentCounter);
  // The range is half open, start included and end excluded. A stray object outside it would
  // survive anyway and the test would show nothing.
  ASSERT_GE(stray->m_slot, g_GCrangestart);
  ASSERT_LT(stray->m_slot, g_GCrangeend);
  root->Add("late", stray, MEMBER_DEFAULT);
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(stray->m_slot), stray);
}

TEST_F(IncrementalCollection, ObjectsMadeMeanwhileLandOutsideTheRangeAndSurvive) {
  // Copied while the collection is open, as these globals belong to the current run.
  const int start = g_GCrangestart, end = g_GCrangeend;
  // Nothing refers to this object, so its place outside the range is what keeps it through the
  // sweep.
  QJObjectBase* made = NewStruct();
  EXPECT_TRUE(made->m_slot < start || made->m_slot >= end);
  const int slot = made->m_slot;
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(slot), made);
}

TEST_F(IncrementalCollection, ObjectStillUnreachableAtTheEndIsFreed) {
  // Saved now because the object is gone by the time the slot is checked.
  const int slot = stray->m_slot;
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(slot), nullptr);
}

// A forced request made while a collection is open starts afresh and finishes within one call,
// despite the tiny time budget.
TEST_F(IncrementalCollection, FullRequestAbandonsTheOpenCollection) {
  const uint32_t counter = QJObjectBase::ms_currentCounter;
  g_fForceSingleGC = true;
  g_GenToCollect = 3;
  DoGenerationalGC(-1);
  EXPECT_EQ(g_GCstate, 0);
  // One step up means one new marking pass under a new mark value, so marks left by the abandoned
  // pass no longer count as reached.
  EXPECT_EQ(QJObjectBase::ms_currentCounter, counter + 1);
  EXPECT_EQ(g_LastGenCollected, 3);
}

int g_disposeCalls = 0;
// When set, the dispose callback stores the dying object here as "back", making it reachable
// again.
QJObjectBase* g_resurrectInto = nullptr;

// The object being disposed arrives as self, typed as an instance although these tests pass a
// struct, hence the cast back before it is stored.
void CountingDispose(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  ++g_disposeCalls;
  if (g_resurrectInto != nullptr)
    g_resurrectInto->Add("back", reinterpret_cast<QJObjectBase*>(self), MEMBER_DEFAULT);
  RValue_SetUndefined(&result);
}

// The dispose method is an object of its own, held by the struct's member. Losing the struct
// therefore loses two objects, which is where the "live - 2" in the tests below comes from.
QJObjectBase* Disposable() {
  QJObjectBase* object = NewStruct();
  object->Add("@@Dispose@@", JS_SetupFunction(CountingDispose, 0, false), MEMBER_DEFAULT);
  return object;
}

TEST_F(CollectorTest, DisposeRunsOnceAndTheNextCollectionFrees) {
  g_disposeCalls = 0;
  g_resurrectInto = nullptr;
  QJObjectBase* object = Disposable();
  const int slot = object->m_slot;

  // Called directly, without the driver, so that state 2 can be seen: this pass ran the dispose
  // callback and left the object in its slot. Freeing is left to the next collection, which must
  // not call dispose again.
  MarkAndSweepGen(0, g_GCframe, true);
  EXPECT_EQ(g_GCstate, 2);
  EXPECT_EQ(g_disposeCalls, 1);
  EXPECT_EQ(g_slotObjects.at(slot), object);
  const int live = SlotTable_Stats().liveCount;
  DoGenerationalGC(0);  // the driver turns the abandoned state back to idle
  EXPECT_EQ(g_GCstate, 0);
  EXPECT_EQ(g_disposeCalls, 1);
  // An upper bound: other garbage may go in the same run.
  EXPECT_LE(SlotTable_Stats().liveCount, live - 2);  // the object and its dispose method
}

// Follows one object through four collections: disposed and stored back into the root, marked as
// reachable, disposed a second time once lost, and finally freed.
TEST_F(CollectorTest, ResurrectedObjectIsDisposedAgainWhenLostAgain) {
  g_disposeCalls = 0;
  g_resurrectInto = root;
  QJObjectBase* object = Disposable();
  DoGenerationalGC(0);
  EXPECT_EQ(g_disposeCalls, 1);
  // Must be cleared before the object is lost again, or the second dispose would store it back
  // into the root and the last collection could not free it.
  g_resurrectInto = nullptr;
  DoGenerationalGC(0);  // reachable through root: marked, dispose re-armed
  ASSERT_EQ(g_slotObjects.at(object->m_slot), object);
  EXPECT_EQ(object->m_flags & OBJECT_FLAG_DISPOSED, 0u);

  RValue undefined;
  RValue_SetUndefined(&undefined);
  // Overwriting the member removes the reference that the dispose callback made.
  root->Add("back", undefined, MEMBER_DEFAULT);
  const int live = SlotTable_Stats().liveCount;
  DoGenerationalGC(0);
  EXPECT_EQ(g_disposeCalls, 2);
  EXPECT_EQ(g_slotObjects.at(object->m_slot), object);  // disposing frees nothing
  DoGenerationalGC(0);
  EXPECT_EQ(g_disposeCalls, 2);
  EXPECT_LE(SlotTable_Stats().liveCount, live - 2);  // the object and its dispose method
}

// Generations 0 to 2 move up by one and 3 and 4 stay put: object 12 goes from 2 to 3, while object
// 18 remains in 3. The thirteen objects with even numbers are kept.
TEST_F(CollectorTest, GenerationFourCollectionPromotesAndCompacts) {
  std::vector<QJObjectBase*> kept;
  for (int i = 0; i < 25; ++i) {
    QJObjectBase* object = WithGeneration(NewStruct(), i % 5);
    if (i % 2 == 0) {
      root->Add(("k" + std::to_string(i)).c_str(), object, MEMBER_DEFAULT);
      kept.push_back(object);
    }
  }
  std::vector<int> before;
  for (QJObjectBase* object : kept) before.push_back(object->m_GCgen);
  // The span covering the ranges of all generations, taken before the collection moves objects and
  // changes those ranges. The start values let the first range replace them.
  int low = 0x7FFFFFFF, high = -1;
  for (int g = 0; g < GC_NUM_GENERATIONS; ++g) {
    low = std::min(low, static_cast<int>(g_GCGens[g].m_lowestSlot));
    high = std::max(high, static_cast<int>(g_GCGens[g].m_highestSlot));
  }

  DoGenerationalGC(4);

  for (size_t i = 0; i < kept.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(g_slotObjects.at(kept[i]->m_slot), kept[i]);
    EXPECT_EQ(kept[i]->m_GCgen, before[i] <= 2 ? before[i] + 1 : before[i]);
  }
  // If the occupied slots of the old span number n, then the first n slots of the span must be the
  // occupied ones, which leaves no room for a gap.
  int occupied = 0;
  for (int slot = low; slot <= high; ++slot) occupied += g_slotObjects.at(slot) != nullptr;
  for (int slot = low; slot < low + occupied; ++slot) EXPECT_NE(g_slotObjects.at(slot), nullptr) << slot;
}

TEST_F(CollectorTest, SparseYoungCollectionCompactsWithoutPromoting) {
  std::vector<QJObjectBase*> made;
  for (int i = 0; i < 20; ++i) made.push_back(NewStruct());
  // Two of the twenty survive. They are among the last made, and they must still be in generation
  // 0 afterwards.
  root->Add("a", made[17], MEMBER_DEFAULT);
  root->Add("b", made[19], MEMBER_DEFAULT);
  // Read before the run, because the range may be different after it.
  const int low = g_GCGens[0].m_lowestSlot;

  DoGenerationalGC(0);

  EXPECT_EQ(made[17]->m_GCgen, 0);
  EXPECT_EQ(made[19]->m_GCgen, 0);
  // Survivors packed from the bottom of the range: no hole below the last.
  const int last = std::max(made[17]->m_slot, made[19]->m_slot);
  for (int slot = low; slot <= last; ++slot) EXPECT_NE(g_slotObjects.at(slot), nullptr) << slot;
  EXPECT_LT(last, low + 20);
}

TEST_F(CollectorTest, HintRaisesTheNextAutomaticTarget) {
  struct Case {
    int hint;
    int collected;
  };
  // A hint h gives min(h + 1, 3), so 1 leads to generation 2 while 3 and 4 both stop at 3. The
  // hint -1 means none and leaves the target at 0.
  const Case cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    // Set again for each row because an automatic collection also chooses the target for the next
    // one.
    g_GenToCollect = 0;
    g_GenToCollectHint = c.hint;
    DoGenerationalGC(-1);
    EXPECT_EQ(g_LastGenCollected, c.collected);
    // A hint counts for one collection and is then cleared.
    EXPECT_EQ(g_GenToCollectHint, -1);
  }
}

// The fixture's clock stands still here, so the run appears to take no time. The stored target 2
// is used for this collection and then falls back to 0.
TEST_F(CollectorTest, SmallQuickCollectionTargetsGenerationZero) {
  g_GenToCollect = 2;
  DoGenerationalGC(-1);
  EXPECT_EQ(g_LastGenCollected, 2);
  EXPECT_EQ(g_GenToCollect, 0);
}

TEST_F(CollectorTest, GrowthMovesTheTargetUpButNeverAboveThree) {
  // Distinct names keep all 300 structs reachable; a repeated name would replace the earlier one.
  for (int i = 0; i < 300; ++i) root->Add(("n" + std::to_string(i)).c_str(), NewStruct(), MEMBER_DEFAULT);
  g_GCframe = 10;
  for (int g : {1, 2, 3, 4}) {
    SCOPED_TRACE(g);
    // A reference point of 10 live objects makes 300 survivors a growth.
    g_GCGens[g].m_lastCollection = g_GCframe - 1;
    g_GCGens[g].m_referenceTouched = 10;
    g_GCGens[g].m_referenceFreed = 0;
    DoGenerationalGC(g);
    // Collecting 1 leads to 2 and collecting 2 leads to 3; after 3 or 4 the next target is 3.
    EXPECT_EQ(g_GenToCollect, std::min(g + 1, 3));
  }
}

// The switch stops both an automatic step and a request for a named generation. A forced request
// gets past it once, and its flag is cleared by the run that serves it.
TEST_F(CollectorTest, NothingCollectsWhenSwitchedOffUnlessForced) {
  QJObjectBase* lost = NewStruct();
  const int slot = lost->m_slot;
  g_fDoGC = false;
  DoGenerationalGC(-1);
  DoGenerationalGC(4);
  EXPECT_FALSE(g_fDidGC);
  EXPECT_EQ(g_slotObjects.at(slot), lost);
  const int live = SlotTable_Stats().liveCount;
  g_fForceSingleGC = true;
  g_GenToCollect = 3;
  DoGenerationalGC(-1);
  EXPECT_TRUE(g_fDidGC);
  EXPECT_EQ(g_LastGenCollected, 3);
  EXPECT_EQ(SlotTable_Stats().liveCount, live - 1);
  EXPECT_FALSE(g_fForceSingleGC);
}

TEST_F(CollectorTest, WeakReferenceClearsWhenItsTargetIsFreed) {
  QJObjectBase* target = NewStruct();
  CWeakRef* weak = WeakRef_Create(target);
  // The weak reference itself must be held, or it would be freed along with its target and could
  // not be read below.
  root->Add("weak", weak, MEMBER_DEFAULT);
  DoGenerationalGC(0);
  ASSERT_EQ(g_slotObjects.at(weak->m_slot), weak);
  EXPECT_EQ(weak->m_pRef, nullptr);
}

TEST_F(CollectorTest, ArraysHoldTheirElementsAndAreFreedWithTheirStrings) {
  RValue array;
  array.kind = VALUE_ARRAY;
  array.flags = 0;
  array.pRefArray = ARRAY_RefAlloc(2);
  QJObjectBase* element = NewStruct();
  RValue_SetObject(&array.pRefArray->m_Array[0], element);
  QJSetString(&array.pRefArray->m_Array[1], "kept text");
  root->Add("array", array, MEMBER_DEFAULT);
  // Gives up the local hold on the array, leaving the root's member as what keeps it and its
  // element reachable.
  FREE_RValue(&array);
  DoGenerationalGC(0);
  ASSERT_EQ(g_slotObjects.at(element->m_slot), element);

  RValue undefined;
  RValue_SetUndefined(&undefined);
  // Taken while the element is alive; after the next collection the object can no longer be asked
  // for its slot.
  const int elementSlot = element->m_slot;
  root->Add("array", undefined, MEMBER_DEFAULT);
  DoGenerationalGC(0);
  EXPECT_EQ(g_slotObjects.at(elementSlot), nullptr);
}

}  // namespace

namespace {

// The shutdown sequence in a child process, which may free every object the
// test binary holds.
TEST_F(CollectorTest, ShutdownRoutinesFreeEveryObject) {
  // The child's exit code carries the verdict: 0 needs an empty slot table and at least one
  // dispose call. Generation 0's range is first stretched over the whole table so that the
  // collection considers leftovers too. The test container's root source is removed before
  // FreeAllObjects, and the full collection comes after it.
  EXPECT_EXIT(
      {
        g_disposeCalls = 0;
        g_resurrectInto = nullptr;
        // Objects earlier tests left sit outside the ranges the fixture reset.
        g_GCGens[0].UpdateRange(0);
        g_GCGens[0].UpdateRange(SlotTable_Stats().capacity - 1);
        g_pGlobal = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        g_pGlobal->m_GCgen = 4;
        g_GCGens[4].UpdateRange(g_pGlobal->m_slot);
        g_GCGens[4].AddRoot(g_pGlobal);
        g_pGlobal->Add("@@ObjectContainer@@", static_cast<QJObjectBase*>(g_pGCObjectContainer),
                       MEMBER_DEFAULT);
        QJObjectBase* held = NewStruct();
        g_pGlobal->Add("held", held, MEMBER_DEFAULT);
        held->Add("@@Dispose@@", JS_SetupFunction(CountingDispose, 0, false), MEMBER_DEFAULT);
        AddGlobalObject(NewStruct());
        GC_RemoveDynamicRootSource(TestObjectContainerRoot);
        FreeAllObjects();
        DoFullGC();
        ResetGC();
        std::fprintf(stderr, "live %d dispose %d\n", SlotTable_Stats().liveCount, g_disposeCalls);
        std::exit(SlotTable_Stats().liveCount == 0 && g_disposeCalls > 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A suite that raised an error or made an instance before any container
// existed leaves the cached prototypes held by nothing; the container the
// next suite makes holds them, as the game's global object does, so its
// sweeps keep them for the values made later.
TEST_F(CollectorTest, PrototypesMadeBeforeTheTestContainerSurviveItsSweeps) {
  // Two prototypes are created with nothing holding them, and the sweep helper must keep both.
  // Each slot adds at most one to the count, so reaching 2 takes two separate objects, each still
  // in the table. The child process keeps the loss of all other objects away from later tests.
  EXPECT_EXIT(
      {
        GC_RemoveDynamicRootSource(TestObjectContainerRoot);
        FreeAllObjects();  // no container and no cached prototypes
        QJObjectBase* standard = Create_StandardBuiltInObjectPrototype();
        QJObjectBase* method = GetMethodPrototype();
        SweepUnreachableForTest();
        // Looked up by address: a freed prototype is not read, and a kept one
        // may have moved to another slot.
        int kept = 0;
        for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
          kept += g_slotObjects.at(slot) == standard || g_slotObjects.at(slot) == method ? 1 : 0;
        }
        std::fprintf(stderr, "kept %d\n", kept);
        std::exit(kept == 2 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
