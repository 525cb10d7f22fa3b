// Collections whose sweep and compaction go on over later steps: the same
// results as finishing in one step, and the barrier, weak references, new
// objects and full requests while the finishing is under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/WeakRef.h"
#include "tests/Files/Code/CollectorTestSupport.h"

namespace {

std::vector<int>* g_disposed = nullptr;
// The script's graph hangs off this holder, traced by every collection.
QJObjectBase* g_scriptRoot = nullptr;
QJObjectBase* ScriptRoot() { return g_scriptRoot; }

// The script's number of an object, -1 for objects it did not make.
int IdOf(const QJObjectBase* object) {
  const RValue* id = object->FindValue("id");
  return id != nullptr && id->Kind() == VALUE_REAL ? static_cast<int>(id->val) : -1;
}

void RecordDispose(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  g_disposed->push_back(IdOf(reinterpret_cast<QJObjectBase*>(self)));
  RValue_SetUndefined(&result);
}

// What a full collection leaves: survivors with their generations, the
// dispose calls so far, and the statistics the driver steers by.
struct Outcome {
  std::vector<std::pair<int, int>> survivors;
  std::vector<int> disposed;
  std::vector<std::vector<double>> generations;
  int frame = 0;
  int lastCollected = 0;
  bool operator==(const Outcome&) const = default;
};

class SlicedCollection : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    g_disposed = &disposed;
    g_scriptRoot = NewStruct();
    GC_AddDynamicRootSource(ScriptRoot);
  }
  void TearDown() override {
    g_GCThreadHeld = false;
    g_GCFinishInOneStep = false;
    g_UseGCCollectHint = true;
    g_disposed = nullptr;
    GC_RemoveDynamicRootSource(ScriptRoot);
    g_scriptRoot = nullptr;
    CollectorTest::TearDown();
  }

  // Every clock reading is past the deadline: each step does its minimum.
  void SliceEveryStep() {
    g_GC_opt_targetframeexectime = 0;
    clock.TickPerReading(1);
  }

  // A node the script root holds as "holder", with the clock stopped, so a
  // collection ends in the call that starts it.
  QJObjectBase* RootedHolder() {
    g_GC_opt_targetframeexectime = 100;
    clock.TickPerReading(0);
    QJObjectBase* holder = Node(false);
    g_scriptRoot->Add("holder", holder, MEMBER_DEFAULT);
    return holder;
  }

  // Opens a sliced collection of generation collected over a holder of 600
  // survivors behind garbage (so it spreads over steps) and steps it until it
  // stands in phase.
  void OpenCollectionInPhase(QJObjectBase* holder, int collected, int phase) {
    for (int i = 0; i < 300; ++i) NewStruct();
    for (int i = 0; i < 600; ++i) holder->Add(("n" + std::to_string(i)).c_str(), Node(false), MEMBER_DEFAULT);
    SliceEveryStep();
    g_GenToCollect = collected;
    DoGenerationalGC(-1);
    for (int step = 0; step < 400 && !(g_GCstate == 1 && g_GCphase == phase); ++step) DoGenerationalGC(-1);
    ASSERT_EQ(g_GCstate, 1);
    ASSERT_EQ(g_GCphase, phase);
  }

  QJObjectBase* Node(bool disposable) {
    QJObjectBase* object = NewStruct();
    object->Add("id", static_cast<double>(nextId++), MEMBER_DEFAULT);
    if (disposable) object->Add("@@Dispose@@", JS_SetupFunction(RecordDispose, 0, false), MEMBER_DEFAULT);
    return object;
  }

  // A struct holding count nodes linked at random among themselves.
  QJObjectBase* Subgraph(std::mt19937& random, int count) {
    QJObjectBase* anchor = Node(false);
    std::vector<QJObjectBase*> nodes{anchor};
    for (int i = 0; i < count; ++i) {
      QJObjectBase* node = Node(random() % 40 == 0);
      QJObjectBase* from = nodes[random() % nodes.size()];
      from->Add(("m" + std::to_string(random() % 3)).c_str(), node, MEMBER_DEFAULT);
      nodes.push_back(node);
    }
    return anchor;
  }

  QJObjectBase* Anchor(int index) {
    const RValue* value = g_scriptRoot->FindValue(("a" + std::to_string(index)).c_str());
    return value != nullptr && value->Kind() == VALUE_OBJECT ? value->pObj : nullptr;
  }

  Outcome Record() {
    Outcome outcome;
    for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
      const QJObjectBase* object = g_slotObjects.at(slot);
      const int id = object != nullptr ? IdOf(object) : -1;
      if (id >= 0) outcome.survivors.emplace_back(id, object->m_GCgen);
    }
    std::sort(outcome.survivors.begin(), outcome.survivors.end());
    outcome.disposed = disposed;
    for (const CGCGeneration& gen : g_GCGens) {
      outcome.generations.push_back({double(gen.m_touched), double(gen.m_freed),
                                     double(gen.m_referenceTouched), double(gen.m_referenceFreed),
                                     double(gen.m_referenceEfficiency), double(gen.m_referenceGeneration),
                                     double(gen.m_lastCollection)});
    }
    outcome.frame = g_GCframe;
    outcome.lastCollected = g_LastGenCollected;
    return outcome;
  }

  // One allocation script: anchors replaced and grown, cross links, objects
  // with dispose methods, automatic collections of each generation in turn
  // run to their end, and a full collection every few rounds.
  // Field by field, so a failure names what differs and after which full
  // collection.
  static void ExpectSameOutcomes(const std::vector<Outcome>& whole, const std::vector<Outcome>& sliced) {
    ASSERT_EQ(whole.size(), sliced.size());
    for (size_t i = 0; i < whole.size(); ++i) {
      SCOPED_TRACE("full collection " + std::to_string(i));
      EXPECT_EQ(whole[i].survivors, sliced[i].survivors);
      EXPECT_EQ(whole[i].disposed, sliced[i].disposed);
      EXPECT_EQ(whole[i].generations, sliced[i].generations);
      EXPECT_EQ(whole[i].frame, sliced[i].frame);
      EXPECT_EQ(whole[i].lastCollected, sliced[i].lastCollected);
    }
  }

  std::vector<Outcome> RunScript(bool oneStep) {
    ResetGC();
    disposed.clear();
    nextId = 0;
    steps = 0;
    g_GCFinishInOneStep = oneStep;
    // The script picks every target; the hint would follow timing.
    g_UseGCCollectHint = false;
    if (threadMode != ThreadMode::kOff) {
      StartGCThread();
      g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
    }
    std::mt19937 random(99);
    std::vector<Outcome> outcomes;
    for (int i = 0; i < 8; ++i) {
      g_scriptRoot->Add(("a" + std::to_string(i)).c_str(), Subgraph(random, 400), MEMBER_DEFAULT);
    }
    for (int round = 0; round < 48; ++round) {
      // Small changes against a large graph, so each collection spreads over steps.
      QJObjectBase* grown = Anchor(static_cast<int>(random() % 8));
      grown->Add(("extra" + std::to_string(random() % 3)).c_str(),
                 Subgraph(random, 10 + static_cast<int>(random() % 40)), MEMBER_DEFAULT);
      if (round % 12 == 11) {
        g_scriptRoot->Add(("a" + std::to_string(random() % 8)).c_str(), Subgraph(random, 400),
                          MEMBER_DEFAULT);
      }
      QJObjectBase* from = Anchor(static_cast<int>(random() % 8));
      QJObjectBase* to = Anchor(static_cast<int>(random() % 8));
      if (from != nullptr && to != nullptr) from->Add("cross", to, MEMBER_DEFAULT);
      // Held for three rounds in four: the first sweep's batch stays on the
      // thread, the next waits behind it and the third frees on the main
      // thread; the fourth round's sweep finds the thread coming free.
      if (threadMode == ThreadMode::kHeldAtTimes) g_GCThreadHeld = round % 4 != 3;
      g_GenToCollect = round % 4;
      steps += StepsUntilDone();
      if (round % 8 == 7) {
        DoGenerationalGC(4);
        outcomes.push_back(Record());
        DoGenerationalGC(4);  // frees what the dispose calls left
        outcomes.push_back(Record());
      }
    }
    for (int i = 0; i < 8; ++i) g_scriptRoot->Add(("a" + std::to_string(i)).c_str(), 0.0, MEMBER_DEFAULT);
    DoGenerationalGC(4);
    DoGenerationalGC(4);
    outcomes.push_back(Record());
    if (GC_ThreadInUse()) FinishThreadBatch();
    g_UseMultithreadedGC = g_TargetMultithreadedGC = false;
    return outcomes;
  }

  // Where the sweeps' unreachable objects are freed.
  enum class ThreadMode { kOff, kFree, kHeldAtTimes };
  ThreadMode threadMode = ThreadMode::kOff;
  std::vector<int> disposed;
  int nextId = 0;
  int steps = 0;
};

TEST_F(SlicedCollection, SlicedFinishingKeepsEveryResultOfTheWholeStep) {
  SliceEveryStep();
  // Slots decide the dispose order: a first run grows the slot table, so both
  // measured runs start from the same table.
  RunScript(true);
  const std::vector<Outcome> whole = RunScript(true);
  const int wholeSteps = steps;
  const std::vector<Outcome> sliced = RunScript(false);
  EXPECT_GT(steps, wholeSteps + 24) << "the finishing should have spread over later steps";
  ASSERT_FALSE(whole.back().disposed.empty());
  ExpectSameOutcomes(whole, sliced);
}

// Whether a sweep hands its objects to the collector thread, leaves them
// waiting behind a busy one or frees them on the main thread a share per step
// changes only where the memory is returned.
TEST_F(SlicedCollection, FreeingOnEitherThreadKeepsEveryResultOfTheWholeStep) {
  SliceEveryStep();
  RunScript(true);
  const std::vector<Outcome> whole = RunScript(true);
  const struct {
    const char* name;
    ThreadMode mode;
  } cases[] = {
      {"thread free", ThreadMode::kFree},
      {"thread held three rounds in four", ThreadMode::kHeldAtTimes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    threadMode = c.mode;
    const std::vector<Outcome> sliced = RunScript(false);
    threadMode = ThreadMode::kOff;
    ExpectSameOutcomes(whole, sliced);
  }
}

// A generation-2 collection of many young objects held by the root, stopped
// once its compaction has begun.
class OpenCompaction : public SlicedCollection {
 protected:
  void SetUp() override {
    SlicedCollection::SetUp();
    // Garbage before the survivors, so the compaction moves them.
    for (int i = 0; i < 300; ++i) NewStruct();
    for (int i = 0; i < 600; ++i) {
      QJObjectBase* node = Node(false);
      root->Add(("n" + std::to_string(i)).c_str(), node, MEMBER_DEFAULT);
      last = node;
    }
    SliceEveryStep();
    g_GenToCollect = 2;
    g_UseGCCollectHint = false;
    for (int step = 0; step < 200 && !(g_GCstate == 1 && g_GCphase == GC_PHASE_COMPACT); ++step) {
      DoGenerationalGC(-1);
    }
    ASSERT_EQ(g_GCphase, GC_PHASE_COMPACT) << "the compaction should be open";
    ASSERT_EQ(last->m_GCgen, 0) << "the walk should not have reached the last node yet";
  }
  QJObjectBase* last = nullptr;
};

TEST_F(OpenCompaction, ReferenceStoredIntoAnObjectAboutToBePromotedStaysRooted) {
  QJObjectBase* fresh = NewStruct();
  last->Add("fresh", fresh, MEMBER_DEFAULT);
  const int freshSlot = fresh->m_slot;
  EXPECT_TRUE(freshSlot < g_GCrangestart || freshSlot >= g_GCrangeend);
  StepsUntilDone();
  ASSERT_EQ(last->m_GCgen, 1);
  EXPECT_EQ(fresh->m_GCgen, 0);
  EXPECT_TRUE(g_GCGens[0].IsRoot(fresh));
  DoGenerationalGC(0);
  EXPECT_EQ(g_slotObjects.at(fresh->m_slot), fresh);
}

TEST_F(OpenCompaction, FullRequestFinishesTheOpenCollectionFirst) {
  const int frame = g_GCframe;
  DoGenerationalGC(3);
  EXPECT_EQ(g_GCstate, 0);
  EXPECT_EQ(g_GCframe, frame + 2);
  EXPECT_EQ(g_LastGenCollected, 3);
  EXPECT_TRUE(g_fDidGC);
  // Promoted once by the finished collection of 2, once more by that of 3.
  EXPECT_EQ(last->m_GCgen, 2);
}

TEST_F(OpenCompaction, ObjectsMadeDuringTheWalkAreTakenInAndKeepTheirGeneration) {
  QJObjectBase* fresh = NewStruct();
  root->Add("fresh", fresh, MEMBER_DEFAULT);
  const int madeAt = fresh->m_slot;
  StepsUntilDone();
  EXPECT_EQ(fresh->m_GCgen, 0) << "it was never part of the collection";
  EXPECT_LT(fresh->m_slot, madeAt) << "the walk should have moved it down with the survivors";
  // The generation ranges cover where the objects are now, not where the new
  // ones were made.
  int highest = -1;
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    const QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr && object->m_GCgen <= 2) highest = slot;
  }
  int recorded = -1;
  for (int k = 0; k <= 2; ++k) recorded = std::max(recorded, static_cast<int>(g_GCGens[k].m_highestSlot));
  EXPECT_EQ(recorded, highest);
}

// A fixed graph whose members are replaced every step, with every step
// doing only its minimum, so objects are made while collections are open.
TEST_F(SlicedCollection, CollectedRangeStaysNearTheLiveObjectsUnderChurn) {
  constexpr int kMembers = 300;
  constexpr int kReplacedPerStep = 30;
  std::mt19937 random(5);
  for (int i = 0; i < kMembers; ++i)
    g_scriptRoot->Add(("k" + std::to_string(i)).c_str(), Node(false), MEMBER_DEFAULT);
  StepsUntilDone();
  SliceEveryStep();
  int lowest = g_slotObjects.capacity();
  for (int k = 0; k < GC_NUM_GENERATIONS; ++k)
    lowest = std::min(lowest, static_cast<int>(g_GCGens[k].m_lowestSlot));
  int widestRange = 0;
  int mostLive = 0;
  int collections = 0;
  int capacity = 0;
  // The first steps grow the slot table to what the churn needs (how far
  // depends on what earlier tests left it); a growth hands out the slots at
  // the new top once, which widens the next collection's range once. The
  // creep this test is about shows over the steps after that.
  constexpr int kWarmUpSteps = 300;
  for (int step = 0; step < kWarmUpSteps + 600; ++step) {
    for (int i = 0; i < kReplacedPerStep; ++i) {
      g_scriptRoot->Add(("k" + std::to_string(random() % kMembers)).c_str(), Node(false), MEMBER_DEFAULT);
    }
    const int frame = g_GCframe;
    DoGenerationalGC(-1);
    if (step < kWarmUpSteps) {
      capacity = g_slotObjects.capacity();
      continue;
    }
    ASSERT_EQ(g_slotObjects.capacity(), capacity) << "the slot table grew after the warm-up, at step " << step;
    collections += g_GCframe - frame;
    int highest = -1;
    for (const CGCGeneration& gen : g_GCGens)
      highest = std::max(highest, static_cast<int>(gen.m_highestSlot));
    widestRange = std::max(widestRange, highest + 1 - lowest);
    mostLive = std::max(mostLive, SlotTable_Stats().liveCount);
  }
  ASSERT_GT(collections, 10);
  // Objects made during a collection are kept out of its range; left above it
  // for good, each collection would start higher than the last and the range
  // would grow with the number of steps.
  EXPECT_LT(widestRange, 2 * mostLive);
}

// A program that replaces the same number of array elements every step, as
// a game's battle does: each step of a collection does about the same work,
// whichever phase it is in, and the heap stays near twice the live objects.
TEST_F(SlicedCollection, SteadyChurnSpreadsEachCollectionEvenlyOverItsSteps) {
  constexpr int kLength = 4000;
  constexpr int kReplacedPerStep = 400;
  RValue array;
  array.kind = VALUE_ARRAY;
  array.flags = 0;
  array.pRefArray = ARRAY_RefAlloc(kLength);
  QJObjectBase* holder = array.pRefArray->m_pOwner;
  RValue* elements = array.pRefArray->m_Array;
  auto store = [&](int index) {
    if (elements[index].Kind() == VALUE_OBJECT) GCCollectHint(elements[index].pObj);
    QJObjectBase* node = NewStruct();
    node->Add("v", static_cast<double>(index), MEMBER_DEFAULT);
    RValue_SetObject(&elements[index], node);
    DeterminePotentialRoot(holder, node);
  };
  for (int i = 0; i < kLength; ++i) store(i);
  g_scriptRoot->Add("array", array, MEMBER_DEFAULT);
  FREE_RValue(&array);
  StepsUntilDone();
  SliceEveryStep();
  std::mt19937 random(3);
  std::vector<int64_t> work;
  int mostLive = 0;
  int collections = 0;
  for (int step = 0; step < 600; ++step) {
    for (int i = 0; i < kReplacedPerStep; ++i) store(static_cast<int>(random() % kLength));
    mostLive = std::max(mostLive, SlotTable_Stats().liveCount);
    const bool openBefore = g_GCstate == 1;
    const int frame = g_GCframe;
    DoGenerationalGC(-1);
    collections += g_GCframe - frame;
    // A collection's first step and its last are left out: the first may
    // count only part of the objects made before it, the last does what is left.
    if (step >= 100 && openBefore && g_GCstate == 1) work.push_back(GC_PaceLastStepWork());
  }
  ASSERT_GT(collections, 20);
  std::sort(work.begin(), work.end());
  const int64_t median = work[work.size() / 2];
  EXPECT_GT(work.front(), median / 2) << "a step did far less than the others";
  EXPECT_LT(work.back(), median * 3 / 2) << "a step did far more than the others";
  EXPECT_LT(mostLive, 5 * kLength / 2) << "collections should end before the heap grows";
}

// Whether object still has a slot (compared by address, nothing is read).
bool InSlotTable(const QJObjectBase* object) {
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    if (g_slotObjects.at(slot) == object) return true;
  }
  return false;
}

// An object made while a collection of generation 2 is open keeps generation
// 0. Stored meanwhile into an object of the collected range, it must still be
// found by the next collection of generation 0, whether the holder is
// promoted when the collection ends (generation 0) or stays (generation 1).
TEST_F(SlicedCollection, ObjectStoredIntoACollectedOneWhileTheCollectionIsOpenSurvivesTheNextYoungOne) {
  const struct {
    const char* name;
    int phase;
    int holderGeneration;
  } cases[] = {
      {"marking, holder promoted", GC_PHASE_MARK, 0},   {"marking, holder kept", GC_PHASE_MARK, 1},
      {"sweep, holder promoted", GC_PHASE_SWEEP, 0},    {"sweep, holder kept", GC_PHASE_SWEEP, 1},
      {"compaction, holder kept", GC_PHASE_COMPACT, 1},
  };
  g_UseGCCollectHint = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QJObjectBase* holder = RootedHolder();
    if (c.holderGeneration == 1) DoGenerationalGC(2);
    ASSERT_EQ(holder->m_GCgen, c.holderGeneration);
    ASSERT_NO_FATAL_FAILURE(OpenCollectionInPhase(holder, 2, c.phase));

    QJObjectBase* fresh = Node(false);
    holder->Add("fresh", fresh, MEMBER_DEFAULT);
    StepsUntilDone();
    ASSERT_EQ(holder->m_GCgen, 1);
    ASSERT_EQ(fresh->m_GCgen, 0);
    g_GenToCollect = 0;
    StepsUntilDone();
    const bool kept = InSlotTable(fresh);
    g_scriptRoot->Add("holder", 0.0, MEMBER_DEFAULT);
    // The holder goes unread: when the fault is there, it refers to freed memory.
    EXPECT_TRUE(kept) << "the young collection freed an object an older one holds";
    DoGenerationalGC(4);
  }
}

// The same over a collection of generation 3 or 4, whose merge moves the root
// sets of generations 0 to 2 up while the object made meanwhile keeps its
// place in generation 0's: the next collection of generation 1 must still
// trace the holder, whether the holder is promoted or stays.
TEST_F(SlicedCollection, ObjectStoredWhileAnOlderCollectionIsOpenSurvivesTheNextCollectionOfGenerationOne) {
  const struct {
    const char* name;
    int collected;
    int phase;
    int holderGeneration;
    int holderAfter;
  } cases[] = {
      {"generation 3 marking, holder promoted", 3, GC_PHASE_MARK, 1, 2},
      {"generation 3 marking, holder kept", 3, GC_PHASE_MARK, 2, 2},
      {"generation 3 sweep, holder promoted", 3, GC_PHASE_SWEEP, 1, 2},
      {"generation 3 sweep, holder kept", 3, GC_PHASE_SWEEP, 2, 2},
      {"generation 3 compaction, holder kept", 3, GC_PHASE_COMPACT, 2, 2},
      {"generation 4 marking, holder promoted", 4, GC_PHASE_MARK, 2, 3},
      {"generation 4 sweep, holder kept", 4, GC_PHASE_SWEEP, 3, 3},
  };
  g_UseGCCollectHint = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QJObjectBase* holder = RootedHolder();
    while (holder->m_GCgen < c.holderGeneration) DoGenerationalGC(4);
    ASSERT_EQ(holder->m_GCgen, c.holderGeneration);
    ASSERT_NO_FATAL_FAILURE(OpenCollectionInPhase(holder, c.collected, c.phase));

    QJObjectBase* fresh = Node(false);
    holder->Add("fresh", fresh, MEMBER_DEFAULT);
    StepsUntilDone();
    ASSERT_EQ(holder->m_GCgen, c.holderAfter);
    ASSERT_EQ(fresh->m_GCgen, 0);
    bool kept = true;
    for (int young : {1, 0}) {
      g_GenToCollect = young;
      StepsUntilDone();
      kept = kept && InSlotTable(fresh);
    }
    g_scriptRoot->Add("holder", 0.0, MEMBER_DEFAULT);
    // The holder goes unread: when the fault is there, it refers to freed memory.
    EXPECT_TRUE(kept) << "a young collection freed an object an older one holds";
    DoGenerationalGC(4);
  }
}

// A collection stopped in its sweep with an unreachable object not yet swept.
class OpenSweep : public SlicedCollection {
 protected:
  void SetUp() override {
    SlicedCollection::SetUp();
    for (int i = 0; i < 2000; ++i) NewStruct();  // garbage in front of the stray
    stray = NewStruct();
    weak = WeakRef_Create(stray);
    root->Add("weak", weak, MEMBER_DEFAULT);
    SliceEveryStep();
    g_GenToCollect = 0;
    for (int step = 0; step < 200 && !(g_GCstate == 1 && g_GCphase == GC_PHASE_SWEEP); ++step) {
      DoGenerationalGC(-1);
    }
    ASSERT_EQ(g_GCphase, GC_PHASE_SWEEP) << "the sweep should be open";
    ASSERT_EQ(g_slotObjects.at(stray->m_slot), stray) << "the sweep should not have reached the stray yet";
    straySlot = stray->m_slot;
  }
  QJObjectBase* stray = nullptr;
  CWeakRef* weak = nullptr;
  int straySlot = -1;
};

TEST_F(OpenSweep, WeakReferenceToAnObjectAboutToBeSweptReadsAsGone) {
  EXPECT_EQ(weak->Target(), nullptr);
  RValue read;
  RValue_SetUndefined(&read);
  WeakRef_prop_GetRef(read, reinterpret_cast<CInstance*>(weak), nullptr, 0, nullptr);
  EXPECT_EQ(read.Kind(), VALUE_UNDEFINED);
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(straySlot), nullptr);
  EXPECT_EQ(weak->m_pRef, nullptr);
}

TEST_F(OpenSweep, ObjectsMadeDuringTheSweepLandOutsideTheRangeAndSurvive) {
  const int start = g_GCrangestart, end = g_GCrangeend;
  QJObjectBase* made = NewStruct();
  EXPECT_TRUE(made->m_slot < start || made->m_slot >= end);
  root->Add("made", made, MEMBER_DEFAULT);
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(made->m_slot), made);
  EXPECT_EQ(g_slotObjects.at(straySlot), nullptr);
}

TEST_F(SlicedCollection, LargeArrayIsMarkedAChunkPerQueueEntry) {
  constexpr int kLength = 5000;
  RValue array;
  array.kind = VALUE_ARRAY;
  array.flags = 0;
  array.pRefArray = ARRAY_RefAlloc(kLength);
  auto* holder = static_cast<GCArrayThing*>(array.pRefArray->m_pOwner);
  std::vector<QJObjectBase*> elements;
  for (int i = 0; i < kLength; ++i) {
    elements.push_back(NewStruct());
    RValue_SetObject(&array.pRefArray->m_Array[i], elements.back());
    DeterminePotentialRoot(holder, elements.back());
  }
  g_scriptRoot->Add("array", array, MEMBER_DEFAULT);
  FREE_RValue(&array);
  SliceEveryStep();
  g_GenToCollect = 0;
  g_UseGCCollectHint = false;
  const uint32_t counter = QJObjectBase::ms_currentCounter;
  DoGenerationalGC(-1);
  ASSERT_EQ(QJObjectBase::ms_currentCounter, counter + 1);
  for (int step = 0; step < 50 && holder->m_markCounter != QJObjectBase::ms_currentCounter; ++step) {
    DoGenerationalGC(-1);
  }
  ASSERT_EQ(g_GCphase, GC_PHASE_MARK);
  ASSERT_EQ(holder->m_markCounter, QJObjectBase::ms_currentCounter);
  // The holder is marked but its last elements are not even queued yet.
  const QJObjectBase* lastElement = elements.back();
  EXPECT_EQ(lastElement->m_flags & OBJECT_FLAG_IN_MARK_QUEUE, 0u);
  EXPECT_NE(lastElement->m_markCounter, QJObjectBase::ms_currentCounter);
  EXPECT_LT(g_numGCRefs, kLength);

  // A store into the marked holder while its elements wait keeps the new object.
  QJObjectBase* fresh = NewStruct();
  RValue* cell = &holder->m_pArray->m_Array[kLength - 1];
  RValue_SetObject(cell, fresh);
  DeterminePotentialRoot(holder, fresh);
  const int freshSlot = fresh->m_slot;
  StepsUntilDone();
  EXPECT_EQ(g_slotObjects.at(freshSlot), fresh);
  for (int i = 0; i < kLength - 1; ++i) {
    ASSERT_EQ(g_slotObjects.at(elements[static_cast<size_t>(i)]->m_slot), elements[static_cast<size_t>(i)])
        << i;
  }
}

}  // namespace
