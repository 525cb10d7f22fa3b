// Dispatching a step event to every instance of a room (10 objects, each
// with a trivial compiled step), against a plain loop of indirect calls to
// the same function: the floor any dispatch must pay.
#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kObjects = 10;

int64_t g_steps = 0;
void Step(CInstance*, CInstance*) { ++g_steps; }

QJCompiledFunction g_functions[] = {
    {"kzl_Object_obj_bench_Step_0", reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(Step)), nullptr},
};

struct Room {
  CRoom room;
  std::vector<CInstance*> instances;
};

// Ten objects with the step event and `count` instances spread over them,
// linked as the room's active list.
Room& BenchRoom(int count) {
  static Room* made = nullptr;
  if (made != nullptr) return *made;
  made = new Room;
  g_fQJC = true;
  QJC_StubSetFunctionTable(g_functions, 1);
  Object_Init();
  for (int i = 0; i < kObjects; ++i) {
    CObjectKZ* object = Object_Data(Object_Add());
    auto* event = new CEvent();
    event->m_pCode = new CCode(0, false);
    event->m_OwnerObject = object->m_Index;
    object->InsertOwnEvent(EventKey(3, 0), event);
  }
  Create_Object_Lists();
  for (int i = 0; i < count; ++i) {
    CInstance* instance = CInstance::Alloc(0, 0, 100000 + i, i % kObjects, true);
    instance->i_flags |= INSTANCE_CREATED;
    made->room.m_Active.Append(instance);
    made->instances.push_back(instance);
  }
  Run_Room = &made->room;
  return *made;
}

void StepBaseline(benchmark::State& state) {
  Room& room = BenchRoom(int(state.range(0)));
  std::vector<PFUNC_QJC_EVENT> calls(room.instances.size(), Step);
  benchmark::DoNotOptimize(calls.data());
  for (auto _ : state) {
    for (size_t i = 0; i < room.instances.size(); ++i) calls[i](room.instances[i], room.instances[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void StepPerformEventAll(benchmark::State& state) {
  BenchRoom(int(state.range(0)));
  for (auto _ : state) {
    Perform_Event_All(3, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The way the frame's step phase walks: the objects of the step list, then
// each object's instances.
void StepObjectLists(benchmark::State& state) {
  BenchRoom(int(state.range(0)));
  for (auto _ : state) {
    const SObjectList& list = obj_has_event[3][0];
    for (int i = 0; i < obj_numb_event[3][0]; ++i) {
      for (InstanceListNode* node = Object_Data(list.objects[i])->m_Instances.head(); node != nullptr;
           node = node->next)
        Perform_Event(node->item, node->item, 3, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

BENCHMARK(StepBaseline)->Name("step/baseline")->Arg(10000);
BENCHMARK(StepPerformEventAll)->Name("step/perform_event_all")->Arg(10000);
BENCHMARK(StepObjectLists)->Name("step/object_lists")->Arg(10000);
