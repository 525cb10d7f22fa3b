// One render block of 128 voices and 2 buses: this library against OpenAL
// Soft's loopback device (the baseline) rendering the same voices.
#include <benchmark/benchmark.h>

#include "RenderScenes.h"

static void BM_RenderQjal(benchmark::State& state) {
  auto scene = MakeQjalScene();
  for (auto _ : state) scene->RenderBlock();
}
BENCHMARK(BM_RenderQjal)->Name("render/qjal/128");

static void BM_RenderOpenAl(benchmark::State& state) {
  auto scene = MakeOpenAlScene();
  if (!scene) {
    state.SkipWithError("OpenAL Soft loopback device unavailable");
    return;
  }
  for (auto _ : state) scene->RenderBlock();
}
BENCHMARK(BM_RenderOpenAl)->Name("render/baseline/128");
