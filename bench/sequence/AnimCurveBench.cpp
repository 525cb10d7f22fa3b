// 10^6 evaluations of a curve channel with a 100-point cache, warmed up,
// against std::upper_bound plus the same interpolation over the same pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Sequence/AnimCurve.h"

namespace {

// The comma expression runs the initialisation before main, ahead of the first channel allocation.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kPoints = 100;
constexpr int kCalls = 1000000;

// Positions spread over [0, 1] in an order the branch predictor cannot learn.
std::vector<float> Positions() {
  // The size is a power of two, so the callers can wrap their index with & 4095.
  std::vector<float> xs(4096);
  uint32_t state = 12345;
  for (float& x : xs) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result lies in [0, 1) and does not round up to
    // 1.
    x = float(state >> 8) / float(1u << 24);
  }
  return xs;
}

CAnimCurveChannel* MakeChannel() {
  auto* channel = new CAnimCurveChannel();
  for (int i = 0; i < kPoints; ++i) {
    auto* point = new CCurvePoint();
    point->x = float(i) / float(kPoints - 1);
    point->value = std::sin(float(i) * 0.3f);
    channel->points.push_back(point);
  }
  return channel;
}

void Evaluate(benchmark::State& state) {
  CAnimCurveChannel* channel = MakeChannel();
  const std::vector<float> xs = Positions();
  channel->Evaluate(0.5f);  // builds the cache
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += channel->Evaluate(xs[size_t(i) & 4095]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Evaluate)->Name("animcurve_evaluate/channel")->Unit(benchmark::kMillisecond);

void Baseline(benchmark::State& state) {
  CAnimCurveChannel* channel = MakeChannel();
  int count = 0;
  const CCachedPoint* cached = channel->GetCachedPoints(&count);
  // Copies the channel's own cached pairs, so both benchmarks interpolate over the same points.
  const std::vector<CCachedPoint> points(cached, cached + count);
  const std::vector<float> xs = Positions();
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kCalls; ++i) {
      const float x = std::clamp(xs[size_t(i) & 4095], 0.0f, 1.0f);
      // Leaving out the first and last point keeps both after - 1 and after valid, given at least
      // two points. For points at 0, 0.5 and 1, x = 0.5 picks the pair 0.5 and 1, and x = 1 picks
      // the same pair.
      auto after = std::upper_bound(points.begin() + 1, points.end() - 1, x,
                                    [](float v, const CCachedPoint& p) { return v < p.x; });
      const CCachedPoint& a = *(after - 1);
      const CCachedPoint& b = *after;
      // Two points at the same x would divide by zero, so the first one's value is taken.
      sum += a.x == b.x ? a.value : a.value + (b.value - a.value) * (x - a.x) / (b.x - a.x);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Baseline)->Name("animcurve_evaluate/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
