// The clock effect's update in the started bundle: three clock effects of
// the day, each raising the day freeze timer of every enemy of the battle
// room to its time left (which grows by 1 a round, so every timer is written
// every round), through the update function the effects table gives,
// against the same freeze loop over a std::vector of as many plain structs.
// The room holds at least 500 enemies of row IN000 (the enemies' benchmark
// makes 500; this one makes what is missing) and the scenery's
// compartments, which are enemies too. Aim (ours): within 50x.
#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/common/StartedGameBundle.h"

namespace {

constexpr int kClockEnemies = 500;
constexpr int kClockEffects = 3;

// The battle room with the tests' enemies only and the three effects, or
// an empty list when the game did not start.
std::vector<CInstance*>& ClockEffects() {
  static std::vector<CInstance*> effects = []() {
    std::vector<CInstance*> made;
    if (bench_game::StartGameBundle("bench_battle_") != nullptr) return made;
    if (Current_Room != 3) {
      bench_game::CallBuiltin("room_goto", {3.0});
      MainLoop_Process();
      MainLoop_Process();
    }
    if (Current_Room != 3) return made;
    for (int i = bench_game::CallBuiltin("instance_number", {96.0}).asInt32(); i < kClockEnemies; ++i)
      bench_game::CallGlobalFunction("criar_inimigo_unitario", {17000.0 + (i % 25) * 80, 17000.0 + (i / 25) * 80, "IN000"});
    for (int i = 0; i < kClockEffects; ++i)
      made.push_back(CInstance::Find(bench_game::CallGlobalFunction("efeito_temp_ativar", {"ET003", "Dia", 0.0}).asInt32()));
    return made;
  }();
  return effects;
}

void ClockUpdate(benchmark::State& state) {
  std::vector<CInstance*>& effects = ClockEffects();
  if (effects.size() != kClockEffects || bench_game::CallBuiltin("instance_number", {96.0}).asInt32() < kClockEnemies) {
    state.SkipWithError("the battle room did not start");
    return;
  }
  QJRValue update = bench_game::CallGlobalFunction("efeito_temp_get_funcao", {"UPDATE_RELOGIO"});
  QJMemberName timer("timer"), id("id");
  for (auto _ : state) {
    for (CInstance* effect : effects) {
      QJObjectBase* object = AsObject(effect);
      QJMemberSet(object, timer.Id(), QJMemberGet(object, timer.Id()) + QJRValue(1.0));
      QJRValue self = QJMemberGet(object, id.Id());
      RValue* arguments[] = {&self};
      QJRValue ignored;
      QJKZL_CallMethod(effect, effect, ignored, 1, &update, arguments);
    }
  }
  benchmark::DoNotOptimize(QJMemberGet(AsObject(effects[0]), timer.Id()).asReal());
}

struct ClockPlainEnemy {
  double congelar[2];
};
struct ClockPlainEffect {
  double timer;
  int half;
};

void ClockBaseline(benchmark::State& state) {
  if (ClockEffects().size() != kClockEffects) {
    state.SkipWithError("the battle room did not start");
    return;
  }
  const int visited = bench_game::CallBuiltin("instance_number", {96.0}).asInt32();
  state.counters["enemies"] = visited;
  std::vector<ClockPlainEnemy> enemies(visited, ClockPlainEnemy{{0, 0}});
  std::vector<ClockPlainEffect> effects(kClockEffects, ClockPlainEffect{1e7, 0});
  for (auto _ : state) {
    for (ClockPlainEffect& effect : effects) {
      effect.timer += 1;
      benchmark::DoNotOptimize(effect.timer);
      for (ClockPlainEnemy& enemy : enemies)
        if (enemy.congelar[effect.half] < effect.timer) enemy.congelar[effect.half] = effect.timer;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(enemies.data());
}

}  // namespace

BENCHMARK(ClockBaseline)->Name("clock_update_3_effects/baseline")->MinWarmUpTime(0.5);
BENCHMARK(ClockUpdate)->Name("clock_update_3_effects/effect_functions")->MinWarmUpTime(0.5);
