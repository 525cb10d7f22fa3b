// The frame loop's own cost per frame: MainLoop_Process with an empty step,
// the null display and no waiting, against a bare loop calling DoAStep with
// the same empty step. The difference is the timing, time-source tick,
// counters, buffer mutex and graphics brackets of a frame.
#include <benchmark/benchmark.h>

#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "Files/TimeSource/TimeSources.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kFramesPerIteration = 1000;
int64_t g_steps = 0;

void EmptyStep(DefaultSteps&) { ++g_steps; }

void Prepare() {
  Timing_Init();
  TimeSources_Init();
  GameTimer_Reset();
  g_GameTimer.SetFrameRate(60);
  FrameLoop_Reset();
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  INITIALIZE_Run_Global();
  Run_Running = true;
  if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  SetStepFunction(EmptyStep);
}

void Frames(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    int64_t answered = 0;
    for (int i = 0; i < kFramesPerIteration; ++i) answered += MainLoop_Process();
    benchmark::DoNotOptimize(answered);
  }
  benchmark::DoNotOptimize(g_steps);
}
BENCHMARK(Frames)->Name("frame/main_loop")->Unit(benchmark::kMicrosecond);

void Baseline(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerIteration; ++i) DoAStep();
    benchmark::DoNotOptimize(g_steps);
  }
}
BENCHMARK(Baseline)->Name("frame/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
