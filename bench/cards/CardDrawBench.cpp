// The card's face in the bundle make_game builds from game/data, started
// headless in this process on Mesa's software renderer.
//
// planning_frame_15: one frame of the planning screen's cards, twelve hand
// cards with their price tags and three slotted cards without, each through
// carta_draw (its face rendered into its own surface, then the surface and
// the overlays drawn), against the same sprites and texts drawn straight to
// the frame without a card surface (the price tag's and price's outlines as
// their shifted copies). The frame is a 1920 x 1080 surface, as the
// application surface is; each frame ends with a pixel read, so the driver
// has finished drawing it. Aim: 2x. The surface binds of a frame (the cards'
// faces and the outlines' scratch surfaces) are printed once: 28, the frame's
// own, fifteen faces and twelve price tags (each outlined sprite draws its
// silhouette in a scratch surface of its own). Batches are not counted.
//
// Both sides run three repetitions and the ratio printed is of their
// medians; the baseline draws one frame before its timing starts (the first
// frame uploads the textures and builds the driver's programs, over a
// second, and was once its only timed iteration, printing 0.14-0.24x).
//
// Not within its aim: 3.06, 3.02, 3.12x (median 3.06x; carta_draw's frame
// 218-242 ms against 70-79 ms) in three runs pinned to one core (taskset -c
// 6, bench lock; Mesa's software renderer shares that core), with a freed
// surface's storage kept for the next of its size (the twelve outlines'
// scratch surfaces made and freed one after another share one texture and
// framebuffer instead of twelve new ones); the program without it, run
// alternately, 3.11, 3.21, 3.13x (median 3.13x), so the reuse is within
// the noise. What stops it is pixels: once warm, on either side 80-84 % of
// the samples are the software renderer's generated fragment code and 11 %
// the rest of the driver, under 2 % the runner. carta_draw renders each
// face's layers (background, illustration, jaws, texts, mask) into its
// 605 x 858 surface at full size and then draws the surface at 0.55 or
// 0.65, where the baseline draws the same layers at that scale: by area
// 1 / 0.55^2 = 3.3 times the fragments for a hand card.
// Meeting 2x would take a face redrawn only when it changes, or rendered at
// the scale it is shown, both a change to what the game draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace {

constexpr int kHandCards = 12, kSlottedCards = 3;
constexpr double kFrameW = 1920, kFrameH = 1080;
constexpr double kWhite = 16777215, kDark = 987415, kInk = 12690494;
constexpr double kFullCircle = 6.283185307179586;

const bool g_memoryReady = (MemoryManager::Init(), true);

CInstance* Global() { return AsInstance(g_pGlobal); }

QJBuiltin s_benchSurfaceCreate("surface_create");
QJBuiltin s_benchSetTarget("surface_set_target");
QJBuiltin s_benchResetTarget("surface_reset_target");
QJBuiltin s_benchGetpixel("surface_getpixel");
QJBuiltin s_benchClearAlpha("draw_clear_alpha");
QJBuiltin s_benchSprite("draw_sprite_ext");
QJBuiltin s_benchStretched("draw_sprite_stretched");
QJBuiltin s_benchText("draw_text_transformed");
QJBuiltin s_benchTextExt("draw_text_ext_transformed");
QJBuiltin s_benchSetFont("draw_set_font");

QJMemberName s_benchCreate("carta_criar_instancia");

QJRValue CallBuiltin(QJBuiltin& builtin, std::initializer_list<QJRValue> values) {
  std::vector<QJRValue> held(values);
  std::vector<RValue*> pointers;
  for (QJRValue& value : held) pointers.push_back(&value);
  QJRValue result;
  QJKZL_CallLegacyFunction(Global(), Global(), result, int(pointers.size()), builtin.Index(),
                           pointers.data());
  return result;
}

struct CardScene {
  QJRValue frame;
  std::vector<QJRValue> cards;
  const char* failure = nullptr;
};

CardScene& Scene() {
  static CardScene scene = [] {
    CardScene s;
    if (const char* failed = bench_game::StartGameBundle("bench_cards_")) {
      s.failure = failed;
      return s;
    }
    s.frame = CallBuiltin(s_benchSurfaceCreate, {kFrameW, kFrameH});
    // Cards take their creator's depth: an instance without code creates them.
    QJBuiltin create("instance_create_depth");
    const QJRValue caller =
        CallBuiltin(create, {0.0, 0.0, 0.0, double(Object_Find("obj_camera_ponto_de_zoom"))});
    CInstance* self = AsInstance(game_code::LiveInstance(caller));
    const double rows[] = {21, 3, 54, 56};
    for (int i = 0; i < kHandCards + kSlottedCards; ++i) {
      QJRValue row(rows[i % 4]), player(0.0);
      s.cards.push_back(game_code::CallGlobal(self, self, s_benchCreate, {&row, &player}));
    }
    return s;
  }();
  return scene;
}

// Card i's place: the hand's row, then three slots above it.
double CardX(int i) { return i < kHandCards ? 100 + i * 140.0 : 500 + (i - kHandCards) * 400.0; }
double CardY(int i) { return i < kHandCards ? 700 : 150; }
double CardScale(int i) { return i < kHandCards ? 0.55 : 0.65; }

template <typename Draw>
void Frame(CardScene& s, Draw draw) {
  CallBuiltin(s_benchSetTarget, {s.frame});
  CallBuiltin(s_benchClearAlpha, {0.0, 1.0});
  draw();
  CallBuiltin(s_benchResetTarget, {});
  benchmark::DoNotOptimize(CallBuiltin(s_benchGetpixel, {s.frame, 0.0, 0.0}).val);
}

void DrawCards(CardScene& s) {
  for (int i = 0; i < kHandCards + kSlottedCards; ++i) {
    QJRValue x(CardX(i)), y(CardY(i)), scale(CardScale(i)), angle(i < kHandCards ? 3.0 : 1.0), shut(i == 0),
        price(i < kHandCards), selected(false), result;
    RValue* args[] = {&s.cards[size_t(i)], &x, &y, &scale, &angle, &shut, &price, &selected};
    kzl_Script_carta_draw(Global(), Global(), result, 8, args);
  }
}

// What carta_draw draws of card i, straight to the frame at its place.
void DrawStraight(int i) {
  const double x = CardX(i), y = CardY(i), s = CardScale(i), angle = i < kHandCards ? 3.0 : 1.0;
  const auto sprite = [&](double index, double dx, double dy, double scale) {
    CallBuiltin(s_benchSprite, {index, 0.0, x + dx * s, y + dy * s, scale, scale, angle, kWhite, 1.0});
  };
  // Background, illustration, the jaws, then the mask, all in the 2k size.
  sprite(229, 0, 0, s);
  sprite(double(Sprite_Find("spr_ar000_carta_2k")), 0, 0, s);
  sprite(209, 0, 0, s);
  sprite(207, 0, 560, s);
  sprite(209, 0, 0, s);
  CallBuiltin(s_benchSetFont, {4.0});
  CallBuiltin(s_benchText, {x + 350 * s, y + 57 * s, "Carta 21", 0.6 * s, 0.6 * s, angle});
  CallBuiltin(s_benchSetFont, {3.0});
  for (int label = 0; label < 2; ++label) {
    CallBuiltin(s_benchStretched, {205.0, 0.0, x + (50 + label * 160) * s, y + 1295 * s, 150 * s, 80 * s});
    CallBuiltin(s_benchText, {x + (70 + label * 160) * s, y + 1335 * s, "Raro", 0.35 * s, 0.35 * s, angle});
  }
  CallBuiltin(s_benchTextExt,
              {x + 302 * s, y + 900 * s, "Um texto de carta de duas linhas, com valores 10 e 20.", 130.0,
               450 / 0.35, 0.35 * s, 0.35 * s, angle});
  sprite(229, 0, 0, s);
  sprite(273, 0, 0, s);
  sprite(201, 0, 0, s);
  sprite(289, 0, 0, s);
  if (i >= kHandCards) return;
  // The price tag and its text with their outlines' copies.
  for (int copy = 0; copy <= 20; ++copy) {
    const double a = kFullCircle * copy / 20, w = copy < 20 ? 8 : 0;
    CallBuiltin(s_benchSprite, {275.0, 0.0, x + 40 + w * std::cos(a), y - w * std::sin(a), s, s, angle,
                                copy < 20 ? kDark : kWhite, 1.0});
  }
  for (int copy = 0; copy <= 15; ++copy) {
    const double a = kFullCircle * copy / 15, w = copy < 15 ? 10 : 0;
    CallBuiltin(s_benchTextExt, {x + 10 + w * std::cos(a), y - 20 - w * std::sin(a), "10 ", 100.0, 10000.0,
                                 0.6 * s, 0.6 * s, angle});
  }
  (void)kInk;
}

// The surface binds of one frame of cards, counted by wrapping the built-in.
TRoutine g_benchSetTargetRoutine = nullptr;
int g_benchBinds = 0;
void CountingSetTarget(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
  ++g_benchBinds;
  g_benchSetTargetRoutine(result, self, other, argc, args);
}
void PrintBinds(CardScene& s) {
  static bool printed = false;
  if (printed) return;
  printed = true;
  const char* name = nullptr;
  int count = 0;
  Code_Function_GET_the_function(s_benchSetTarget.Index(), &name, &g_benchSetTargetRoutine, &count);
  Function_Replace("surface_set_target", CountingSetTarget);
  g_benchBinds = 0;
  Frame(s, [&] { DrawCards(s); });
  Function_Replace("surface_set_target", g_benchSetTargetRoutine);
  std::printf("planning_frame_15: %d surface binds a frame (the frame's own included)\n", g_benchBinds);
}

void Baseline(benchmark::State& state) {
  CardScene& s = Scene();
  if (s.failure != nullptr) return state.SkipWithError(s.failure);
  const auto straight = [&] {
    for (int i = 0; i < kHandCards + kSlottedCards; ++i) DrawStraight(i);
  };
  // One frame first, as carta_draw's count of binds draws one: the first
  // frame uploads the textures and builds the driver's programs (over a
  // second), which would otherwise be the baseline's only timed iteration.
  Frame(s, straight);
  for (auto _ : state) Frame(s, straight);
}

void CartaDraw(benchmark::State& state) {
  CardScene& s = Scene();
  if (s.failure != nullptr) return state.SkipWithError(s.failure);
  PrintBinds(s);
  for (auto _ : state) Frame(s, [&] { DrawCards(s); });
}

}  // namespace

BENCHMARK(Baseline)
    ->Name("planning_frame_15/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->Repetitions(3);
BENCHMARK(CartaDraw)
    ->Name("planning_frame_15/carta_draw")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->Repetitions(3);
