// Depth sorting and the battle ground's generation in the bundle make_game
// builds from game/data, started headless in this process.
//
// depth_draw_2000: obj_depth_controller's Draw over 2000 listed instances of
// obj_pai_depth (no sprite: their Draw, draw_self, draws nothing), against a
// C++ loop that reads the same positions, std::stable_sorts the same (key,
// id) pairs and performs the same Draw events through the runner's dispatch
// (the function event_perform itself calls). Aim: at most 2x. Not met.
// Pinned to one core (taskset -c 6, bench lock), three runs each: 2.95,
// 3.33, 2.67x (median 2.95x; the controller's frame 220-240 us) before
// ds_grid_set had its quick write, 2.87, 2.93, 2.96x (median 2.93x; 189-192
// us) after. Then the Draw sorts 16-byte rows (key, place in the list; the
// ids kept apart) instead of rows carrying a counted value, and reads each
// listed instance's x and y from its own fields rather than through the
// variable layer. Run alternately with main's program: main 3.05, 2.85,
// 2.90x (median 2.90x; the frame 192-230 us), this 2.38, 2.42, 2.40x
// (median 2.40x; 155-180 us), baselines 65-80 us.
// What is left (perf, dwarf call graphs, release; shares of the Draw): the
// Draw events' dispatch 27 % (Event_Find, GetEventRecursive, Perform_Event;
// the baseline does the same), the 4000 ds_grid_set calls and the resize 22 %
// (the built-in call, the grid's slot, the cell store), the sort 15-20 %
// (the baseline sorts as many pairs), the two id finds per entry (LiveInstance
// for the key, CInstance::Find to draw) 15 %, and WithEligible 9 %, which is
// the first touch of each instance in drawing order (the baseline pays it in
// the dispatch). Reaching 2x would take the grid filled without a built-in
// call per cell and each entry's instance found once, held across the other
// entries' Draw events (safe only if no Draw event can free an instance
// before the loop reaches it), or a find that is one load (a flat table of
// the dense ids in front of the chained id map).
//
// generation_8_cells: the first update of the eight cells around the camera
// in the battle room (rolls, props created with their Create events, ground
// patches with their copies), against the same instance_create_layer and
// layer_sprite_create calls made from C++ with the positions a first run
// found. Aim: at most 1.5x. Each pass's props and patches are removed
// outside the timing. Met: 1.22, 0.76, 2.50x (median 1.22x) in three runs
// of an earlier measurement, not repeated with the figures above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Misc/EventBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"

void kzl_Object_obj_depth_controller_Draw_0(CInstance* self, CInstance* other);

namespace {

constexpr int kListed = 2000;
constexpr int kBattleRoom = 3;
constexpr int kDrawEvent = 8;

const bool g_memoryReady = (MemoryManager::Init(), true);

CInstance* Global() { return AsInstance(g_pGlobal); }

QJRValue Builtin(const char* name, std::initializer_list<QJRValue> arguments) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  QJKZL_CallLegacyFunction(Global(), Global(), result, int(pointers.size()), builtin.Index(),
                           pointers.data());
  return result;
}

void SetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

// 2000 depth-sorted instances in the start room, all in view, and a controller.
CInstance* DepthScene() {
  static CInstance* controller = [] {
    SetGlobal("borda_seguranca_camera_left", -1e9);
    SetGlobal("borda_seguranca_camera_top", -1e9);
    SetGlobal("borda_seguranca_camera_right", 1e9);
    SetGlobal("borda_seguranca_camera_bottom", 1e9);
    const int parent = Object_Find("obj_pai_depth");
    for (int i = 0; i < kListed; ++i)
      Builtin("instance_create_depth", {(i * 7919) % 2560, (i * 104729) % 1440, 0.0, parent});
    const QJRValue id =
        Builtin("instance_create_depth", {0.0, 0.0, 0.0, Object_Find("obj_depth_controller")});
    return CInstance::Find(int(id.asReal()));
  }();
  return controller;
}

void DepthBaseline(benchmark::State& state) {
  if (const char* failure = bench_game::StartGameBundle("bench_world_")) return state.SkipWithError(failure);
  DepthScene();
  const QJRValue list = QJMemberGet(g_pGlobal, QJMemberName("depth_instances_in_view").Id());
  std::vector<CInstance*> listed;
  for (int i = 0; i < game_code::Length(list); ++i)
    listed.push_back(CInstance::Find(int(REAL_RValue_Ex(&list.pRefArray->m_Array[i]))));
  static QJBuiltinVariable s_roomWidth("room_width");
  const double width = s_roomWidth.Get(Global()).asReal();
  std::vector<std::pair<double, CInstance*>> rows(listed.size());
  for (auto _ : state) {
    for (size_t i = 0; i < listed.size(); ++i)
      rows[i] = {double(listed[i]->i_y) + double(listed[i]->i_x) / width / 10, listed[i]};
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& row : rows) QJKZL_event_perform(row.second, row.second, kDrawEvent, 0);
    benchmark::DoNotOptimize(rows.data());
  }
}

void DepthControllerDraw(benchmark::State& state) {
  if (const char* failure = bench_game::StartGameBundle("bench_world_")) return state.SkipWithError(failure);
  CInstance* controller = DepthScene();
  if (game_code::Length(QJMemberGet(g_pGlobal, QJMemberName("depth_instances_in_view").Id())) != kListed)
    return state.SkipWithError("the list does not hold the 2000 instances");
  for (auto _ : state) kzl_Object_obj_depth_controller_Draw_0(controller, controller);
}

// The battle room with its 36 cells; the eight around the camera.
std::vector<QJRValue>& NearCells() {
  static std::vector<QJRValue> cells = [] {
    std::vector<QJRValue> near;
    Builtin("room_goto", {kBattleRoom});
    DoAStep_CheckRoomChange();
    const QJRValue map = QJMemberGet(g_pGlobal, QJMemberName("celulas_mapa").Id());
    for (int c = 1; c <= 4; ++c)
      for (int r = 2; r <= 3; ++r) near.emplace_back(QJRValue(map[c])[r]);
    // The benchmark runs the updates itself: the cells' alarms stay off.
    QJMemberName alarm("alarm");
    for (const QJRValue& cell : near) {
      QJRValue off(-1.0);
      QJKZL_Variable_SetValue(cell, alarm.Id(), 0, &off);
    }
    return near;
  }();
  return cells;
}

QJRValue Member(const QJRValue& id, const char* name) {
  QJRValue value;
  QJKZL_Variable_GetValue(id, QJMemberName(name).Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

// Removes what a pass made: the cells' props (and the cells back to fresh)
// and the ground patches, then a step so the destroyed instances go.
void ClearGround() {
  for (const QJRValue& cell : NearCells()) {
    const QJRValue props = Member(cell, "meus_cenarios");
    for (int i = 0; i < game_code::Length(props); ++i) Builtin("instance_destroy", {QJRValue(props[i])});
    QJRValue fresh(false), none(0.0), empty = Builtin("array_create", {0.0});
    QJKZL_Variable_SetValue(cell, QJMemberName("fui_inicializada").Id(), ARRAY_INDEX_NO_INDEX, &fresh);
    QJKZL_Variable_SetValue(cell, QJMemberName("cenario_ja_foi_ativado").Id(), ARRAY_INDEX_NO_INDEX, &fresh);
    QJKZL_Variable_SetValue(cell, QJMemberName("tam_cenario_array").Id(), ARRAY_INDEX_NO_INDEX, &none);
    QJKZL_Variable_SetValue(cell, QJMemberName("meus_cenarios").Id(), ARRAY_INDEX_NO_INDEX, &empty);
  }
  const QJRValue layer = Builtin("layer_get_id", {"Cenarios_chao"});
  const QJRValue elements = Builtin("layer_get_all_elements", {layer});
  for (int i = 0; i < game_code::Length(elements); ++i)
    Builtin("layer_sprite_destroy", {QJRValue(elements[i])});
  DoAStep();
}

// What the first update of the eight cells made, in order: a prop's object
// and position, or a patch's position and sprite (copies included).
struct Made {
  bool patch;
  double x, y, what;
};

void GenerateNearCells() {
  for (const QJRValue& cell : NearCells()) {
    QJRValue method = Member(cell, "update_cell_optimization_and_position");
    CInstance* self = CInstance::Find(int(cell.asReal()));
    QJRValue ignored;
    QJKZL_CallMethod(self, self, ignored, 0, &method, nullptr);
  }
}

std::vector<Made> FirstGeneration() {
  static std::vector<Made> made = [] {
    std::vector<Made> list;
    Builtin("random_set_seed", {2026.0});
    GenerateNearCells();
    for (const QJRValue& cell : NearCells()) {
      const QJRValue props = Member(cell, "meus_cenarios");
      for (int i = 0; i < game_code::Length(props); ++i) {
        const QJRValue prop(props[i]);
        list.push_back({false, Member(prop, "x").asReal(), Member(prop, "y").asReal(),
                        Member(prop, "object_index").asReal()});
      }
    }
    const QJRValue layer = Builtin("layer_get_id", {"Cenarios_chao"});
    const QJRValue elements = Builtin("layer_get_all_elements", {layer});
    for (int i = 0; i < game_code::Length(elements); ++i) {
      const QJRValue element(elements[i]);
      list.push_back({true, Builtin("layer_sprite_get_x", {element}).asReal(),
                      Builtin("layer_sprite_get_y", {element}).asReal(),
                      Builtin("layer_sprite_get_sprite", {element}).asReal()});
    }
    ClearGround();
    return list;
  }();
  return made;
}

void GenerationBaseline(benchmark::State& state) {
  if (const char* failure = bench_game::StartGameBundle("bench_world_")) return state.SkipWithError(failure);
  const std::vector<Made> made = FirstGeneration();
  QJBuiltin create("instance_create_layer"), patch("layer_sprite_create");
  QJRValue props("Cenario_Procedural"), ground("Cenarios_chao");
  std::vector<QJRValue> ids;
  for (auto _ : state) {
    ids.clear();
    for (const Made& m : made) {
      QJRValue x(m.x), y(m.y), what(m.what), result;
      if (m.patch) {
        patch.Call(Global(), Global(), result, {&ground, &x, &y, &what});
      } else {
        create.Call(Global(), Global(), result, {&x, &y, &props, &what});
        ids.push_back(result);
      }
    }
    state.PauseTiming();
    for (const QJRValue& id : ids) Builtin("instance_destroy", {id});
    ClearGround();
    state.ResumeTiming();
  }
}

void Generation(benchmark::State& state) {
  if (const char* failure = bench_game::StartGameBundle("bench_world_")) return state.SkipWithError(failure);
  FirstGeneration();
  for (auto _ : state) {
    Builtin("random_set_seed", {2026.0});
    GenerateNearCells();
    state.PauseTiming();
    ClearGround();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(DepthBaseline)->Name("depth_draw_2000/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(DepthControllerDraw)
    ->Name("depth_draw_2000/obj_depth_controller")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(GenerationBaseline)
    ->Name("generation_8_cells/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(Generation)
    ->Name("generation_8_cells/update_cell_optimization_and_position")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
