// The step over a room of 10k instances of 50 objects whose begin-step, step
// and end-step events run a trivial compiled function, against a plain loop
// of the same indirect calls over a vector (the floor: ns per instance per
// pass); and the step's list bookkeeping with 5% of the instances destroyed
// and 2% deactivated and activated again, against erase-and-compact of
// plain vectors.
//
// do_a_step_update, medians of three runs on one core (`taskset -c 6`),
// nothing else running, 2026-12-18: 806 us, 12.20x, while each instance
// looked its object's event up again; 436 us, 6.55x, once the step walk
// looks it up once for a run of an object's instances (EventRuns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/Step.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kObjects = 50;
constexpr int kInstances = 10000;
constexpr int kPasses = 3;             // begin step, step, end step
constexpr int kDestroyedEvery = 20;    // 5%
constexpr int kDeactivatedEvery = 50;  // 2%

int64_t g_calls = 0;
void NoOp(CInstance*, CInstance*) { ++g_calls; }

QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_bench_Step_0", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(NoOp)), nullptr},
};

std::vector<CInstance*>& BenchRoom() {
  static std::vector<CInstance*>* made = nullptr;
  if (made != nullptr) return *made;
  made = new std::vector<CInstance*>;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, 1);
  Object_Init();
  for (int i = 0; i < kObjects; ++i) {
    CObjectKZ* object = Object_Data(Object_Add());
    for (int kind = 0; kind < kPasses; ++kind) {
      auto* event = new CEvent();
      event->m_pCode = new CCode(0, false);
      event->m_OwnerObject = object->m_Index;
      object->InsertOwnEvent(EventKey(EVENT_STEP, kind), event);
    }
  }
  Create_Object_Lists();
  Run_Room = new CRoom();
  for (int i = 0; i < kInstances; ++i) {
    CInstance* instance = Run_Room->AddInstance(0, 0, i % kObjects);
    instance->i_flags |= INSTANCE_CREATED;
    made->push_back(instance);
  }
  return *made;
}

void UpdateBaseline(benchmark::State& state) {
  std::vector<CInstance*>& instances = BenchRoom();
  std::vector<PFUNC_QJC_EVENT> calls(instances.size(), NoOp);
  benchmark::DoNotOptimize(calls.data());
  for (auto _ : state) {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (size_t i = 0; i < instances.size(); ++i) calls[i](instances[i], instances[i]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kInstances * kPasses);
}

void UpdateStep(benchmark::State& state) {
  BenchRoom();
  for (auto _ : state) {
    DoAStep_Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kInstances * kPasses);
}

// Two vectors stand for the active and deactivated lists; flags say who
// leaves and who sleeps.
void BookkeepingBaseline(benchmark::State& state) {
  std::vector<CInstance*> active = BenchRoom();
  std::vector<CInstance*> asleep;
  std::vector<CInstance*> gone;
  for (auto _ : state) {
    for (size_t i = 0; i < active.size(); ++i) {
      if (i % kDestroyedEvery == 0) active[i]->i_flags |= INSTANCE_MARKED;
      if (i % kDeactivatedEvery == 1) active[i]->i_flags |= INSTANCE_DEACTIVATED;
    }
    gone.clear();
    auto leaving = std::stable_partition(active.begin(), active.end(), [](CInstance* i) {
      return !i->Is(INSTANCE_MARKED | INSTANCE_DEACTIVATED);
    });
    for (auto it = leaving; it != active.end(); ++it)
      ((*it)->Is(INSTANCE_MARKED) ? gone : asleep).push_back(*it);
    active.erase(leaving, active.end());
    for (CInstance* instance : asleep) instance->i_flags &= ~INSTANCE_DEACTIVATED;
    active.insert(active.end(), asleep.begin(), asleep.end());
    asleep.clear();
    for (CInstance* instance : gone) instance->i_flags &= ~INSTANCE_MARKED;
    active.insert(active.end(), gone.begin(), gone.end());
    benchmark::DoNotOptimize(active.data());
  }
}

// The room's own lists: marked instances leave through RemoveMarked (the
// collector keeps them alive, as it would until its next pass) and come
// back as new arrivals; sleepers move out and back through UpdateActive.
void BookkeepingRoom(benchmark::State& state) {
  BenchRoom();
  g_fGarbageCollection = true;
  std::vector<CInstance*> gone, sleeping;
  for (auto _ : state) {
    gone.clear();
    sleeping.clear();
    int i = 0;
    for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;
         instance = instance->m_pRoomNext, ++i) {
      if (i % kDestroyedEvery == 0) {
        instance->i_flags |= INSTANCE_MARKED;
        ++CInstance::ms_markedCount;
        gone.push_back(instance);
      } else if (i % kDeactivatedEvery == 1) {
        instance->Deactivate();
        sleeping.push_back(instance);
      }
    }
    Run_Room->RemoveMarked(false);
    UpdateActiveLists();
    for (CInstance* instance : sleeping) instance->Activate();
    UpdateActiveLists();
    for (CInstance* instance : gone) {
      instance->i_flags &= ~INSTANCE_MARKED;
      Run_Room->AddInstance(instance);
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(UpdateBaseline)->Name("step_update/baseline");
BENCHMARK(UpdateStep)->Name("step_update/do_a_step_update");
BENCHMARK(BookkeepingBaseline)->Name("step_bookkeeping/baseline");
BENCHMARK(BookkeepingRoom)->Name("step_bookkeeping/room_lists");
