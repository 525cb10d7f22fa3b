// The generator and the geometry direct entries against the standard library
// doing the same work: std::mt19937 with its distributions for the draws,
// bare atan2f and cosf (the floor) for direction and length-direction.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "Files/Base/QJRandom.h"
#include "Files/Function/Math/GeometryBuiltins.h"
#include "Files/Function/Math/RandomBuiltins.h"

namespace {

constexpr int kBatch = 1000000;

// 1e8 reals in [0, 1).
void RealBaseline(benchmark::State& state) {
  std::mt19937 engine(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double sum = 0;
  for (int i = 0; i < kBatch; ++i) sum += unit(engine);  // warm-up, untimed
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sum += unit(engine);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(RealBaseline)->Name("random_real/baseline")->Iterations(100);

void RealRunner(benchmark::State& state) {
  InitRandom(1);
  double sum = 0;
  for (int i = 0; i < kBatch; ++i) sum += fQJRandom(1.0);  // warm-up, untimed
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sum += fQJRandom(1.0);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(RealRunner)->Name("random_real/fQJRandom")->Iterations(100);

// 1e7 whole numbers between -500 and 1500.
void IntegerBaseline(benchmark::State& state) {
  std::mt19937 engine(1);
  std::uniform_int_distribution<int64_t> range(-500, 1500);
  int64_t sum = 0;
  for (int i = 0; i < kBatch; ++i) sum += range(engine);  // warm-up, untimed
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sum += range(engine);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(IntegerBaseline)->Name("irandom_range/baseline")->Iterations(10);

void IntegerRunner(benchmark::State& state) {
  InitRandom(1);
  double sum = 0;
  for (int i = 0; i < kBatch; ++i) sum += QJKZL_irandom_range(1500, -500);  // warm-up, untimed
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sum += QJKZL_irandom_range(1500, -500);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(IntegerRunner)->Name("irandom_range/direct")->Iterations(10);

// Directions from the origin to 1000 points around it.
void DirectionBaseline(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      sum += std::atan2(static_cast<float>(i % 37) - 18, static_cast<float>(i % 41) - 20);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(DirectionBaseline)->Name("point_direction/baseline")->MinWarmUpTime(0.2);

void DirectionRunner(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      sum += QJKZL_point_direction(0, 0, static_cast<float>(i % 41) - 20, static_cast<float>(i % 37) - 18);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(DirectionRunner)->Name("point_direction/direct")->MinWarmUpTime(0.2);

// x parts of 1000 vectors of length 10 in directions 0.36 degrees apart.
void LengthDirBaseline(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      sum += 10.0f * std::cos(static_cast<float>(i) * 0.36f * 3.14159274f / 180.0f);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(LengthDirBaseline)->Name("lengthdir_x/baseline")->MinWarmUpTime(0.2);

void LengthDirRunner(benchmark::State& state) {
  float sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum += QJKZL_lengthdir_x(10.0f, static_cast<float>(i) * 0.36f);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(LengthDirRunner)->Name("lengthdir_x/direct")->MinWarmUpTime(0.2);

}  // namespace
