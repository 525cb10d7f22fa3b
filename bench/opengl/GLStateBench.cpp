// State requests toggled between draws on the OpenGL back end: 1e6 requests
// per iteration, four per draw (blending off and on again, the source blend
// factor to "one" and back), the batch flushed after each draw.
//
// The baseline makes the raw OpenGL call for every request (glDisable /
// glEnable, glBlendFuncSeparate); the manager sends only what differs from
// the applied state when the flush comes, so here nothing reaches OpenGL.
#include <benchmark/benchmark.h>

#include "BenchContext.h"

namespace {

constexpr int kRequests = 1000000;
constexpr int kRequestsPerDraw = 4;

void RawCalls(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  for (auto _ : state) {
    for (int draw = 0; draw < kRequests / kRequestsPerDraw; ++draw) {
      g_GL.Disable(GL_BLEND);
      g_GL.Enable(GL_BLEND);
      g_GL.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      g_GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      Graphics::Flush();
    }
    benchmark::DoNotOptimize(g_GL.GetError());
  }
}

void Manager(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  for (auto _ : state) {
    for (int draw = 0; draw < kRequests / kRequestsPerDraw; ++draw) {
      g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
      g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
      g_States.SetRenderState(eRenderState_SrcBlend, 2);
      g_States.SetRenderState(eRenderState_SrcBlend, 5);
      Graphics::Flush();
    }
    benchmark::DoNotOptimize(g_GL.GetError());
  }
}

}  // namespace

BENCHMARK(RawCalls)->Name("gl_state_toggles/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(Manager)->Name("gl_state_toggles/manager")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
