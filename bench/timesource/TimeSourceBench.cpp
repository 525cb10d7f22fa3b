// 10k time sources in three trees (under the global source, the game source
// and a created parent under the game source), periods of 1 to 7 frames,
// ticked and checked once per step, against a std::priority_queue of
// deadlines firing the same callbacks the same number of times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptRef.h"
#include "Files/TimeSource/TimeSources.h"

namespace {

// Initialised before main, so the memory manager is ready before a benchmark creates its first
// array or time source. The comma expression only supplies a value to initialise with.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kSources = 10000;
constexpr int kStepsPerIteration = 60;

int64_t g_calls = 0;
RValue& Count(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++g_calls;
  return result;
}
void CountPlain() { ++g_calls; }

// Cycles through 1 to 7: i = 6 gives 7 and i = 7 gives 1 again. Both benchmarks use it, which
// comes to about 3,700 callbacks per step.
int PeriodOf(int i) { return 1 + i % 7; }

void TimeSources(benchmark::State& state) {
  TimeSources_Init();
  TimeSources_Reset();
  QJRValue callback;
  QJSetScriptRef(&callback, Count, nullptr);
  QJRValue none;
  RValue_SetArray(&none, ARRAY_RefAlloc(0));
  const int parent =
      TimeSource_Create(TIME_SOURCE_GAME, 1000, TIME_SOURCE_UNITS_FRAMES, callback, &none, -1, 1);
  TimeSource_Start(parent);
  // Sources are dealt out in turn, so the global source gets 3334 children and the other two 3333
  // each.
  const int roots[] = {TIME_SOURCE_GLOBAL, TIME_SOURCE_GAME, parent};
  for (int i = 0; i < kSources; ++i) {
    const int id =
        TimeSource_Create(roots[i % 3], PeriodOf(i), TIME_SOURCE_UNITS_FRAMES, callback, &none, -1, 1);
    TimeSource_Start(id);
  }
  for (auto _ : state) {
    for (int step = 0; step < kStepsPerIteration; ++step) {
      TimeSources_TickFrame(16666);
      HandleTimeSources(16666);
    }
  }
  benchmark::DoNotOptimize(g_calls);
  // The library may call this function several times; without the reset the next call would start
  // with these sources still present.
  TimeSources_Reset();
}
BENCHMARK(TimeSources)->Name("time_sources/tree")->Unit(benchmark::kMillisecond);

// Ordered by step alone. With std::greater the queue keeps the earliest deadline on top.
struct Deadline {
  int64_t step;
  int period;
  bool operator>(const Deadline& other) const { return step > other.step; }
};

void Baseline(benchmark::State& state) {
  std::priority_queue<Deadline, std::vector<Deadline>, std::greater<>> queue;
  // A source of period 3 first fires at step 3, then at 6 and 9.
  for (int i = 0; i < kSources; ++i) queue.push({PeriodOf(i), PeriodOf(i)});
  int64_t now = 0;
  std::function<void()> callback = CountPlain;
  for (auto _ : state) {
    for (int step = 0; step < kStepsPerIteration; ++step) {
      ++now;
      // Every pop is followed by a push, so the queue is never empty here. Periods are at least 1,
      // so a deadline that was due moves past now and the loop ends.
      while (queue.top().step <= now) {
        Deadline due = queue.top();
        queue.pop();
        callback();
        due.step += due.period;
        queue.push(due);
      }
    }
  }
  benchmark::DoNotOptimize(g_calls);
}
BENCHMARK(Baseline)->Name("time_sources/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
