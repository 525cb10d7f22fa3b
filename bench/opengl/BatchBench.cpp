// 100k textured one-pixel quads per frame (two triangles of layout 24 each),
// drawn on Mesa's software renderer; a frame ends by reading a pixel back, so
// the driver's work is inside the timing.
//
// Variants per group: "baseline" writes the same vertices into one client
// array and issues one glDrawArrays per texture run (the floor any batching
// can reach); "batch" goes through the vertex batch as drawing code does;
// "per_quad" issues one glDrawArrays per quad (no batching). Groups: one
// texture for every quad, and two textures alternating quad by quad (every
// run is one quad long, so the floor draws per quad too). Counter
// "draw_calls" is the draws of one frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchContext.h"

namespace {

constexpr int kQuads = 100000;
constexpr int kVertsPerQuad = 6;

struct Vertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

Texture* g_textures[2];
void* TextureOf(int quad, bool alternate) { return g_textures[alternate ? (quad & 1) : 0]; }

Texture* SolidTexture(uint32_t colour) {
  const uint32_t pixels[4] = {colour, colour, colour, colour};
  return Graphics::CreateTextureFromData(pixels, sizeof pixels, 2, 2, nullptr, eTextureFormat_RGBA8, 0);
}

void WriteQuad(Vertex* v, int quad) {
  const float x = float(quad % 64), y = float((quad / 64) % 48);
  const float corners[6][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
  for (int i = 0; i < kVertsPerQuad; ++i) v[i] = Vertex{corners[i][0], corners[i][1], 0, 0xFFFFFFFF, 0, 0};
}

bool Prepare(benchmark::State& state) {
  if (!OpenBenchContext(state)) return false;
  static bool made = false;
  if (!made) {
    g_textures[0] = SolidTexture(0xFF0000FF);
    g_textures[1] = SolidTexture(0xFF00FF00);
    made = true;
  }
  return true;
}

void EndFrame(benchmark::State& state, int draws) {
  benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  state.counters["draw_calls"] = double(draws);
}

void Floor(benchmark::State& state, bool alternate) {
  if (!Prepare(state)) return;
  std::vector<Vertex> vertices(size_t(kQuads) * kVertsPerQuad);
  int draws = 0;
  for (auto _ : state) {
    draws = 0;
    int runStart = 0;
    for (int quad = 0; quad < kQuads; ++quad) {
      WriteQuad(&vertices[size_t(quad) * kVertsPerQuad], quad);
      const bool runEnds = quad + 1 == kQuads || TextureOf(quad + 1, alternate) != TextureOf(quad, alternate);
      if (!runEnds) continue;
      Graphics::SetTexture(0, TextureOf(quad, alternate));
      _DrawArray(kPrimTriangleList, (quad + 1 - runStart) * kVertsPerQuad, 0,
                 &vertices[size_t(runStart) * kVertsPerQuad], 24);
      ++draws;
      runStart = quad + 1;
    }
    EndFrame(state, draws);
  }
}

void Batched(benchmark::State& state, bool alternate) {
  if (!Prepare(state)) return;
  int draws = 0;
  for (auto _ : state) {
    const int before = g_numVertexBatches;
    for (int quad = 0; quad < kQuads; ++quad) {
      WriteQuad(
          static_cast<Vertex*>(VertexBatch_AllocVerts(kPrimTriangleList, TextureOf(quad, alternate), 24, 6)),
          quad);
    }
    VertexBatch_Flush();
    draws = g_numVertexBatches - before;
    EndFrame(state, draws);
  }
}

void PerQuad(benchmark::State& state, bool alternate) {
  if (!Prepare(state)) return;
  Vertex quadVertices[kVertsPerQuad];
  for (auto _ : state) {
    for (int quad = 0; quad < kQuads; ++quad) {
      WriteQuad(quadVertices, quad);
      Graphics::SetTexture(0, TextureOf(quad, alternate));
      _DrawArray(kPrimTriangleList, kVertsPerQuad, 0, quadVertices, 24);
    }
    EndFrame(state, kQuads);
  }
}

void OneTextureFloor(benchmark::State& state) { Floor(state, false); }
void OneTextureBatch(benchmark::State& state) { Batched(state, false); }
void OneTexturePerQuad(benchmark::State& state) { PerQuad(state, false); }
void TwoTexturesFloor(benchmark::State& state) { Floor(state, true); }
void TwoTexturesBatch(benchmark::State& state) { Batched(state, true); }
void TwoTexturesPerQuad(benchmark::State& state) { PerQuad(state, true); }

}  // namespace

BENCHMARK(OneTextureFloor)
    ->Name("quads_one_texture/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(OneTextureBatch)
    ->Name("quads_one_texture/batch")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(OneTexturePerQuad)
    ->Name("quads_one_texture/per_quad")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(TwoTexturesFloor)
    ->Name("quads_two_textures/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(TwoTexturesBatch)
    ->Name("quads_two_textures/batch")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(TwoTexturesPerQuad)
    ->Name("quads_two_textures/per_quad")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5);
