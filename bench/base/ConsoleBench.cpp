// The cost of the console's line lock: 100k lines from 4 threads through the
// debug console into its "-debugoutput" file, against the same lines written
// the same way (the file opened for appending, one fprintf, closed) with no
// lock. Both files are /dev/null; standard output is switched off.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "Files/Base/Console.h"

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 25000;
constexpr const char* kSink = "/dev/null";

template <typename Write>
void FromFourThreads(benchmark::State& state, Write write) {
  g_fInhibitDefaultOutput = true;
  g_DebugConsoleOutput = true;
  g_DebugConsoleOutputFileName = kSink;
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&write, t] {
        for (int i = 0; i < kLinesPerThread; ++i) write(t, i);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
}

void ConsoleLines_baseline(benchmark::State& state) {
  FromFourThreads(state, [](int t, int i) {
    char line[4096];
    std::snprintf(line, sizeof line, "thread %d wrote line %d of the benchmark\n", t, i);
    std::FILE* file = std::fopen(kSink, "a+");
    if (file == nullptr) return;
    std::fprintf(file, "%s", line);
    std::fclose(file);
  });
}

void ConsoleLines_locked(benchmark::State& state) {
  FromFourThreads(state,
                  [](int t, int i) { dbg_csol->Output("thread %d wrote line %d of the benchmark\n", t, i); });
}

BENCHMARK(ConsoleLines_baseline)
    ->Name("ConsoleLines/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.3);
BENCHMARK(ConsoleLines_locked)
    ->Name("ConsoleLines/locked")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(0.3);

}  // namespace
