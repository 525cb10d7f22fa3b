// The activation button's Draw in the started bundle's planning room, with
// a day card (a passive item, price 25) and a night card (a bad modifier,
// price 35) slotted: the play's cost computed from
// the cards' methods, the test against the points and the backpack's free
// slots, the easing, and the body, two icons and their numbers drawn; 10^5
// frames. Against the same five sums and comparisons over the two cards'
// fields in plain C++. Aims (ours): within 10x; no allocation a frame once
// warm (counted as operator new calls).
#include <benchmark/benchmark.h>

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

QJRValue SlotsBuiltin(const char* name, std::initializer_list<QJRValue> arguments) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  CInstance* global = AsInstance(g_pGlobal);
  QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), builtin.Index(), pointers.data());
  return result;
}
void SlotsSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}
QJRValue SlotsGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}

QJRValue SlotsCard(double kind, double price) {
  const QJRValue card = SlotsBuiltin("instance_create_depth", {0.0, 0.0, 0.0, kSlotsCardObject});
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
    SlotsBuiltin("room_goto", {QJRValue(6.0)});
    MainLoop_Process();
    MainLoop_Process();
    if (Current_Room != 6) return nullptr;
    const QJRValue controller = SlotsBuiltin("asset_get_index", {"obj_planejamento_controller"});
    SlotsSet(controller, "planejamento_subetapa", 1.0);
    SlotsSet(SlotsGet(controller, "slot_carta_dia"), "carta_encaixada", SlotsCard(2, 25));
    SlotsSet(SlotsGet(controller, "slot_carta_noite"), "carta_encaixada", SlotsCard(6, 35));
    QJRValue points = QJMemberGet(g_pGlobal, QJMemberName("pontos_de_bencao").Id());
    QJArraySet(points, 0, QJRValue(100.0));
    const QJRValue found =
        SlotsBuiltin("instance_find", {SlotsBuiltin("asset_get_index", {"obj_planejamento_botao_ativar_cartas"}), 0.0});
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
    for (int frame = 0; frame < kSlotsFrames; ++frame) kzl_Object_obj_planejamento_botao_ativar_cartas_Draw_0(button, button);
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

// The same five sums and five comparisons over two cards' fields.
void PlayButtonBaseline(benchmark::State& state) {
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
    }
  }
  benchmark::DoNotOptimize(fits);
  state.counters["us_per_frame"] = benchmark::Counter(
      kSlotsFrames * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(PlayButtonBaseline)->Name("play_button_1e5/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(PlayButtonDraw)->Name("play_button_1e5/draw_event")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
