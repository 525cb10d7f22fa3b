// One library tick over 128 live voices, 64 emitters and 128 ramps, against
// OpenAL Soft (the baseline) receiving the same source updates.
#include <benchmark/benchmark.h>

#include "TickScenes.h"

static void BM_TickQjal(benchmark::State& state) {
  auto scene = MakeQjalTickScene();
  for (auto _ : state) scene->Tick();
}
BENCHMARK(BM_TickQjal)->Name("tick/qjal/128");

static void BM_TickOpenAl(benchmark::State& state) {
  auto scene = MakeOpenAlTickScene();
  if (!scene) {
    state.SkipWithError("OpenAL Soft loopback device unavailable");
    return;
  }
  for (auto _ : state) scene->Tick();
}
BENCHMARK(BM_TickOpenAl)->Name("tick/baseline/128");
