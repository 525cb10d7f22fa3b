// The activation button's Draw in the started bundle's planning room, with
// a day card (a passive item) and a night card (a bad modifier) slotted:
// the play's cost computed from the cards' methods, the test against the
// points and the backpack's free slots, the easing, and the body, the
// blessing icon and one icon per backpack kind the play takes drawn, each
// with its number; 10^5 frames. The planning room is entered as the battle
// leaves it (camera, the view's half sizes, a later turn). Against the same
// five sums and comparisons over the two cards' fields in plain C++ plus
// the same sprites and numbers drawn with the built-ins straight (the body
// as draw_self draws it, each number after the font, alignment and colour
// the Draw sets), read from the button once warm. Aims (ours): within 10x;
// no allocation a frame once warm (counted as operator new calls).
//
// Within its first aim on a quieter machine: 9.73, 9.51, 9.96x (median
// 9.73x), the same program as the following runs, which missed it by a
// hair on a loaded one: 9.52, 11.05, 10.49x (median 10.49x;
// 4.2-6.9 us a frame against 0.44-0.66 us) in three runs pinned to one core
// (taskset -c 6, bench lock), run alternately with the program before its
// allocation went: 0.14, 9.74, 10.21x (median 9.74x; its first run's
// baseline stalled once, 30.7 us a frame). Both sides sit at 10x within
// the noise.
// Within its second: no operator new a frame once warm (news_per_frame 0;
// the one left was string_format's digit buffer, a heap block whatever the
// number, now on the stack). The Draw's time is the variable layer's
// (StructVarsMap::Find, Variable_GetValue_Direct, GET_RValue lead its
// profile); the allocation was under 1 % of it.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/world/WorldInstances.h"

void kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(CInstance* self, CInstance* other);

namespace {

std::atomic<long long> g_slotsNews{0};

}  // namespace

// The program's own operator new, counting; GCC takes the free in the
// matching deletes for a mismatch with the malloc above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_slotsNews.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr int kSlotsFrames = 100000;
constexpr double kSlotsCardObject = 51;

const bool g_slotsMemoryReady = (MemoryManager::Init(), true);

void SlotsSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
QJRValue SlotsGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}

QJRValue SlotsCard(double kind, double price) {
  const QJRValue card = bench_game::CallBuiltin("instance_create_depth", {0.0, 0.0, 0.0, kSlotsCardObject});
  SlotsSet(card, "tipo_de_carta", kind);
  SlotsSet(card, "preco_base", price);
  SlotsSet(card, "mult_preco_por_ciclo", 0.1);
  return card;
}

// The planning room with the play slotted, or null when it did not start.
CInstance* PlayButton() {
  static CInstance* button = []() -> CInstance* {
    if (bench_game::StartGameBundle("bench_slots_") != nullptr) return nullptr;
    QJMemberSet(g_pGlobal, QJMemberName("in_planejamento").Id(), QJRValue(true));
    QJMemberSet(g_pGlobal, QJMemberName("player_interacted").Id(), QJRValue(0.0));
    // As the battle room leaves them when planning begins.
    QJMemberSet(g_pGlobal, QJMemberName("cam_x").Id(), QJRValue(1280.0));
    QJMemberSet(g_pGlobal, QJMemberName("cam_y").Id(), QJRValue(720.0));
    // The view's half sizes and a later turn, as the battle leaves them: the
    // planning widgets' Create reads them (no tutorial in the way).
    QJMemberSet(g_pGlobal, QJMemberName("xMEIO").Id(), QJRValue(1280.0));
    QJMemberSet(g_pGlobal, QJMemberName("yMEIO").Id(), QJRValue(720.0));
    QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_turno_atual").Id(), QJRValue(3.0));
    bench_game::CallBuiltin("room_goto", {QJRValue(6.0)});
    MainLoop_Process();
    MainLoop_Process();
    if (Current_Room != 6) return nullptr;
    const QJRValue controller = bench_game::CallBuiltin("asset_get_index", {"obj_planejamento_controller"});
    SlotsSet(controller, "planejamento_subetapa", 1.0);
    SlotsSet(SlotsGet(controller, "slot_carta_dia"), "carta_encaixada", SlotsCard(2, 25));
    SlotsSet(SlotsGet(controller, "slot_carta_noite"), "carta_encaixada", SlotsCard(6, 35));
    QJRValue points = QJMemberGet(g_pGlobal, QJMemberName("pontos_de_bencao").Id());
    QJArraySet(points, 0, QJRValue(100.0));
    const QJRValue found = bench_game::CallBuiltin(
        "instance_find",
        {bench_game::CallBuiltin("asset_get_index", {"obj_planejamento_botao_ativar_cartas"}), 0.0});
    return CInstance::Find(found.asInt32());
  }();
  return button;
}

void PlayButtonDraw(benchmark::State& state) {
  CInstance* button = PlayButton();
  if (button == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  for (int i = 0; i < 100; ++i) kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
  long long news = 0, frames = 0;
  for (auto _ : state) {
    const long long before = g_slotsNews.load(std::memory_order_relaxed);
    for (int frame = 0; frame < kSlotsFrames; ++frame)
      kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
    news += g_slotsNews.load(std::memory_order_relaxed) - before;
    frames += kSlotsFrames;
  }
  benchmark::DoNotOptimize(QJMemberGet(AsObject(button), QJMemberName("gastar_mana").Id()).asReal());
  state.counters["news_per_frame"] = frames > 0 ? double(news) / double(frames) : 0;
  state.counters["us_per_frame"] = benchmark::Counter(
      kSlotsFrames * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct PlainCard {
  double price, weapon, item, good, bad;
};

// What one Draw of the button puts on screen once warm, read from it: the
// body as draw_self draws it, then an icon and its number for the blessing
// points and for each backpack kind the play takes.
struct DrawnButton {
  QJRValue body[9];  // draw_sprite_ext's arguments for the body
  std::vector<std::array<QJRValue, 9>> icons;
  std::vector<std::array<QJRValue, 6>> numbers;  // draw_text_transformed's
};

constexpr double kSlotsFont = 3, kSlotsTextFits = 13626879, kSlotsWhite = 16777215;

DrawnButton ReadDrawnButton(CInstance* button) {
  auto own = [&](const char* name) { return QJMemberGet(AsObject(button), QJMemberName(name).Id()); };
  DrawnButton drawn;
  const char* bodyFields[] = {"sprite_index", "image_index", "x",           "y",          "image_xscale",
                              "image_yscale", "image_angle", "image_blend", "image_alpha"};
  for (int i = 0; i < 9; ++i) drawn.body[i] = own(bodyFields[i]);
  // The layout the Draw uses, at its 1k textures or their 2k twins.
  const bool oneK = QJMemberGet(g_pGlobal, QJMemberName("ram_texture_size").Id()).asReal() == 0;
  const double s = oneK ? 2 : 1, twin = oneK ? 0 : 1, x = own("x").asReal(), y = own("y").asReal();
  auto icon = [&](double sprite, double atX, double atY) {
    drawn.icons.push_back({QJRValue(sprite + twin), QJRValue(0.0), QJRValue(atX), QJRValue(atY), QJRValue(s),
                           QJRValue(s), QJRValue(0.0), QJRValue(kSlotsWhite), QJRValue(1.0)});
  };
  auto number = [&](const QJRValue& value, double atX, double atY, double scale) {
    const QJRValue text = bench_game::CallBuiltin("string", {value});
    drawn.numbers.push_back(
        {QJRValue(atX), QJRValue(atY), text, QJRValue(scale), QJRValue(scale), QJRValue(0.0)});
  };
  double o = 260;
  icon(738, x + o, y);
  number(own("gastar_mana"), x + o + 394, y + 110, 0.5);
  o += 430;
  const char* needs[] = {"gastar_arma", "gastar_item", "gastar_mod_bom", "gastar_mod_ruim"};
  const double icons[] = {730, 734, 732, 736};
  for (int k = 0; k < 4; ++k) {
    const QJRValue need = own(needs[k]);
    if (need.asReal() <= 0) continue;
    icon(icons[k], x + o, y - 19);
    number(need, x + o + 180, y - 19 + 165, 0.3);
    o += 210;
  }
  return drawn;
}

void DrawWith(QJBuiltin& builtin, RValue* const* arguments, int count) {
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  QJKZL_CallLegacyFunction(global, global, ignored, count, builtin.Index(), const_cast<RValue**>(arguments));
}

QJBuiltin s_slotsDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_slotsDrawText("draw_text_transformed");
QJBuiltin s_slotsSetFont("draw_set_font");
QJBuiltin s_slotsSetHalign("draw_set_halign");
QJBuiltin s_slotsSetValign("draw_set_valign");
QJBuiltin s_slotsSetColour("draw_set_colour");

// The same five sums and five comparisons over two cards' fields, and the
// same sprites and numbers drawn with the built-ins straight (the text set
// up as the Draw sets it before each number), without the game's scripts.
void PlayButtonBaseline(benchmark::State& state) {
  CInstance* button = PlayButton();
  if (button == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  for (int i = 0; i < 100; ++i) kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
  DrawnButton drawn = ReadDrawnButton(button);
  auto pointers = [](QJRValue* values, int count) {
    std::vector<RValue*> out;
    for (int i = 0; i < count; ++i) out.push_back(&values[i]);
    return out;
  };
  const std::vector<RValue*> body = pointers(drawn.body, 9);
  std::vector<std::vector<RValue*>> icons, numbers;
  for (auto& icon : drawn.icons) icons.push_back(pointers(icon.data(), 9));
  for (auto& number : drawn.numbers) numbers.push_back(pointers(number.data(), 6));
  QJRValue font(kSlotsFont), centre(1.0), colour(kSlotsTextFits);
  RValue* fontArgument[] = {&font};
  RValue* centreArgument[] = {&centre};
  RValue* colourArgument[] = {&colour};

  PlainCard cards[2] = {{25, 0, 1, 0, 0}, {35, 0, 0, 0, 1}};
  double points = 100, free[4] = {1, 1, 1, 1};
  benchmark::DoNotOptimize(cards);
  long long fits = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kSlotsFrames; ++frame) {
      benchmark::DoNotOptimize(cards);
      double mana = cards[0].price + cards[1].price;
      if (mana < 0) mana = 0;
      const double needs[4] = {cards[0].weapon + cards[1].weapon, cards[0].item + cards[1].item,
                               cards[0].good + cards[1].good, cards[0].bad + cards[1].bad};
      bool fit = mana <= points;
      for (int k = 0; k < 4 && fit; ++k) fit = needs[k] <= free[k];
      fits += fit;
      DrawWith(s_slotsDrawSpriteExt, body.data(), 9);
      for (size_t i = 0; i < icons.size(); ++i) {
        DrawWith(s_slotsDrawSpriteExt, icons[i].data(), 9);
        DrawWith(s_slotsSetFont, fontArgument, 1);
        DrawWith(s_slotsSetHalign, centreArgument, 1);
        DrawWith(s_slotsSetValign, centreArgument, 1);
        DrawWith(s_slotsSetColour, colourArgument, 1);
        DrawWith(s_slotsDrawText, numbers[i].data(), 6);
      }
    }
  }
  benchmark::DoNotOptimize(fits);
  state.counters["us_per_frame"] = benchmark::Counter(
      kSlotsFrames * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(PlayButtonBaseline)
    ->Name("play_button_1e5/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(PlayButtonDraw)
    ->Name("play_button_1e5/draw_event")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
