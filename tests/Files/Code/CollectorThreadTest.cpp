#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Files/Code/GCArrayThing.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/WeakRef.h"
#include "tests/Files/Code/CollectorTestSupport.h"

namespace {

// Collections hand their unreachable objects to the collector thread.
class CollectorThread : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    StartGCThread();
    g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
  }
  void TearDown() override {
    g_GCThreadHeld = false;
    FinishThreadBatch();
    g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
    CollectorTest::TearDown();
  }
  // An automatic collection of generation 0, run to its end.
  void Collect() {
    g_GenToCollect = 0;
    StepsUntilDone();
  }
};

TEST_F(CollectorThread, StringAndArrayCountsDropOnlyAtTheHandBack) {
  RValue text;
  QJSetString(&text, "shared text");
  RValue array;
  array.kind = VALUE_ARRAY;
  array.flags = 0;
  array.pRefArray = ARRAY_RefAlloc(1);
  QJObjectBase* lost = NewStruct();
  lost->Add("text", text, MEMBER_DEFAULT);
  lost->Add("array", array, MEMBER_DEFAULT);
  ASSERT_EQ(text.pRefString->m_refCount, 2);
  ASSERT_EQ(array.pRefArray->m_refCount, 2u);
  const uint32_t built = g_ObjectGCbuildframe.load();

  Collect();
  EXPECT_EQ(g_ObjectGCbuildframe.load(), built + 1);
  WaitForGCThread();
  // The thread freed the struct but left the counts to the main thread.
  EXPECT_EQ(text.pRefString->m_refCount, 2);
  EXPECT_EQ(array.pRefArray->m_refCount, 2u);
  FinishThreadBatch();
  EXPECT_EQ(text.pRefString->m_refCount, 1);
  EXPECT_EQ(array.pRefArray->m_refCount, 1u);
  FREE_RValue(&text);
  FREE_RValue(&array);
}

// A small array's elements sit in its holder: the thread leaves their counts
// to the main thread, which must release them before the holder (and with
// it the cells) is deleted.
TEST_F(CollectorThread, ElementCountsInAnArraysHolderAreReleasedBeforeTheHolderGoes) {
  QJRValue text("thread text");
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 32; ++i) {
      QJObjectBase* lost = NewStruct();
      QJRValue outer = QJNewArray(GCArrayThing::kInlineElements);
      QJRValue inner = QJNewArray(2);
      QJArraySet(inner, 0, text);
      QJArraySet(outer, 0, text);
      QJArraySet(outer, 1, inner);
      ASSERT_TRUE(ARRAY_StorageInHolder(outer.pRefArray));
      lost->Add("outer", outer, MEMBER_DEFAULT);
    }
    EXPECT_EQ(text.pRefString->m_refCount, 1 + 64);
    Collect();
    FinishThreadBatch();
    EXPECT_EQ(text.pRefString->m_refCount, 1);
  }
}

TEST_F(CollectorThread, MethodSlotIsReusedAtOnceAndTheMethodGoesLater) {
  RValue value;
  QJSetScriptRef(&value);
  QJObjectBase* method = value.pObj;
  const int slot = method->m_slot;
  const uint32_t built = g_ObjectGCbuildframe.load();
  Collect();
  EXPECT_EQ(g_ObjectGCbuildframe.load(), built + 1);
  // Detached on the main thread (the thread may be deleting it by now, so
  // the object itself is not read again).
  EXPECT_EQ(g_slotObjects.at(slot), nullptr);
  QJObjectBase* next = NewStruct();
  EXPECT_EQ(next->m_slot, slot);
}

TEST_F(CollectorThread, SwitchingTheThreadOffWaitsForTheBatchInFlight) {
  NewStruct();
  Collect();
  const uint32_t built = g_ObjectGCbuildframe.load();
  g_TargetMultithreadedGC = false;
  EXPECT_TRUE(g_UseMultithreadedGC);  // the batch in flight finishes on the thread
  QJObjectBase* lost = NewStruct();
  const int live = SlotTable_Stats().liveCount;
  Collect();
  EXPECT_FALSE(g_UseMultithreadedGC);
  EXPECT_TRUE(IsGCThreadDone());
  EXPECT_EQ(g_ObjectGCbuildframe.load(), built);  // this sweep freed at once
  EXPECT_EQ(SlotTable_Stats().liveCount, live - 1);
  (void)lost;
}

// A sweep that ends while the thread still works on the last batch neither
// waits for it nor frees on the main thread: its objects leave their slots at
// once and go to the thread as the next batch, whose hand-back drops their
// string counts.
TEST_F(CollectorThread, SweepWhileTheThreadIsBusyLeavesItsObjectsForTheNextBatch) {
  NewStruct();
  g_GCThreadHeld = true;
  Collect();
  const uint32_t built = g_ObjectGCbuildframe.load();
  ASSERT_FALSE(IsGCThreadDone()) << "the first batch should be held on the thread";

  RValue text;
  QJSetString(&text, "kept by a lost struct");
  QJObjectBase* lost = NewStruct();
  lost->Add("text", text, MEMBER_DEFAULT);
  const int lostSlot = lost->m_slot;
  Collect();
  EXPECT_EQ(g_GCstate, 0);
  EXPECT_EQ(g_ObjectGCbuildframe.load(), built) << "no batch while the thread is busy";
  EXPECT_EQ(GC_WaitingForThread(), 1);
  EXPECT_EQ(g_slotObjects.at(lostSlot), nullptr) << "the slot is free at once";
  EXPECT_EQ(text.pRefString->m_refCount, 2) << "the struct was not freed on the main thread";

  g_GCThreadHeld = false;
  WaitForGCThread();
  DoGenerationalGC(-1);  // the next step hands the waiting objects over
  EXPECT_EQ(g_ObjectGCbuildframe.load(), built + 1);
  EXPECT_EQ(GC_WaitingForThread(), 0);
  FinishThreadBatch();
  EXPECT_EQ(text.pRefString->m_refCount, 1);

  // A sweep starting while one waits behind the busy thread frees on the
  // main thread rather than piling more garbage up.
  g_GCThreadHeld = true;
  NewStruct();
  Collect();
  NewStruct();
  Collect();
  ASSERT_EQ(GC_WaitingForThread(), 1);
  QJObjectBase* third = NewStruct();
  third->Add("text", text, MEMBER_DEFAULT);
  Collect();
  EXPECT_EQ(GC_WaitingForThread(), 1) << "the earlier sweep should still wait, alone";
  EXPECT_EQ(text.pRefString->m_refCount, 1) << "the later sweep should have freed on the main thread";
  FREE_RValue(&text);
}

// A sweep that frees on the main thread because an earlier sweep waits behind
// the busy thread does so a share per step; once the waiting objects are
// handed over, the rest of the sweep goes to the thread instead.
TEST_F(CollectorThread, MainThreadFreeingStopsOnceTheWaitingSweepIsHandedOver) {
  NewStruct();
  g_GCThreadHeld = true;
  Collect();
  NewStruct();
  Collect();
  ASSERT_EQ(GC_WaitingForThread(), 1);
  const int live = SlotTable_Stats().liveCount;
  constexpr int kLost = 3000;
  for (int i = 0; i < kLost; ++i) NewStruct();
  // Every clock reading is past the deadline: each step does its minimum.
  g_GC_opt_targetframeexectime = 0;
  clock.TickPerReading(1);
  g_GenToCollect = 0;
  int steps = 0;
  while (steps < 1000 &&
         !(GC_Finishing() && g_GCphase == GC_PHASE_SWEEP && SlotTable_Stats().liveCount < live + kLost)) {
    DoGenerationalGC(-1);
    ++steps;
  }
  ASSERT_TRUE(GC_Finishing()) << "the sweep should still be open";
  const int freedFirst = live + kLost - SlotTable_Stats().liveCount;
  EXPECT_LT(freedFirst, kLost / 4) << "one step should free only a share on the main thread";
  EXPECT_EQ(GC_WaitingForThread(), 1) << "the earlier sweep should still wait";

  g_GCThreadHeld = false;
  WaitForGCThread();
  DoGenerationalGC(-1);  // hands the waiting sweep over and goes on sweeping
  ASSERT_TRUE(GC_Finishing());
  EXPECT_GT(GC_WaitingForThread(), 0) << "the rest of the sweep should wait for the thread";
  StepsUntilDone();
  FinishThreadBatch();
  EXPECT_EQ(SlotTable_Stats().liveCount, live);
  EXPECT_EQ(GC_WaitingForThread(), 0);
}

// Random structs, arrays, methods and weak references linked and dropped
// over many steps, each step ending with an automatic collection whose
// freeing runs on the thread. Walking the reachable graph after every step
// reads every object that must be alive (ASan reports a freed one).
class Soak : public CollectorThread {
 protected:
  std::mt19937 random{12345};
  int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  static RValue Undefined() {
    RValue value;
    RValue_SetUndefined(&value);
    return value;
  }

  QJObjectBase* MakeNode() {
    switch (Pick(4)) {
      case 0: {
        RValue array;
        array.kind = VALUE_ARRAY;
        array.flags = 0;
        array.pRefArray = ARRAY_RefAlloc(2);
        QJSetString(&array.pRefArray->m_Array[1], "element");
        QJObjectBase* holder = NewStruct();
        holder->Add("array", array, MEMBER_DEFAULT);
        FREE_RValue(&array);
        return holder;
      }
      case 1: {
        RValue method;
        QJSetScriptRef(&method);
        return method.pObj;
      }
      default: {
        QJObjectBase* node = NewStruct();
        node->Add("label", "node text", MEMBER_DEFAULT);
        return node;
      }
    }
  }

  // Links to into from by a member, an array element, a bound self or a
  // weak reference, depending on what from is.
  void Link(QJObjectBase* from, QJObjectBase* to) {
    if (from->m_kind == OBJECT_KIND_SCRIPTREF) {
      auto* method = static_cast<CScriptRef*>(from);
      RValue_SetObject(&method->m_boundThis, to);
      DeterminePotentialRoot(method, to);
      return;
    }
    RValue* array = from->FindValue("array");
    if (array != nullptr && array->Kind() == VALUE_ARRAY && Pick(2) == 0) {
      RValue* element = &array->pRefArray->m_Array[0];
      FREE_RValue(element);
      RValue_SetObject(element, to);
      DeterminePotentialRoot(array->pRefArray->m_pOwner, to);
      return;
    }
    if (Pick(5) == 0) {
      from->Add(("w" + std::to_string(Pick(2))).c_str(), WeakRef_Create(to), MEMBER_DEFAULT);
      return;
    }
    from->Add(("m" + std::to_string(Pick(3))).c_str(), to, MEMBER_DEFAULT);
  }

  // Every object reachable from root, checked to be alive.
  void Reachable(std::vector<QJObjectBase*>* out) {
    std::vector<QJObjectBase*> work{root};
    std::vector<char> seen(static_cast<size_t>(g_slotObjects.capacity()), 0);
    auto visit = [&](QJObjectBase* object) {
      if (object == nullptr) return;
      ASSERT_GE(object->m_slot, 0);
      ASSERT_EQ(g_slotObjects.at(object->m_slot), object);
      if (seen[static_cast<size_t>(object->m_slot)]) return;
      seen[static_cast<size_t>(object->m_slot)] = 1;
      work.push_back(object);
    };
    auto visitValue = [&](const RValue* value) {
      if (value->Kind() == VALUE_OBJECT) visit(value->pObj);
      if (value->Kind() == VALUE_ARRAY && value->pRefArray != nullptr) {
        visit(value->pRefArray->m_pOwner);
        for (int i = 0; i < value->pRefArray->m_length; ++i) {
          if (value->pRefArray->m_Array[i].Kind() == VALUE_OBJECT) visit(value->pRefArray->m_Array[i].pObj);
        }
      }
    };
    while (!work.empty()) {
      QJObjectBase* object = work.back();
      work.pop_back();
      out->push_back(object);
      if (object->m_kind == OBJECT_KIND_SCRIPTREF) visitValue(&static_cast<CScriptRef*>(object)->m_boundThis);
      if (object->m_kind == OBJECT_KIND_WEAKREF) {
        QJObjectBase* target = static_cast<CWeakRef*>(object)->m_pRef;
        // Not followed, but a weak reference never names a freed object.
        if (target != nullptr) {
          ASSERT_EQ(g_slotObjects.at(target->m_slot), target);
        }
      }
      if (object->m_qjvarsMap == nullptr) continue;
      for (const char* name : {"m0", "m1", "m2", "w0", "w1", "array"}) {
        const RValue* value = object->FindValue(name);
        if (value != nullptr) visitValue(value);
      }
    }
  }
};

TEST_F(Soak, RandomGraphsStayIntactAndGarbageIsFreed) {
  const int baseline = SlotTable_Stats().liveCount;  // the root included
  std::vector<QJObjectBase*> reachable;
  int largestGarbage = 0;
  for (int step = 0; step < 3000; ++step) {
    reachable.clear();
    Reachable(&reachable);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) {
      QJObjectBase* from = reachable[static_cast<size_t>(Pick(static_cast<int>(reachable.size())))];
      if (from->m_kind == OBJECT_KIND_WEAKREF) continue;
      QJObjectBase* to = Pick(3) == 0
                             ? reachable[static_cast<size_t>(Pick(static_cast<int>(reachable.size())))]
                             : MakeNode();
      Link(from, to);
    }
    if (Pick(3) == 0) {
      // Drop a link: the subgraph behind it may become garbage.
      QJObjectBase* from = reachable[static_cast<size_t>(Pick(static_cast<int>(reachable.size())))];
      if (from->m_kind != OBJECT_KIND_WEAKREF && from->m_kind != OBJECT_KIND_SCRIPTREF) {
        from->Add(("m" + std::to_string(Pick(3))).c_str(), Undefined(), MEMBER_DEFAULT);
      }
    }
    if (step % 50 == 0) root->Add(("m" + std::to_string(Pick(3))).c_str(), Undefined(), MEMBER_DEFAULT);
    DoGenerationalGC(-1);
    // Garbage: live objects the root does not reach (weak references to
    // reachable objects count here too, as do objects a collection still
    // open has not swept).
    largestGarbage =
        std::max(largestGarbage, SlotTable_Stats().liveCount - baseline - static_cast<int>(reachable.size()));
  }
  // Young collections leave garbage behind stale root-set entries until a
  // hint moves the target up; the bound catches a collector that stops
  // freeing, not that policy.
  EXPECT_LT(largestGarbage, 8000);
  RemoveGlobalObject(root);
  for (const char* name : {"m0", "m1", "m2", "w0", "w1", "array"})
    root->Add(name, Undefined(), MEMBER_DEFAULT);
  const int rootSlot = root->m_slot;
  DoFullGC();
  // Everything the test made is gone, the root and its weak references too:
  // what is left was reached by the last collection (the engine's objects).
  EXPECT_NE(g_slotObjects.at(rootSlot), root);
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    const QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr) {
      EXPECT_EQ(object->m_markCounter, QJObjectBase::ms_currentCounter) << slot;
    }
  }
  root = NewStruct();  // the fixture removes its own
  AddGlobalObject(root);
}

// The same churn with every step's slice used up at once: sweeps and
// compactions go on over many steps, each sweep slice handing its batch to the
// thread or, while the thread is busy, freeing on the main thread.
TEST_F(Soak, SlicedSweepsHandBatchesOverUnderChurn) {
  g_GC_opt_targetframeexectime = 0;
  clock.TickPerReading(1);
  std::vector<QJObjectBase*> reachable;
  int finishingSteps = 0;
  const uint32_t built = g_ObjectGCbuildframe.load();
  for (int step = 0; step < 1500; ++step) {
    reachable.clear();
    Reachable(&reachable);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 6; ++i) {
      QJObjectBase* from = reachable[static_cast<size_t>(Pick(static_cast<int>(reachable.size())))];
      if (from->m_kind == OBJECT_KIND_WEAKREF) continue;
      Link(from, MakeNode());
    }
    if (step % 20 == 0) root->Add(("m" + std::to_string(Pick(3))).c_str(), Undefined(), MEMBER_DEFAULT);
    DoGenerationalGC(-1);
    finishingSteps += g_GCstate == 1 && g_GCphase != GC_PHASE_MARK;
  }
  EXPECT_GT(finishingSteps, 100);
  EXPECT_GT(g_ObjectGCbuildframe.load(), built + 10);
  reachable.clear();
  Reachable(&reachable);
}

}  // namespace
