// Positions along a smooth path of 1k points: 10k queries spread over the
// whole length, as every path follower asks once per step. The baseline is
// the same binary search and interpolation over plain arrays of the
// internal points' lengths, positions and speeds; the linear scan shows what
// reading the segment from the start would cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Path/Path.h"

namespace {

constexpr int kPoints = 1000;
constexpr int kQueries = 10000;

// Built once, on the first call, and shared by all three benches, so they measure the same
// geometry.
const CPath& SmoothPath() {
  static CPath path = [] {
    CPath made;
    made.SetClosed(false);
    made.SetKind(PATH_KIND_SMOOTH);
    made.SetPrecision(4);
    // x advances 40 per point while y swings within 200 either side of zero; speed cycles through
    // 50, 60, up to 110 every seven points.
    for (int i = 0; i < kPoints; ++i)
      made.AddPoint(float(i) * 40.0f, 200.0f * std::sin(float(i) * 0.7f), 50.0f + float(i % 7) * 10.0f);
    return made;
  }();
  return path;
}

// The half offset takes the middle of each of the kQueries equal slices: query 0 gives 0.00005 and
// query 9999 gives 0.99995, so neither end is hit exactly.
float Fraction(int query) { return (float(query) + 0.5f) / float(kQueries); }

struct PlainPolyline {
  std::vector<float> l, x, y, speed;
  float length;
};

const PlainPolyline& Plain() {
  static PlainPolyline plain = [] {
    PlainPolyline made;
    for (const PathInternalPoint& point : SmoothPath().InternalPoints()) {
      made.l.push_back(point.l);
      made.x.push_back(point.x);
      made.y.push_back(point.y);
      made.speed.push_back(point.speed);
    }
    made.length = SmoothPath().GetPathLength();
    return made;
  }();
  return plain;
}

// Reads s + 1, so s must be at most size - 2. Returns x + y + speed in one sum, the same total
// PositionPath adds up per query.
float Interpolate(const PlainPolyline& plain, size_t s, float d) {
  const float span = plain.l[s + 1] - plain.l[s];
  // Two points at the same length would divide by zero; the first one's values are used instead.
  const float f = span == 0.0f ? 0.0f : (d - plain.l[s]) / span;
  return plain.x[s] + (plain.x[s + 1] - plain.x[s]) * f + plain.y[s] + (plain.y[s + 1] - plain.y[s]) * f +
         plain.speed[s] + (plain.speed[s + 1] - plain.speed[s]) * f;
}

void PositionBaseline(benchmark::State& state) {
  // Fetched before the loop so that building the arrays is not timed.
  const PlainPolyline& plain = Plain();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int q = 0; q < kQueries; ++q) {
      const float d = Fraction(q) * plain.length;
      // Leaving out the first and last points keeps s within 0 and size - 2. With lengths 0, 10,
      // 20, 30, d = 10 finds 20 at index 2, so s = 1; d = 30 finds nothing and still gives s = 2.
      const size_t s =
          size_t(std::upper_bound(plain.l.begin() + 1, plain.l.end() - 1, d) - plain.l.begin()) - 1;
      sum += Interpolate(plain, s, d);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void PositionLinearScan(benchmark::State& state) {
  const PlainPolyline& plain = Plain();
  const size_t count = plain.l.size();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int q = 0; q < kQueries; ++q) {
      const float d = Fraction(q) * plain.length;
      // Stands when no interior point lies beyond d: the last segment, as in the binary search.
      size_t s = count - 2;
      for (size_t j = 1; j + 1 < count; ++j) {
        if (d < plain.l[j]) {
          s = j - 1;
          break;
        }
      }
      sum += Interpolate(plain, s, d);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void PositionPath(benchmark::State& state) {
  const CPath& path = SmoothPath();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int q = 0; q < kQueries; ++q) {
      const PathPoint at = path.GetPosition(Fraction(q));
      sum += at.x + at.y + at.speed;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(PositionBaseline)->Name("path_position/baseline");
BENCHMARK(PositionPath)->Name("path_position/cpath");
BENCHMARK(PositionLinearScan)->Name("path_position/linear_scan");
