// The enemies' Step in the started bundle's battle room: 500 IN000 enemies
// made as the spawner makes them, spread 100 to 3000 px around the two
// characters (both in play), 600 steps of every enemy's Step event
// (kzl_Object_obj_inimigo_Step_0: the pause, knock-back and bleeding tests,
// the freeze by period, and the melee behaviour with its nearest-character
// search, walking or hurting) with no drawing, against a plain C++ loop over
// a struct array doing the same arithmetic (nearest of two, distance, the
// walk's speed and direction or the hit). What the game code costs over its
// arithmetic. Aims (ours): under 1 ms a step, within 20x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/common/StartedGameBundle.h"

void kzl_Object_obj_inimigo_Step_0(CInstance* self, CInstance* other);

namespace {

constexpr int kEnemySteps = 600;
constexpr int kEnemyCount = 500;
constexpr double kEnemyObjectIndex = 96;

const bool g_enemyMemoryReady = (MemoryManager::Init(), true);

// The battle room with its two characters in play and the 500 enemies, or
// empty when the room did not start.
const std::vector<CInstance*>& Enemies() {
  static const std::vector<CInstance*> enemies = []() -> std::vector<CInstance*> {
    if (bench_game::StartGameBundle("bench_battle_") != nullptr) return {};
    if (Current_Room != 3) {
      bench_game::CallBuiltin("room_goto", {QJRValue(3.0)});
      MainLoop_Process();
      MainLoop_Process();
    }
    if (Current_Room != 3) return {};
    const QJRValue players = QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id());
    const QJRValue pair(players[0]);
    CInstance* night = CInstance::Find(QJRValue(pair[1]).asInt32());
    if (night == nullptr) return {};
    bench_game::CallBuiltin("instance_activate_object", {QJRValue(pair[1])});
    MainLoop_Process();
    for (int slot : {0, 1}) {
      CInstance* character = CInstance::Find(QJRValue(pair[slot]).asInt32());
      QJMemberSet(AsObject(character), QJMemberName("vida").Id(), QJRValue(1e12));
      QJMemberSet(AsObject(character), QJMemberName("x").Id(), QJRValue(18000.0 + 600 * slot));
      QJMemberSet(AsObject(character), QJMemberName("y").Id(), QJRValue(18000.0));
    }
    std::vector<CInstance*> made;
    for (int i = 0; i < kEnemyCount; ++i) {
      // A spiral out from the characters, 100 to 3000 px.
      const double r = 100 + 2900.0 * i / kEnemyCount, a = i * 2.399963;
      bench_game::CallGlobalFunction("criar_inimigo_unitario",
                     {QJRValue(18300 + r * std::cos(a)), QJRValue(18000 + r * std::sin(a)), QJRValue(0.0)});
    }
    const int count =
        static_cast<int>(bench_game::CallBuiltin("instance_number", {QJRValue(kEnemyObjectIndex)}).asReal());
    for (int i = 0; i < count; ++i) {
      CInstance* found = CInstance::Find(
          bench_game::CallBuiltin("instance_find", {QJRValue(kEnemyObjectIndex), QJRValue(double(i))}).asInt32());
      if (found != nullptr && QJMemberGet(AsObject(found), QJMemberName("object_index").Id()).asReal() == 96)
        made.push_back(found);
    }
    return made;
  }();
  return enemies;
}

void EnemyStepEvent(benchmark::State& state) {
  const std::vector<CInstance*>& enemies = Enemies();
  if (enemies.size() < size_t{kEnemyCount}) {
    state.SkipWithError("the battle room or its enemies did not start");
    return;
  }
  for (auto _ : state) {
    for (int step = 0; step < kEnemySteps; ++step)
      for (CInstance* enemy : enemies) kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  }
  benchmark::DoNotOptimize(QJMemberGet(AsObject(enemies[0]), QJMemberName("speed").Id()).asReal());
  state.counters["ms_per_step"] = benchmark::Counter(
      kEnemySteps * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct PlainEnemy {
  double x, y, speed, direction, vida, afastar, sangrar, congelar[2], velocidade, dps;
};
struct PlainCharacter {
  double x, y, vida;
};

// The same arithmetic over plain memory: the timers' tests, the nearest of
// two characters, and the walk or the hit.
void EnemyBaseline(benchmark::State& state) {
  std::vector<PlainEnemy> enemies(kEnemyCount);
  for (int i = 0; i < kEnemyCount; ++i) {
    const double r = 100 + 2900.0 * i / kEnemyCount, a = i * 2.399963;
    enemies[i] = {18300 + r * std::cos(a), 18000 + r * std::sin(a), 0, 0, 30, 0, 0, {0, 0}, 250, 10};
  }
  PlainCharacter characters[2] = {{18000, 18000, 1e12}, {18600, 18000, 1e12}};
  const double dt = 16667, turn = 0;
  bool paused = false;
  benchmark::DoNotOptimize(paused);
  for (auto _ : state) {
    for (int step = 0; step < kEnemySteps; ++step) {
      for (PlainEnemy& e : enemies) {
        if (paused) {
          e.speed = 0;
          continue;
        }
        if (e.afastar > 0) e.afastar = 0;
        if (e.sangrar > 0) e.sangrar -= dt;
        if (e.congelar[0] > 0) {
          e.congelar[0] -= dt;
          e.speed = 0;
          continue;
        }
        PlainCharacter* nearest = nullptr;
        double best = 0;
        for (PlainCharacter& c : characters) {
          const double d = std::hypot(c.x - e.x, c.y - e.y);
          if (nearest == nullptr || d < best) nearest = &c, best = d;
        }
        if (best > 175) {
          e.speed = (e.velocidade + turn * 40) / 1e6 * dt;
          e.direction = std::atan2(e.y - nearest->y, nearest->x - e.x) * 180 / std::numbers::pi;
        } else {
          e.speed = 0;
          nearest->vida -= e.dps / 1e6 * dt;
        }
      }
      benchmark::DoNotOptimize(enemies.data());
    }
  }
  benchmark::DoNotOptimize(characters[0].vida);
  state.counters["ms_per_step"] = benchmark::Counter(
      kEnemySteps * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(EnemyBaseline)
    ->Name("enemy_step_500x600/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(EnemyStepEvent)
    ->Name("enemy_step_500x600/step_event")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
