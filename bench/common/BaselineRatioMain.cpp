// Entry point of every bench_* program: runs the benchmarks as usual, then
// prints each one's time as a ratio against its group's baseline.
//
// Naming convention: "<group>/<variant>[/<args>...]". The variant named
// "baseline" is the reference of its group; every other variant with the same
// group and arguments is printed as "<name>: <ratio>x baseline".
//
// A benchmark run with repetitions is represented by their median.
//
// A benchmark measured against fixed aims rather than a baseline reports
// counters "<figure>" and "<figure>_aim"; each such pair is printed as
// "<name>/<figure>: <ratio>x aim".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Split {
  std::string group;
  std::string variant;
  std::string args;
};

Split SplitName(const std::string& name) {
  Split s;
  size_t first = name.find('/');
  if (first == std::string::npos) {
    s.group = name;
    return s;
  }
  s.group = name.substr(0, first);
  size_t second = name.find('/', first + 1);
  if (second == std::string::npos) {
    s.variant = name.substr(first + 1);
  } else {
    s.variant = name.substr(first + 1, second - first - 1);
    s.args = name.substr(second);
  }
  return s;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions, the median of them stands for the benchmark.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[run.run_name.str()] = run.GetAdjustedRealTime();
        continue;
      }
      if (run.run_type != Run::RT_Iteration) continue;
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      for (const auto& [figure, counter] : run.counters) {
        auto aim = run.counters.find(figure + "_aim");
        if (aim != run.counters.end() && aim->second.value > 0)
          aims_[run.benchmark_name() + "/" + figure] = counter.value / aim->second.value;
      }
    }
  }

  void PrintRatios() const {
    std::map<std::string, double> times = times_;
    for (const auto& [name, time] : medians_) times[name] = time;
    std::map<std::string, double> baselines;
    for (const auto& [name, time] : times) {
      Split s = SplitName(name);
      if (s.variant == "baseline") baselines[s.group + s.args] = time;
    }
    bool header = false;
    for (const auto& [name, time] : times) {
      Split s = SplitName(name);
      if (s.variant == "baseline") continue;
      auto it = baselines.find(s.group + s.args);
      if (it == baselines.end() || it->second <= 0) continue;
      if (!header) {
        std::printf("\nRatios against baseline (lower is faster):\n");
        header = true;
      }
      std::printf("  %-60s %8.3fx baseline\n", name.c_str(), time / it->second);
    }
    if (aims_.empty()) return;
    std::printf("\nRatios against aims (at most 1 meets the aim):\n");
    for (const auto& [name, ratio] : aims_) std::printf("  %-60s %8.3fx aim\n", name.c_str(), ratio);
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;  // of repeated benchmarks, by name
  std::map<std::string, double> aims_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
