// The fixture of the collector tests: a frozen (or ticking) runner clock that
// any thread may read, the test container as the one root every collection
// traces (see EnsureTestObjectContainer), and the collector's switches back at their start values.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Files/Code/Collector.h"
#include "Files/Code/CollectorInternal.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/SlotTable.h"
#include "Platform/Timing.h"
#include "tests/Files/Code/ObjectTestSupport.h"

// A runner clock for the collector: moves by `tick` on every reading and
// never sleeps; safe to read from the collector thread.
class CollectorClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return m_now.fetch_add(m_tick.load()); }
  void SleepMicroseconds(int64_t) override {}
  void TickPerReading(int64_t microseconds) { m_tick.store(microseconds); }

 private:
  std::atomic<int64_t> m_now{1000000};
  std::atomic<int64_t> m_tick{0};
};

// One clock for every collector test: the collector thread may still read it
// after a test has ended.
inline CollectorClock& TestCollectorClock() {
  static CollectorClock clock;
  return clock;
}

class CollectorTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    clock.TickPerReading(0);
    Timing_SetClock(&clock);
    Timing_Init();
    // Objects other tests left behind are not this test's business.
    SweepUnreachableForTest();
    ResetGC();
    // Collections here finish in the step that sweeps; the thread tests
    // switch the thread on.
    g_UseMultithreadedGC = g_TargetMultithreadedGC = false;
    g_fDoGC = true;
    g_fForceSingleGC = false;
    g_GenToCollectHint = -1;
    g_GC_opt_targetframeexectime = 100;
    root = NewStruct();
    AddGlobalObject(root);
  }
  void TearDown() override {
    if (g_GCstate != 0) DoGenerationalGC(0);  // closes a collection left open
    if (GC_ThreadInUse()) FinishThreadBatch();
    RemoveGlobalObject(root);
    g_UseMultithreadedGC = g_TargetMultithreadedGC = true;
    ResetGC();
    ObjectTest::TearDown();
    Timing_SetClock(nullptr);
    Timing_Init();
  }

  // Whether object still sits in its slot (read before it could be freed).
  static bool Alive(const QJObjectBase* object, int slot) { return g_slotObjects.at(slot) == object; }

  static int SlotOf(QJObjectBase* object) { return object->m_slot; }

  // Runs automatic steps until no collection is open (a step waiting for the
  // collector thread's batch leaves it open; the thread may be slow to run on
  // a loaded machine, so the bound is generous wall-clock time).
  static int StepsUntilDone() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int steps = 0;
    do {
      DoGenerationalGC(-1);
      ++steps;
      if (g_GCstate != 0) std::this_thread::yield();
    } while (g_GCstate != 0 && std::chrono::steady_clock::now() < limit);
    return steps;
  }

  CollectorClock& clock = TestCollectorClock();
  QJObjectBase* root = nullptr;
};
