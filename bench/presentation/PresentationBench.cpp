// The presentation scripts in the bundle make_game builds from game/data,
// started headless in this process on Mesa's software renderer.
//
// peleja_create_1e5: 100k sprite_peleja_create over the file's sprite names,
// against the same look-ups (base name cut, then "_dia"/"_noite" with
// "_1k"/"_2k", "_1K"/"_2K" where missing, the plain pair when neither period
// has one) in an absl::flat_hash_map of the same names. The block pools are
// on and every pass ends with a full collection (timed: it is how the sets
// are freed, as the baseline frees its strings), as in the windowed runner;
// a headless run never collects, and without it each pass took fresh pages.
//
// Not within its aim of 3x. Pinned to one core (taskset -c 6, bench lock),
// three runs each: 8.71, 8.01, 6.68x (median 8.01x; the pass 382-384 ms)
// before the asset lookup remembered its misses, 6.74, 7.61, 7.54x (median
// 7.54x; the pass 316-318 ms in the two undisturbed runs) after. A repeated
// miss is now one probe of the remembered names plus the sequences' walk;
// the lookup fell from 29 to 20 % of the pass (perf, dwarf call graphs,
// release), most of it the probe's cache miss into a set of several
// thousand variant names. Then the runtime's arrays: QJNewArray (a
// collected holder object, its slot, a record and its storage, each from
// the block pools) was 30 % of the pass and the full collection that frees
// them 22 %. The record and a small array's elements now live in the holder
// (one block per array, not three), and the collection's dispose check
// skips the name look-up for objects without members. Before and after,
// run alternately on the pinned core: 7.82, 6.91, 6.85x (median 6.91x; the
// pass 307-317 ms in the undisturbed runs) and 5.89, 5.59, 6.05x (median
// 5.89x; 257-272 ms). Still not within 3x.
// What stops it now (perf, dwarf call graphs, release, after the holder
// change; shares of the pass with its collection): the write barrier entering each new array into
// generation 0's root set (CGCGeneration::AddRoot, a hash insert, 19 %:
// every copy of an array value, into a game-code local too, is barriered
// against the context stack's top, an old object) and
// the collection taking them out again (RemoveRoot, 5 %); the asset lookup
// (21 %); QJNewArray itself 13 % (the holder's block, its slot and zeroing).
// Arrays without a collected object at all, or a barrier that does not
// root arrays held only by game-code locals, would be the next steps.
// A later profile (perf, dwarf call graphs, release, with copied strings'
// texts in their records' blocks; shares of the pass with its collection)
// has the same order: AddRoot 20 % (23 % with its root set's growth),
// the asset lookup 12 %, the pools' fresh pages 7 % (the first passes'
// growth, in a 4 s profile), the collection's RemoveRoot 5 % and the
// holders' frees 3 %. Nothing cheaper is left in the runtime's shared paths:
// the barrier is the collector's design (every copy of a reference into a
// local is barriered against the context stack's top), and the lookup's
// remaining cost is the probe's cache miss. Run alternately with main's
// program after the string texts moved: main 6.42, 5.94, 5.49x (median
// 5.94x; pass 441-459 ms), this 5.40, 5.70, 5.27x (median 5.40x; 412-426
// ms), baselines 71-80 ms (one string block per name made instead of two).
//
// outline_30x256: a frame of 30 sprites of 256 x 256 outlined at precision
// 32, against the same 33 draw_sprite_ext each (32 shifted copies and the
// sprite) straight to the frame. The frame is a 1920 x 1080 surface, as the
// application surface is; each frame ends with a pixel read, so the driver
// has finished drawing it. Within its aim of 1.5x: 0.357, 0.350, 0.363x in
// three runs of an earlier measurement, not repeated with the figures above
// (the baseline's frame took 0.3 to 1 s from run to run on the loaded
// machine, the outlined one 0.3 to 0.45 s).
#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/presentation/Presentation.h"
#include "tests/common/opengl/GLHarness.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/IndexMap.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCreates = 100000;
constexpr int kOutlined = 30;
constexpr double kPrecision = 32;
constexpr double kOutlineWidth = 10;
constexpr double kSide = 256;
constexpr double kFrameW = 1920, kFrameH = 1080;
constexpr double kWhite = 16777215, kRed = 255;
constexpr double kFullCircle = 6.283185307179586;

// The runner turns the memory manager's block pools on before anything else.
const bool g_memoryReady = (MemoryManager::Init(), true);

// The bundle built and started once; null message when it runs.
const char* StartGame() {
  static const char* failure = []() -> const char* {
    if (const char* failed = bench_game::StartGameBundle("bench_presentation_")) return failed;
    // A headless run never collects; the game in its window collects every
    // step. Collected here as there, or every pass would take fresh pages for
    // the sets the last one dropped.
    g_fGCHeadless = false;
    return nullptr;
  }();
  return failure;
}

CInstance* Global() { return AsInstance(g_pGlobal); }

std::vector<std::string> SpriteNames() {
  std::vector<int> indices;
  Sprite_List(indices);
  std::vector<std::string> names;
  for (int index : indices) names.emplace_back(Sprite_Name(index));
  return names;
}

std::string_view WithoutPeriod(std::string_view name) {
  name = game_code::WithoutSizeSuffix(name);
  if (name.ends_with("_dia")) name.remove_suffix(4);
  if (name.ends_with("_noite")) name.remove_suffix(6);
  return name;
}

using Pair = std::array<int, 2>;
using Set = std::array<Pair, 2>;

Pair PairOf(const absl::flat_hash_map<std::string, int>& sprites, const std::string& base) {
  const auto find = [&](const char* suffix) {
    const auto it = sprites.find(base + suffix);
    return it != sprites.end() ? it->second : -1;
  };
  Pair pair{find("_1k"), find("_2k")};
  if (pair[0] == -1) pair[0] = find("_1K");
  if (pair[1] == -1) pair[1] = find("_2K");
  return pair;
}

void PelejaBaseline(benchmark::State& state) {
  if (const char* failure = StartGame()) return state.SkipWithError(failure);
  const std::vector<std::string> names = SpriteNames();
  absl::flat_hash_map<std::string, int> sprites;
  for (const std::string& name : names) sprites.emplace(name, Sprite_Find(name.c_str()));
  for (auto _ : state) {
    for (int i = 0; i < kCreates; ++i) {
      const std::string base(WithoutPeriod(names[size_t(i) % names.size()]));
      Set set{PairOf(sprites, base + "_dia"), PairOf(sprites, base + "_noite")};
      if (set[0] == Pair{-1, -1} && set[1] == Pair{-1, -1}) set[0] = set[1] = PairOf(sprites, base);
      benchmark::DoNotOptimize(set);
    }
  }
}

// One pass of 100k sets, then the collection the end of a step makes.
void PelejaPass(std::vector<QJRValue>& names) {
  for (int i = 0; i < kCreates; ++i) {
    QJRValue result;
    RValue* args[] = {&names[size_t(i) % names.size()]};
    kzl_Script_sprite_peleja_create(Global(), Global(), result, 1, args);
    benchmark::DoNotOptimize(result.pRefArray);
  }
  DoFullGC();
}

void PelejaCreate(benchmark::State& state) {
  if (const char* failure = StartGame()) return state.SkipWithError(failure);
  std::vector<QJRValue> names;
  for (const std::string& name : SpriteNames()) names.emplace_back(name.c_str());
  // The collector thread frees a pass's sets at the collection after the
  // one that found them, so the block pools grow over the first two passes
  // (fresh pages, each zeroed and faulted in: seconds on a loaded machine)
  // and stay as they are from then on. Both run before the clock starts.
  for (int pass = 0; pass < 2; ++pass) PelejaPass(names);
  for (auto _ : state) PelejaPass(names);
}

QJBuiltin s_surfaceCreate("surface_create");
QJBuiltin s_surfaceSetTarget("surface_set_target");
QJBuiltin s_surfaceResetTarget("surface_reset_target");
QJBuiltin s_surfaceGetpixel("surface_getpixel");
QJBuiltin s_drawClearAlpha("draw_clear_alpha");
QJBuiltin s_drawSpriteExt("draw_sprite_ext");
QJBuiltin s_spriteGetWidth("sprite_get_width");
QJBuiltin s_spriteGetHeight("sprite_get_height");

// The frame surface, the sprite and the scales that make it 256 x 256.
struct OutlineScene {
  QJRValue frame, sprite, xscale, yscale;
};

OutlineScene& Scene() {
  static OutlineScene scene = [] {
    OutlineScene s;
    QJRValue w(kFrameW), h(kFrameH), name("spr_ui_inicial_dia_2k"), width, height;
    s_surfaceCreate.Call(Global(), Global(), s.frame, {&w, &h});
    s.sprite = QJRValue(double(Sprite_Find("spr_ui_inicial_dia_2k")));
    s_spriteGetWidth.Call(Global(), Global(), width, {&s.sprite});
    s_spriteGetHeight.Call(Global(), Global(), height, {&s.sprite});
    s.xscale = QJRValue(kSide / width.asReal());
    s.yscale = QJRValue(kSide / height.asReal());
    return s;
  }();
  return scene;
}

// Sprite i of the frame: a grid of 10 x 3 over the frame.
double SpriteX(int i) { return 80 + (i % 10) * 180.0; }
double SpriteY(int i) { return 180 + (i / 10) * 330.0; }

// Starts a frame on the frame surface; `draw` draws it; ends it with a read.
template <typename Draw>
void Frame(OutlineScene& s, Draw draw) {
  QJRValue result, black(0.0), opaque(1.0), zero(0.0);
  s_surfaceSetTarget.Call(Global(), Global(), result, {&s.frame});
  s_drawClearAlpha.Call(Global(), Global(), result, {&black, &opaque});
  draw();
  s_surfaceResetTarget.Call(Global(), Global(), result);
  s_surfaceGetpixel.Call(Global(), Global(), result, {&s.frame, &zero, &zero});
  benchmark::DoNotOptimize(result.val);
}

void OutlineBaseline(benchmark::State& state) {
  if (const char* failure = StartGame()) return state.SkipWithError(failure);
  OutlineScene& s = Scene();
  QJRValue frameIndex(0.0), noRotation(0.0), white(kWhite), alpha(1.0);
  for (auto _ : state) {
    Frame(s, [&] {
      for (int i = 0; i < kOutlined; ++i) {
        for (int copy = 0; copy <= kPrecision; ++copy) {
          const double angle = kFullCircle * (copy / kPrecision);
          const double shift = copy < kPrecision ? kOutlineWidth : 0;
          QJRValue x(SpriteX(i) + shift * std::cos(angle)), y(SpriteY(i) - shift * std::sin(angle)), result;
          s_drawSpriteExt.Call(
              Global(), Global(), result,
              {&s.sprite, &frameIndex, &x, &y, &s.xscale, &s.yscale, &noRotation, &white, &alpha});
        }
      }
    });
  }
}

void Outlined(benchmark::State& state) {
  if (const char* failure = StartGame()) return state.SkipWithError(failure);
  OutlineScene& s = Scene();
  QJRValue frameIndex(0.0), noRotation(0.0), white(kWhite), alpha(1.0), red(kRed), width(kOutlineWidth),
      precision(kPrecision);
  for (auto _ : state) {
    Frame(s, [&] {
      for (int i = 0; i < kOutlined; ++i) {
        QJRValue x(SpriteX(i)), y(SpriteY(i)), result;
        RValue* args[] = {&s.sprite,   &frameIndex, &x,     &y,   &s.xscale, &s.yscale,
                          &noRotation, &white,      &alpha, &red, &width,    &precision};
        kzl_Script_draw_sprite_ext_with_outline(Global(), Global(), result, 12, args);
      }
    });
  }
}

}  // namespace

BENCHMARK(PelejaBaseline)
    ->Name("peleja_create_1e5/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(PelejaCreate)
    ->Name("peleja_create_1e5/sprite_peleja_create")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(OutlineBaseline)
    ->Name("outline_30x256/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(Outlined)
    ->Name("outline_30x256/draw_sprite_ext_with_outline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
