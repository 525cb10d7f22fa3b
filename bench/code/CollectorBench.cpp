// The generational collector on a graph of structs held in arrays, a tenth of
// which is replaced every step, against Boehm GC (incremental mode) running the
// same graph and churn.
//
//  - collector_pause/<live>: the main thread's time in DoGenerationalGC(-1) per
//    step over kMeasuredSteps steps after a warm-up, in milliseconds (p50, p99,
//    worst), at 10k, 100k and 1M live objects: wall-clock time, and the main
//    thread's own CPU time (cpu_*), which on a shared machine leaves out the
//    time the thread waited for a core. The live count afterwards shows that
//    the collector kept up with the churn, and the most live objects after any
//    measured step's churn (live_max) how large the heap grew meanwhile.
//    With it, the CPU time of the whole step (the churn's stores and
//    allocations, then the collection; step_cpu_*), to set beside
//  - collector_pause/boehm/<live>: the same steps under Boehm GC in
//    incremental mode, whose collection work runs inside its allocations:
//    the main thread's CPU time per step (churn and collection; step_cpu_*)
//    and the wall-clock time (step_*), as Boehm may mark on helper threads;
//    the 1M row only with COLLECTOR_BENCH_BOEHM_1M=1.
//  - objects_freed: the same steps and a final full collection under both
//    collectors; items per second are objects freed per second.
//  - full_collection/<live>: a full collection of a churned heap holding no
//    garbage, against Boehm's; cpu_ns_per_object is what marking costs.
// Objects come from the runner's block pools, as in the runner.
#include <benchmark/benchmark.h>
#include <gc.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Platform/Timing.h"

namespace {

constexpr int kPerBucket = 1000;
constexpr int kWarmUpSteps = 30;
constexpr int kMeasuredSteps = 600;
constexpr int kFreedSteps = 20;
constexpr int kFreedLive = 1000000;
// Full collections timed per full_collection row. Fixed, so the graph is built
// and churned once per row: left to the library, the row would run again with
// a larger count after a trial run, building the graph twice, and at 1M live
// objects that set-up costs many times the collections measured.
constexpr int kFullCollections = 5;

// The runner's small-block pools, as the runner starts them.
const bool g_memoryReady = (MemoryManager::Init(), true);

QJObjectBase* NewNode(double value) {
  QJObjectBase* node = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  node->Add(100000, value, MEMBER_DEFAULT);
  return node;
}

QJObjectBase* ContainerRoot() { return g_pGCObjectContainer; }

// The runner's graph: a root struct (a global object) holding one array of
// live / kPerBucket arrays of kPerBucket structs.
class RunnerGraph {
 public:
  explicit RunnerGraph(int live) : m_churn(live / 10) {
    if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
    // The game's global object holds the container; here it is a root itself.
    GC_AddDynamicRootSource(ContainerRoot);
    m_root = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    AddGlobalObject(m_root);
    const int buckets = live / kPerBucket;
    RValue outer;
    outer.kind = VALUE_ARRAY;
    outer.flags = 0;
    outer.pRefArray = ARRAY_RefAlloc(buckets);
    m_root->Add(100001, outer, MEMBER_DEFAULT);
    for (int b = 0; b < buckets; ++b) {
      RefDynamicArrayOfRValue* bucket = ARRAY_RefAlloc(kPerBucket);
      RValue* slot = &outer.pRefArray->m_Array[b];
      slot->kind = VALUE_ARRAY;
      slot->flags = 0;
      slot->pRefArray = bucket;
      DeterminePotentialRoot(outer.pRefArray->m_pOwner, bucket->m_pOwner);
      m_buckets.push_back(bucket);
      for (int i = 0; i < kPerBucket; ++i) Store(bucket, i, NewNode(i));
    }
    FREE_RValue(&outer);
  }
  ~RunnerGraph() {
    RemoveGlobalObject(m_root);
    DoFullGC();
    WaitForGCThread();
  }

  void Churn(std::mt19937& random) {
    const auto buckets = static_cast<uint32_t>(m_buckets.size());
    for (int n = 0; n < m_churn; ++n) {
      RefDynamicArrayOfRValue* bucket = m_buckets[random() % buckets];
      Store(bucket, static_cast<int>(random() % kPerBucket), NewNode(n));
    }
  }
  int churn() const { return m_churn; }

 private:
  static void Store(RefDynamicArrayOfRValue* bucket, int index, QJObjectBase* node) {
    RValue* element = &bucket->m_Array[index];
    if (element->Kind() == VALUE_OBJECT) GCCollectHint(element->pObj);
    RValue_SetObject(element, node);
    DeterminePotentialRoot(bucket->m_pOwner, node);
  }

  int m_churn;
  QJObjectBase* m_root;
  std::vector<RefDynamicArrayOfRValue*> m_buckets;
};

struct BoehmNode {
  BoehmNode* next;
  double value;
};

class BoehmGraph {
 public:
  explicit BoehmGraph(int live) : m_bucketCount(live / kPerBucket), m_churn(live / 10) {
    m_buckets =
        static_cast<BoehmNode***>(GC_MALLOC(sizeof(BoehmNode**) * static_cast<size_t>(m_bucketCount)));
    for (int b = 0; b < m_bucketCount; ++b) {
      m_buckets[b] = static_cast<BoehmNode**>(GC_MALLOC(sizeof(BoehmNode*) * kPerBucket));
      for (int i = 0; i < kPerBucket; ++i) m_buckets[b][i] = NewBoehm(i);
    }
  }
  ~BoehmGraph() {
    m_buckets = nullptr;
    GC_gcollect();
  }
  void Churn(std::mt19937& random) {
    for (int n = 0; n < m_churn; ++n) {
      m_buckets[random() % static_cast<uint32_t>(m_bucketCount)][random() % kPerBucket] = NewBoehm(n);
    }
  }

 private:
  static BoehmNode* NewBoehm(double value) {
    auto* node = static_cast<BoehmNode*>(GC_MALLOC(sizeof(BoehmNode)));
    node->value = value;
    return node;
  }
  int m_bucketCount;
  int m_churn;
  BoehmNode*** m_buckets;
};

// CPU time of the calling thread, microseconds.
int64_t ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// CPU time of the whole process (Boehm marks on helper threads), microseconds.
int64_t ProcessCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

// <prefix>mean_ms, <prefix>p50_ms, <prefix>p99_ms and <prefix>worst_ms of
// per-step times: how far the slow steps lie above the mean shows how evenly
// the work is spread.
void ReportPercentiles(benchmark::State& state, const std::string& prefix,
                       const std::vector<double>& samples) {
  double sum = 0;
  for (double sample : samples) sum += sample;
  state.counters[prefix + "mean_ms"] = samples.empty() ? 0 : sum / static_cast<double>(samples.size());
  state.counters[prefix + "p50_ms"] = Percentile(samples, 0.5);
  state.counters[prefix + "p99_ms"] = Percentile(samples, 0.99);
  state.counters[prefix + "worst_ms"] = Percentile(samples, 1.0);
}

void CollectorPause(benchmark::State& state) {
  Timing_Init();
  StartGCThread();
  std::mt19937 random(7);
  const int live = static_cast<int>(state.range(0));
  std::vector<double> pauses;
  std::vector<double> cpuPauses;
  std::vector<double> cpuSteps;
  int liveAfter = 0;
  int liveMost = 0;
  for (auto _ : state) {
    RunnerGraph graph(live);
    // Warm up: the first collections promote the graph out of generation 0.
    for (int step = 0; step < kWarmUpSteps; ++step) {
      graph.Churn(random);
      DoGenerationalGC(-1);
    }
    for (int step = 0; step < kMeasuredSteps; ++step) {
      const int64_t stepStart = ThreadCpuMicroseconds();
      graph.Churn(random);
      liveMost = std::max(liveMost, g_slotObjects.liveCount());
      const int64_t start = Timing_Time();
      const int64_t cpuStart = ThreadCpuMicroseconds();
      DoGenerationalGC(-1);
      const int64_t cpuEnd = ThreadCpuMicroseconds();
      cpuPauses.push_back(static_cast<double>(cpuEnd - cpuStart) / 1000.0);
      cpuSteps.push_back(static_cast<double>(cpuEnd - stepStart) / 1000.0);
      pauses.push_back(static_cast<double>(Timing_Time() - start) / 1000.0);
    }
    liveAfter = g_slotObjects.liveCount();
  }
  ReportPercentiles(state, "", pauses);
  ReportPercentiles(state, "cpu_", cpuPauses);
  ReportPercentiles(state, "step_cpu_", cpuSteps);
  state.counters["live_after"] = liveAfter;
  state.counters["live_max"] = liveMost;
}
BENCHMARK(CollectorPause)
    ->Name("collector_pause")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Process CPU time since cpuStart per iteration and object, in ns: the
// collector thread's share counts too.
void CountCpuPerObject(benchmark::State& state, int64_t cpuStart, int objects) {
  state.counters["cpu_ns_per_object"] = static_cast<double>(ProcessCpuMicroseconds() - cpuStart) * 1000.0 /
                                        (static_cast<double>(state.iterations()) * objects);
}

// A full collection of a heap with no garbage: nearly all of it is marking,
// so the time per live object is what marking costs, against Boehm's full
// collection of the same graph. The graph is churned first, so its objects
// lie scattered over the heap as they do after a game has run a while.
void MarkAllBaseline(benchmark::State& state) {
  GC_INIT();
  std::mt19937 random(7);
  const int live = static_cast<int>(state.range(0));
  BoehmGraph graph(live);
  for (int step = 0; step < kWarmUpSteps; ++step) graph.Churn(random);
  GC_gcollect();
  const int64_t cpuStart = ProcessCpuMicroseconds();
  for (auto _ : state) GC_gcollect();
  CountCpuPerObject(state, cpuStart, live);
}
BENCHMARK(MarkAllBaseline)
    ->Name("full_collection/baseline")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(kFullCollections)
    ->Unit(benchmark::kMillisecond);

void MarkAllGenerational(benchmark::State& state) {
  Timing_Init();
  const int live = static_cast<int>(state.range(0));
  StartGCThread();
  std::mt19937 random(7);
  RunnerGraph graph(live);
  for (int step = 0; step < kWarmUpSteps; ++step) {
    graph.Churn(random);
    DoGenerationalGC(-1);
  }
  DoGenerationalGC(4);
  WaitForGCThread();
  const int marked = g_slotObjects.liveCount();
  const int64_t cpuStart = ProcessCpuMicroseconds();
  for (auto _ : state) DoGenerationalGC(4);
  state.counters["live"] = marked;
  CountCpuPerObject(state, cpuStart, marked);
}
BENCHMARK(MarkAllGenerational)
    ->Name("full_collection/generational")
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(kFullCollections)
    ->Unit(benchmark::kMillisecond);

void FreedBaseline(benchmark::State& state) {
  GC_INIT();
  GC_enable_incremental();
  std::mt19937 random(7);
  for (auto _ : state) {
    BoehmGraph graph(kFreedLive);
    for (int step = 0; step < kFreedSteps; ++step) graph.Churn(random);
  }
  state.SetItemsProcessed(state.iterations() * (static_cast<int64_t>(kFreedSteps) * (kFreedLive / 10)));
}
BENCHMARK(FreedBaseline)->Name("objects_freed/baseline")->Iterations(1)->Unit(benchmark::kMillisecond);

void FreedGenerational(benchmark::State& state) {
  Timing_Init();
  StartGCThread();
  std::mt19937 random(7);
  for (auto _ : state) {
    RunnerGraph graph(kFreedLive);
    for (int step = 0; step < kFreedSteps; ++step) {
      graph.Churn(random);
      DoGenerationalGC(-1);
    }
  }
  state.SetItemsProcessed(state.iterations() * (static_cast<int64_t>(kFreedSteps) * (kFreedLive / 10)));
}
BENCHMARK(FreedGenerational)
    ->Name("objects_freed/generational")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Registered after the rows that run Boehm without incremental mode: once
// switched on, it stays on for the rest of the process.
void BoehmPause(benchmark::State& state) {
  Timing_Init();
  GC_INIT();
  GC_enable_incremental();
  std::mt19937 random(7);
  const int live = static_cast<int>(state.range(0));
  std::vector<double> steps;
  std::vector<double> cpuSteps;
  for (auto _ : state) {
    BoehmGraph graph(live);
    for (int step = 0; step < kWarmUpSteps; ++step) graph.Churn(random);
    for (int step = 0; step < kMeasuredSteps; ++step) {
      const int64_t start = Timing_Time();
      const int64_t cpuStart = ThreadCpuMicroseconds();
      graph.Churn(random);
      cpuSteps.push_back(static_cast<double>(ThreadCpuMicroseconds() - cpuStart) / 1000.0);
      steps.push_back(static_cast<double>(Timing_Time() - start) / 1000.0);
    }
  }
  // Wall-clock time as well: Boehm may mark on helper threads.
  ReportPercentiles(state, "step_", steps);
  ReportPercentiles(state, "step_cpu_", cpuSteps);
}
// The 1M row takes over a minute (Boehm's write barrier traps a page write
// per page after each increment), so it runs only when asked for with
// COLLECTOR_BENCH_BOEHM_1M=1.
const bool g_boehmPauseRegistered = [] {
  benchmark::internal::Benchmark* rows = benchmark::RegisterBenchmark("collector_pause/boehm", BoehmPause);
  rows->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
  if (std::getenv("COLLECTOR_BENCH_BOEHM_1M") != nullptr) rows->Arg(1000000);
  return true;
}();

}  // namespace
