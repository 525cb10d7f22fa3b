// The knives' target search in the started bundle's battle room: 300 IN000
// enemies spread 300 to 1500 px around the day character, and one round of
// three knife weapons of five knives each (what 0.5 s of reload fires): 15
// searches from the character's drawn position, rings of 10 px from 30 up to
// half the view's diagonal, each ring a precise collision_circle against the
// enemies' masks. Against the same rings asked of a
// boost::geometry::index::rtree of the enemies' centres (a box query, then
// the distance), and its nearest query. The counter gives the circle queries
// a search makes. Aim (ours): the game's search within 3x of the rtree rings.
// Met: 2.22, 2.29, 2.31x (median 2.29x; game_search 56-61 us CPU against the
// rings' 25-27 us) in three runs pinned to one core (taskset -c 6, bench
// lock). Before the ellipse query read the collision trees, 23.7, 25.2,
// 26.3x (600-627 us): collision_circle walked every candidate and tested
// each ellipse. Now the trees give the candidates whose boxes can meet the
// circle, and the target's list is walked only to keep its hit order (the
// first hit is the answer).
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/battle/Weapons.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using SearchPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using SearchBox = bg::model::box<SearchPoint>;

constexpr int kSearchEnemies = 300;
constexpr int kSearchesPerRound = 15;
constexpr double kSearchStep = 10;

const bool g_searchMemoryReady = (MemoryManager::Init(), true);

QJRValue SearchBenchCall(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  CInstance* global = AsInstance(g_pGlobal);
  QJKZL_CallMethod(global, global, result, int(pointers.size()), &method, pointers.data());
  return result;
}

QJRValue SearchBenchBuiltin(const char* name, std::initializer_list<QJRValue> arguments) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  CInstance* global = AsInstance(g_pGlobal);
  QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), builtin.Index(), pointers.data());
  return result;
}

QJRValue SearchMethod(CInstance* instance, const char* name) {
  QJRValue callee = QJMemberGet(AsObject(instance), QJMemberName(name).Id()), result;
  QJKZL_CallMethod(instance, instance, result, 0, &callee, nullptr);
  return result;
}

struct SearchWorld {
  CInstance* character = nullptr;
  double x = 0, y = 0, limit = 0;
  std::vector<SearchPoint> centres;
};

// The battle room, the day character at (18000, 18000), no weapons or
// spawner, and the 300 enemies; an empty world when the room did not start.
const SearchWorld& World() {
  static const SearchWorld world = []() -> SearchWorld {
    SearchWorld w;
    if (bench_game::StartGameBundle("bench_search_") != nullptr) return w;
    if (Current_Room != 3) {
      SearchBenchBuiltin("room_goto", {QJRValue(3.0)});
      MainLoop_Process();
      MainLoop_Process();
    }
    if (Current_Room != 3) return w;
    SearchBenchBuiltin("instance_destroy", {QJRValue(139.0)});
    SearchBenchBuiltin("instance_destroy", {QJRValue(96.0)});
    SearchBenchBuiltin("instance_destroy", {QJRValue(23.0)});
    MainLoop_Process();
    const QJRValue players = QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id());
    const QJRValue pair(players[0]);
    w.character = CInstance::Find(QJRValue(pair[0]).asInt32());
    if (w.character == nullptr) return w;
    QJMemberSet(AsObject(w.character), QJMemberName("x").Id(), QJRValue(18000.0));
    QJMemberSet(AsObject(w.character), QJMemberName("y").Id(), QJRValue(18000.0));
    w.x = SearchMethod(w.character, "x_visual").asReal();
    w.y = SearchMethod(w.character, "y_visual").asReal();
    const double meioX = QJMemberGet(g_pGlobal, QJMemberName("xMEIO").Id()).asReal();
    const double meioY = QJMemberGet(g_pGlobal, QJMemberName("yMEIO").Id()).asReal();
    w.limit = std::sqrt(meioX * meioX + meioY * meioY);
    for (int i = 0; i < kSearchEnemies; ++i) {
      const double r = 300 + 1200.0 * i / kSearchEnemies, a = i * 2.399963;
      SearchBenchCall("criar_inimigo_unitario",
                      {QJRValue(w.x + r * std::cos(a)), QJRValue(w.y + r * std::sin(a)), QJRValue(0.0)});
    }
    const int count = static_cast<int>(SearchBenchBuiltin("instance_number", {QJRValue(96.0)}).asReal());
    for (int i = 0; i < count; ++i) {
      CInstance* enemy = CInstance::Find(
          SearchBenchBuiltin("instance_find", {QJRValue(96.0), QJRValue(double(i))}).asInt32());
      if (enemy == nullptr) continue;
      w.centres.emplace_back(SearchMethod(enemy, "x_visual").asReal(),
                             SearchMethod(enemy, "y_visual").asReal());
    }
    return w;
  }();
  return world;
}

void SearchGame(benchmark::State& state) {
  const SearchWorld& w = World();
  if (w.centres.size() < size_t{kSearchEnemies}) {
    state.SkipWithError("the battle room or its enemies did not start");
    return;
  }
  int rings = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSearchesPerRound; ++i)
      benchmark::DoNotOptimize(
          game_code::ArmaProcurarAlvo(w.character, w.character, w.x, w.y, kSearchStep, &rings));
  }
  state.counters["circle_queries_per_search"] =
      double(rings) / double(state.iterations() * kSearchesPerRound);
}

// The same rings over an rtree of the centres: the first ring whose box
// holds a centre within its radius.
void SearchRtreeRings(benchmark::State& state) {
  const SearchWorld& w = World();
  if (w.centres.size() < size_t{kSearchEnemies}) {
    state.SkipWithError("the battle room or its enemies did not start");
    return;
  }
  const bgi::rtree<SearchPoint, bgi::quadratic<16>> tree(w.centres.begin(), w.centres.end());
  std::vector<SearchPoint> hits;
  for (auto _ : state) {
    for (int i = 0; i < kSearchesPerRound; ++i) {
      const SearchPoint* found = nullptr;
      for (double r = 30; r <= w.limit && found == nullptr; r += kSearchStep) {
        hits.clear();
        const SearchBox box(SearchPoint(w.x - r, w.y - r), SearchPoint(w.x + r, w.y + r));
        tree.query(bgi::intersects(box), std::back_inserter(hits));
        for (const SearchPoint& p : hits)
          if (bg::distance(p, SearchPoint(w.x, w.y)) <= r) {
            found = &p;
            break;
          }
      }
      benchmark::DoNotOptimize(found);
    }
  }
}

// The rtree's own nearest query, for scale.
void SearchRtreeNearest(benchmark::State& state) {
  const SearchWorld& w = World();
  if (w.centres.size() < size_t{kSearchEnemies}) {
    state.SkipWithError("the battle room or its enemies did not start");
    return;
  }
  const bgi::rtree<SearchPoint, bgi::quadratic<16>> tree(w.centres.begin(), w.centres.end());
  std::vector<SearchPoint> hits;
  for (auto _ : state) {
    for (int i = 0; i < kSearchesPerRound; ++i) {
      hits.clear();
      tree.query(bgi::nearest(SearchPoint(w.x, w.y), 1), std::back_inserter(hits));
      benchmark::DoNotOptimize(hits.data());
    }
  }
}

}  // namespace

BENCHMARK(SearchRtreeRings)
    ->Name("knife_search_300x15/rtree_rings")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(SearchRtreeNearest)
    ->Name("knife_search_300x15/rtree_nearest")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(SearchGame)
    ->Name("knife_search_300x15/game_search")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
