// 10k draw_sprite_ext calls per iteration into the vertex batch, as compiled
// code makes them (the built-in called by index with the addresses of its
// nine arguments), the OpenGL back end running on the recording OpenGL: its
// calls are logged and never reach a driver, and the draw itself only counts
// its vertices. What is timed is the CPU path of a sprite: the call's
// dispatch, the argument reads, culling, the texture-page entry's page, the
// vertex writes and the batch's flushes.
//
// "baseline" writes the same six textured vertices of each sprite (position,
// depth, colour word, texture coordinates) into a plain array: the vertices
// alone, which the per-sprite path cannot do without.
//
// Medians of three runs, each on one core (`taskset -c 6`) under the shared
// benchmark lock, the two binaries taken in turn (2026-12-17, load average
// 10 to 15 from builds on the other cores): before the quad lane and the
// quick sprite draw 327 us per 10k sprites, 7.38x the baseline (runs 7.38,
// 6.87, 7.78x); after 176 us, 3.80x (4.07, 3.80, 3.70x). Later the same day
// (load average 2 to 11) that binary gave 176 us, 4.02x (3.96, 4.04, 4.02x),
// and the one whose draw reads the arguments as numbers, tests the cull
// volume once, lets the batch's state changes close the quad lane and
// writes the quad four lanes at a time 155 us, 3.49x (3.55, 3.49, 3.42x).
// On 2026-12-18, three sets (load average 14 to 16, 9 to 10, 3 to 4): that
// build 161, 155 and 138 us, 3.52x (3.64, 3.52, 3.43x), 3.47x (3.25, 3.47,
// 3.72x) and 3.50x (3.50, 3.83, 3.46x); the one that keeps the page found
// for the next draw from it and asks the finiteness of a point only when the
// cull's lanes would cull it 153, 145 and 129 us, 3.31x (3.39, 3.28, 3.31x),
// 3.28x (3.28, 3.30, 3.19x) and 3.25x (3.30, 3.18, 3.25x); with the lane
// tested before room is taken (the last two sets) 145 and 128 us, 3.23x
// (3.23, 3.21, 3.37x) and 3.18x (3.16, 3.18, 3.30x). 247 instructions a
// sprite in the built-in where there were 272. What is left is spread over
// the call's dispatch and argument reads, the cull, the remaining checks and
// the vertex writes; the aim of 2x is not reached.
//
// The page here is opaque, so each flush also runs the batch's scan of every
// vertex's alpha (whether the draw may skip blending, added after the sets
// above): with the page's pixels at alpha 254 the row measured 3.9-4.0x
// where it measured 4.5-4.6x (unlocked runs, load average 7 to 12). Two
// sets on 2026-12-18 (three of each in turn; load average 7 to 6, then 6 to
// 5): that build 163 and 160 us, 3.60x (3.80, 3.60, 3.00x) and 3.70x (3.70,
// 3.70, 3.69x); the one whose quick form tests the sub-image's sign once and
// folds the colour's range test into the truncation 158 and 157 us, 3.70x
// (3.52, 3.70, 3.74x) and 3.64x (3.52, 3.64, 3.65x): 247 -> 243 instructions
// a sprite in the built-in (counted stepping one call), 2 % less time in the
// quieter set. Where the rest goes (runs with the draw stopped early,
// unlocked): the call and argument reads 1.5x the loop, the sprite's tests
// and the cull 0.5-0.7x more (the cull alone, turned off, showed no change),
// the white test, entry and page 0.4-0.6x, the lane and quad 1.1-1.4x (the
// loop's own stores), the alpha scan 0.6x.
//
// Why 2x is out of reach for this call: on 2026-12-18 (quiet, baseline 41
// us) the whole row measured 3.40x (3.40, 3.46, 3.38x); with the quick form
// returning as it is entered 0.70-0.72x, and returning once its nine values
// are read and converted (their sum stored so none is dropped) 1.69-1.73x.
// Reading nine arguments through their addresses, each kind tested, costs
// about what writing the six vertices does: with the writes costing what
// the loop's do, the call, its reads and the writes alone come to about 2.7x
// before any cull, page or batch work. Earlier that day, with the machine
// slower (baseline 53 us), the same three stops gave 1.05-1.12x, 1.77-1.95x
// and 4.20-4.39x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/common/opengl/RecordingGL.h"

namespace {

constexpr int kSprites = 10000;
constexpr int kSize = 32;
constexpr int kWidth = 1280, kHeight = 720;

struct Placed {
  float x, y;
};

// Spread over the window as the bunnymark's bunnies are: every one in view.
const std::vector<Placed>& Placements() {
  static const std::vector<Placed> placed = [] {
    std::vector<Placed> p;
    uint32_t seed = 12345;
    auto next = [&seed](float range) {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24) * range;
    };
    for (int i = 0; i < kSprites; ++i) p.push_back({next(kWidth - kSize), next(kHeight - kSize)});
    return p;
  }();
  return placed;
}

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

void Baseline(benchmark::State& state) {
  std::vector<Vertex> out(size_t(kSprites) * 6);
  constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
  for (auto _ : state) {
    Vertex* v = out.data();
    for (const Placed& p : Placements()) {
      const float xs[4] = {p.x, p.x + kSize, p.x + kSize, p.x};
      const float ys[4] = {p.y, p.y, p.y + kSize, p.y + kSize};
      const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
      for (int k : kOrder) *v++ = Vertex{xs[k], ys[k], 0.0f, 0xFFFFFFFFu, us[k], vs[k]};
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = double(out.size());
}

// Counts what the batch hands the driver, and nothing more.
long g_drawnVertices = 0;
long g_draws = 0;
void CountDrawArrays(GLenum, GLint, GLsizei count) {
  g_drawnVertices += count;
  ++g_draws;
}

// The back end on the recording OpenGL, a 1280 x 720 window seen whole, one
// 32 x 32 sprite on a page of its own; the sprite's index.
int OpenSpriteBackEnd() {
  static int sprite = -1;
  if (sprite >= 0) return sprite;
  RecordingGL_Install();
  RecordingGL_WithBuiltins();
  OpenGL_Install();
  Graphics::OpenWindow(nullptr, kWidth, kHeight, 0);
  g_States.Reset();
  VertexBatch_Flush();
  GR_D3D_Set_View_Port(0, 0, kWidth, kHeight);
  GR_D3D_Set_View_Area(0, 0, kWidth, kHeight, 0);
  g_GL.DrawArrays = CountDrawArrays;
  InitGraphicFunctions();
  GR_Texture_Init();
  Sprite_Init();
  const std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0xFFE8E8E8u);
  const int page =
      GR_Texture_Create_And_Fill(kSize, kSize, reinterpret_cast<const unsigned char*>(pixels.data()),
                                 unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  static QJTPageEntry entry{0, 0, kSize, kSize, 0, 0, kSize, kSize, kSize, kSize, int16_t(page)};
  static QJTPageEntry* entries[1] = {&entry};
  sprite = Sprite_AddEmpty();
  CSprite* data = Sprite_Data(sprite);
  data->i_width = data->i_height = kSize;
  data->i_numFrames = 1;
  data->ComputeCullRadius();
  data->i_pageEntries = entries;  // kept for the process's life
  RecordingGL_ClearCalls();
  return sprite;
}

void DrawSpriteExt(benchmark::State& state) {
  const int sprite = OpenSpriteBackEnd();
  static QJBuiltin drawSpriteExt("draw_sprite_ext");
  QJRValue index{double(sprite)}, subimg{0.0}, x{0.0}, y{0.0}, scale{1.0}, angle{0.0}, colour{16777215.0},
      alpha{1.0};
  QJRValue result;
  for (auto _ : state) {
    g_drawnVertices = g_draws = 0;
    for (const Placed& p : Placements()) {
      x.val = p.x;
      y.val = p.y;
      drawSpriteExt.Call(nullptr, nullptr, result,
                         {&index, &subimg, &x, &y, &scale, &scale, &angle, &colour, &alpha});
    }
    Graphics::Flush();
    RecordingGL_ClearCalls();
  }
  if (g_drawnVertices != long(kSprites) * 6) state.SkipWithError("not every sprite reached the batch");
  state.counters["vertices"] = double(g_drawnVertices);
  state.counters["draws"] = double(g_draws);
}

}  // namespace

BENCHMARK(Baseline)->Name("sprite_cpu_10k/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawSpriteExt)->Name("sprite_cpu_10k/draw_sprite_ext")->Unit(benchmark::kMicrosecond);
