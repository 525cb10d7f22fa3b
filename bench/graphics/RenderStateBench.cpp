// State requests toggled between draws: 1e6 requests per iteration, four per
// draw (blending off and on again, the alpha test on and off again), with the
// batch flushed after each draw, on the recording back end.
//
// The baseline is a pass-through manager that hands every request straight to
// the back end; the manager sends only what differs from the applied state,
// so here it sends no state at all. Both make the same flushes. The counter
// "state_calls" is what reached the back end per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

constexpr int kRequests = 1000000;
constexpr int kRequestsPerDraw = 4;

// Forwards every request; the flush has nothing of its own to apply.
struct PassThroughStates {
  void SetRenderState(eRenderState state, uint32_t value) { Graphics::SetRenderState(state, value); }
};

template <typename States>
void ToggleBetweenDraws(benchmark::State& state, States& states) {
  ScopedRecordingGraphics graphics;
  g_States.Force();
  // Room for the baseline's log, so neither variant times the log growing.
  graphics->calls.reserve(kRequests + kRequests / kRequestsPerDraw + 200);
  size_t stateCalls = 0;
  for (auto _ : state) {
    graphics->ClearLog();
    for (int draw = 0; draw < kRequests / kRequestsPerDraw; ++draw) {
      states.SetRenderState(eRenderState_AlphaBlendEnable, 0);
      states.SetRenderState(eRenderState_AlphaBlendEnable, 1);
      states.SetRenderState(eRenderState_AlphaTestEnable, 1);
      states.SetRenderState(eRenderState_AlphaTestEnable, 0);
      Graphics::Flush();
    }
    stateCalls = graphics->Count(GraphicsOp::SetRenderState);
    benchmark::DoNotOptimize(graphics->calls.data());
  }
  state.counters["state_calls"] = double(stateCalls);
}

void TogglePassThrough(benchmark::State& state) {
  PassThroughStates states;
  ToggleBetweenDraws(state, states);
}

void ToggleManager(benchmark::State& state) { ToggleBetweenDraws(state, g_States); }

}  // namespace

BENCHMARK(TogglePassThrough)
    ->Name("state_toggles/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(ToggleManager)->Name("state_toggles/manager")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
