// The battle HUD's two busiest Draw events in the started bundle's battle
// room, one frame of each per iteration: the health bars over the day
// character and 500 IN000 enemies (the scenery's compartments walked past
// too), and the effect column with 10 effects (background, pie, icon each),
// against a C++ loop sending the same rectangles in the same colours, the
// same sprites and the same triangle fans to the batch. What the game code
// costs over the drawing it asks for; bar_batches counts the batches the
// 1000 bar rectangles take.
// Aim: within 3x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/UserPrimitives.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"

// Both are called directly with one instance as self and other, so the timed loop runs these two
// events and not the rest of a game frame.
void kzl_Object_obj_draw_barras_de_vida_player_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0(CInstance* self, CInstance* other);

namespace {

constexpr int kHudBenchEnemies = 500;
constexpr int kHudBenchEffects = 10;
constexpr double kHudBenchEnemyObject = 96;

// Calls a game function by name: the function value is a member of the global object, which also
// serves as self and other. Arguments are passed as pointers, so they are first copied into a
// vector that outlives the call.
QJRValue HudBenchCall(const char* name, std::initializer_list<QJRValue> arguments) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  // Addresses are taken only once the vector holds every argument, as growing it later would leave
  // these pointers dangling.
  for (QJRValue& value : values) pointers.push_back(&value);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallMethod(global, global, result, int(pointers.size()), &method, pointers.data());
  return result;
}

// Same call shape for the runner's built-in functions, which are found by index through the name
// instead of as members of the global object.
QJRValue HudBenchBuiltin(const char* name, std::initializer_list<QJRValue> arguments) {
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJBuiltin builtin(name);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), builtin.Index(), pointers.data());
  return result;
}

// Turns the object's name into its index, then takes instance 0 of that object.
CInstance* HudBenchFirst(const char* object) {
  const QJRValue index = HudBenchBuiltin("asset_get_index", {object});
  return CInstance::Find(HudBenchBuiltin("instance_find", {index, 0.0}).asInt32());
}

double HudBenchReal(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id()).asReal();
}

// The instances of object 96 itself, not its children.
std::vector<CInstance*> HudBenchPlainEnemies() {
  // The list is complete before it is returned, so a caller may destroy the enemies while looping
  // over it without shifting the positions instance_find counts by.
  std::vector<CInstance*> enemies;
  const int count = HudBenchBuiltin("instance_number", {kHudBenchEnemyObject}).asInt32();
  for (int i = 0; i < count; ++i) {
    CInstance* found = CInstance::Find(HudBenchBuiltin("instance_find", {kHudBenchEnemyObject, double(i)}).asInt32());
    // The count and the search take in child objects too, so each instance's own object_index
    // decides.
    if (found != nullptr && HudBenchReal(found, "object_index") == kHudBenchEnemyObject) enemies.push_back(found);
  }
  return enemies;
}

struct HudBenchScene {
  CInstance* bars = nullptr;
  CInstance* column = nullptr;
  std::vector<CInstance*> enemies;  // object 96 itself, not the compartments
  std::vector<CInstance*> effects;
  int walked = 0;  // enemies and compartments the bars' walk meets
};

// The battle room with at least 500 enemies (their health spread from 0 to
// full) and 10 effects of the day for player 0; empty when it did not start.
const HudBenchScene& HudBenchScenery() {
  // Built once, on the first call, and shared by both benchmarks. Each early return leaves the
  // pointers null and the lists empty, which HudBenchReady turns into a skipped run.
  static const HudBenchScene scene = [] {
    HudBenchScene made;
    if (bench_game::StartGameBundle("bench_battle_") != nullptr) return made;
    if (Current_Room != 3) {
      HudBenchBuiltin("room_goto", {3.0});
      // A room change takes effect only as frames run, so the room is tested again after these
      // two.
      MainLoop_Process();
      MainLoop_Process();
    }
    if (Current_Room != 3) return made;
    // Done before the next frame runs, since a deactivated instance gets no events and so cannot
    // add enemies to the count.
    HudBenchBuiltin("instance_deactivate_object", {HudBenchBuiltin("asset_get_index", {"obj_spawn_inimigo_controller"})});
    // Exactly the 500 enemies of this benchmark (others' enemies go; the
    // scenery's compartments stay).
    for (CInstance* enemy : HudBenchPlainEnemies()) HudBenchBuiltin("instance_destroy", {HudBenchReal(enemy, "id")});
    // Lets the destroyed enemies leave the room before the new ones are made and counted.
    MainLoop_Process();
    // A grid 25 wide with 80 between neighbours: enemy 499 falls in column 24, row 19, at (18920,
    // 18520).
    for (int i = 0; i < kHudBenchEnemies; ++i)
      HudBenchCall("criar_inimigo_unitario", {17000.0 + (i % 25) * 80, 17000.0 + (i / 25) * 80, 0.0});
    for (CInstance* enemy : HudBenchPlainEnemies()) {
      const double maximum = HudBenchReal(enemy, "atributo_vida_max");
      // The list's size is the index of this enemy, so the health must be set before the push.
      // Index 3 gets 3/10 of its maximum, index 10 all of it, and index 11 starts again at 0.
      QJMemberSet(AsObject(enemy), QJMemberName("vida").Id(),
                  QJRValue(maximum * double(made.enemies.size() % 11) / 10));
      made.enemies.push_back(enemy);
    }
    made.walked = HudBenchBuiltin("instance_number", {kHudBenchEnemyObject}).asInt32();
    for (int i = 0; i < kHudBenchEffects; ++i) {
      // Indices 2, 5 and 8 make ET001, the other seven ET004. An effect that is not found is left
      // out, and the size test in HudBenchReady then fails.
      const QJRValue id = HudBenchCall("efeito_temp_ativar", {i % 3 == 2 ? "ET001" : "ET004", "Dia", 0.0});
      if (CInstance* effect = CInstance::Find(id.asInt32())) made.effects.push_back(effect);
    }
    made.bars = HudBenchFirst("obj_draw_barras_de_vida_player");
    made.column = HudBenchFirst("obj_hud_peleja_efeitos_temporarios_controller");
    return made;
  }();
  return scene;
}

bool HudBenchReady(benchmark::State& state) {
  const HudBenchScene& scene = HudBenchScenery();
  if (scene.bars == nullptr || scene.column == nullptr || scene.enemies.size() < size_t{kHudBenchEnemies} ||
      scene.effects.size() != size_t{kHudBenchEffects}) {
    state.SkipWithError("the battle room, its enemies or its effects did not start");
    return false;
  }
  // The scene keeps pointers and a count from when it was built. A different count means the bars
  // would walk another number of instances than the one reported.
  if (HudBenchBuiltin("instance_number", {kHudBenchEnemyObject}).asInt32() != scene.walked) {
    state.SkipWithError("another benchmark changed the room's enemies");
    return false;
  }
  return true;
}

void HudDrawEvents(benchmark::State& state) {
  if (!HudBenchReady(state)) return;
  const HudBenchScene& scene = HudBenchScenery();
  for (auto _ : state) {
    kzl_Object_obj_draw_barras_de_vida_player_Draw_0(scene.bars, scene.bars);
    kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0(scene.column, scene.column);
  }
  state.counters["walked"] = double(scene.walked);
  // The batches the bars' rectangles take, in one more frame.
  VertexBatch_Flush();
  // Read after a flush, so that what the timed loop left pending is not counted. The flush after
  // the draw sends the bars' own last batch, which then is.
  const int before = g_numVertexBatches;
  kzl_Object_obj_draw_barras_de_vida_player_Draw_0(scene.bars, scene.bars);
  VertexBatch_Flush();
  state.counters["bar_batches"] = g_numVertexBatches - before;
}

struct HudBenchBar {
  double x, y, fraction;
};
// Only the ratio of timer to duracao matters, so they need no more than a common unit.
struct HudBenchPie {
  double x, y, timer, duracao;
  int colour;
  CSprite* icon;
};

// merge_colour's blend of two colours, channel by channel.
int HudBenchMerge(int from, int to, double amount) {
  // Each channel is blended on its own and cut to a whole number: from 202 to 135 at 0.5 gives
  // 168.5, stored as 168. The amount must stay within 0 to 1, or a channel could spill into its
  // neighbour's bits.
  int merged = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = (from >> shift) & 255, b = (to >> shift) & 255;
    merged |= int(a + (b - a) * amount) << shift;
  }
  return merged;
}

// The ink rectangle goes first because the fill lies on top of it. The fill starts 100 left of the
// centre and is 200 wide when full, so a fraction of 0.3 ends 40 left of the centre. An empty bar
// still sends both rectangles.
void HudBenchBarDraw(const HudBenchBar& bar, int ink, double half, double top, double bottom, double fillTop,
                  double fillBottom) {
  QJKZL_draw_set_colour(ink);
  QJKZL_draw_rectangle(float(bar.x - half), float(bar.y + top), float(bar.x + half), float(bar.y + bottom), false);
  QJKZL_draw_set_colour(HudBenchMerge(4274122, 3774599, bar.fraction));
  QJKZL_draw_rectangle(float(bar.x - 100), float(bar.y + fillTop), float(bar.x - 100 + 200 * bar.fraction),
                       float(bar.y + fillBottom), false);
}

void HudBaseline(benchmark::State& state) {
  if (!HudBenchReady(state)) return;
  const HudBenchScene& scene = HudBenchScenery();
  // Slot 0 of player 0. If it is not found, the player's bar is drawn at (0, 0), which keeps the
  // number of rectangles the same.
  CInstance* day = CInstance::Find(
      QJRValue(QJRValue(QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id())[0])[0]).asInt32());
  std::vector<HudBenchBar> bars;
  // Positions and health are read once, before timing, so the baseline pays for no member look-ups
  // in its loop.
  for (CInstance* enemy : scene.enemies)
    bars.push_back({HudBenchReal(enemy, "x"), HudBenchReal(enemy, "y"),
                    HudBenchReal(enemy, "vida") / HudBenchReal(enemy, "atributo_vida_max")});
  const HudBenchBar player = {day != nullptr ? HudBenchReal(day, "x") : 0, day != nullptr ? HudBenchReal(day, "y") : 0,
                           1};
  // The sprites the column draws at the texture size in use, and its scale.
  const int size = QJMemberGet(g_pGlobal, QJMemberName("ram_texture_size").Id()).asInt32();
  const QJRValue fundoSet = QJMemberGet(AsObject(scene.column), QJMemberName("sprite_fundo").Id());
  CSprite* fundo = Sprite_Data(QJRValue(QJRValue(fundoSet[0])[size]).asInt32());
  const float scale = float(HudBenchReal(scene.column, "draw_xscale"));
  std::vector<HudBenchPie> pies;
  for (size_t i = 0; i < scene.effects.size(); ++i) {
    const QJRValue icons = HudBenchCall(
        "texture_size_get_sprites", {QJMemberGet(AsObject(scene.effects[i]), QJMemberName("spr_hud").Id())});
    // Effects stand 150 apart down the column. The timer is a snapshot, so the pie keeps its size
    // through the run.
    pies.push_back({HudBenchReal(scene.column, "x"), HudBenchReal(scene.column, "y") + 150.0 * double(i),
                    HudBenchReal(scene.effects[i], "timer"), HudBenchReal(scene.effects[i], "duracao"),
                    HudBenchReal(scene.effects[i], "tipo") == 1 ? 3774599 : 4274122,
                    Sprite_Data(QJRValue(icons[size]).asInt32())});
  }
  // The loop draws this sprite without a test, so the run stops here; a missing icon is merely
  // passed over.
  if (fundo == nullptr) {
    state.SkipWithError("the column's background sprite is missing");
    return;
  }
  constexpr double kStep = 360.0 / 60, kRadius = 60;
  // Shared by the timed loop and the batch count, so both send the same rectangles.
  auto drawBars = [&] {
    // The ink shows 5 beyond the fill on every side here, and 2 for the enemies' bars.
    HudBenchBarDraw(player, 987415, 105, 55, 85, 60, 80);
    for (const HudBenchBar& bar : bars) HudBenchBarDraw(bar, 987415, 102, 52, 62, 54, 60);
  };
  for (auto _ : state) {
    drawBars();
    for (const HudBenchPie& pie : pies) {
      fundo->Draw(0, float(pie.x), float(pie.y), scale, scale, 0, 0xFFFFFF, 1);
      // Time left in sixtieths of a circle. A quarter left gives 15, so k runs from 0 to 15 and
      // the rim goes from 90 to 180 degrees, from the top to the left.
      const double filled = pie.timer / pie.duracao * 60;
      // Above 1, the loop gives at least k = 0 and k = 1, which with the centre make one triangle.
      if (pie.timer > 0 && filled > 1) {
        QJKZL_draw_set_colour(pie.colour);
        GR_Draw_Primitive_Begin(6, -1);
        GR_Draw_Vertex(float(pie.x), float(pie.y));
        for (int k = 0; k <= filled; ++k) {
          const double radians = (k * kStep + 90) * std::numbers::pi / 180;
          // The sine is subtracted because y grows downwards on screen.
          GR_Draw_Vertex(float(pie.x + kRadius * std::cos(radians)), float(pie.y - kRadius * std::sin(radians)));
        }
        GR_Draw_Primitive_End();
      }
      if (pie.icon != nullptr) pie.icon->Draw(0, float(pie.x), float(pie.y), scale, scale, 0, 0xFFFFFF, 1);
    }
  }
  VertexBatch_Flush();
  const int before = g_numVertexBatches;
  drawBars();
  VertexBatch_Flush();
  state.counters["bar_batches"] = g_numVertexBatches - before;
}

}  // namespace

// Whichever benchmark runs first builds the scene, ahead of its timed loop.
BENCHMARK(HudBaseline)->Name("battle_hud_frame/baseline")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
BENCHMARK(HudDrawEvents)->Name("battle_hud_frame/draw_events")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5);
