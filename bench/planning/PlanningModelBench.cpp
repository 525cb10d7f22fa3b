// The focus of the planning screen as widgets read it, dozens of times a
// frame: obj_planejamento_controller.botao_selecionado, through the
// controller's object (its first instance), in the started bundle's
// planning room; 10^6 reads. Against the same member read on the instance
// held directly (baseline), and the runtime's own object read as compiled
// code makes it, with the object's index held (compiled). Aim (ours):
// within 2x, which a scan of the instances for the object's first one
// would not keep.
//
// Met when pinned to one core (taskset -c 6, bench lock): compiled 1.58,
// 1.60, 1.51x (median 1.58x), through_object 1.91, 1.93, 1.76x (median
// 1.91x). On a loaded machine without the pin it read 2.5 to 2.9x.
#include <benchmark/benchmark.h>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/planning/PlanningRoom.h"
#include "game/code/slots/Slots.h"

namespace {

constexpr int kPlanningReads = 1000000;

const bool g_planningMemoryReady = (MemoryManager::Init(), true);

QJMemberName s_planningFocus("botao_selecionado");

// The planning room's controller, or null when the room did not start.
CInstance* Controller() {
  static CInstance* controller = []() -> CInstance* {
    if (!bench_game::EnterPlanningRoom("bench_planning_")) return nullptr;
    const QJRValue object = bench_game::CallBuiltin("asset_get_index", {"obj_planejamento_controller"});
    return CInstance::Find(bench_game::CallBuiltin("instance_find", {object, QJRValue(0.0)}).asInt32());
  }();
  return controller;
}

void FocusReadThroughObject(benchmark::State& state) {
  CInstance* controller = Controller();
  if (controller == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPlanningReads; ++i)
      sum += game_code::PlanGet(controller, controller, game_code::PlanObject::kController, s_planningFocus)
                 .asReal();
  }
  benchmark::DoNotOptimize(sum);
}

void FocusReadCompiled(benchmark::State& state) {
  CInstance* controller = Controller();
  if (controller == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  const QJRValue target(
      game_code::PlanObjectIndex(controller, controller, game_code::PlanObject::kController));
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPlanningReads; ++i) {
      QJRValue value;
      QJKZL_Variable_GetValue(target, s_planningFocus.Id(), ARRAY_INDEX_NO_INDEX, &value);
      sum += value.asReal();
    }
  }
  benchmark::DoNotOptimize(sum);
}

void FocusReadOnInstance(benchmark::State& state) {
  CInstance* controller = Controller();
  if (controller == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  QJObjectBase* object = AsObject(controller);
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPlanningReads; ++i) {
      benchmark::DoNotOptimize(object);
      sum += QJMemberGet(object, s_planningFocus.Id()).asReal();
    }
  }
  benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(FocusReadOnInstance)
    ->Name("focus_read_1e6/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(FocusReadCompiled)
    ->Name("focus_read_1e6/compiled")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(FocusReadThroughObject)
    ->Name("focus_read_1e6/through_object")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
