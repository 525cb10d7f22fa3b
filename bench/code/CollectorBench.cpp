// The generational collector on a graph of a million structs held in arrays,
// a tenth of which is replaced every step, against Boehm GC running the same
// graph and churn.
//
//  - collector_pause: the main thread's time in DoGenerationalGC(-1) per
//    step, as ratios of the 100 us marking slice (p50, p99, max), with the
//    slices that only mark apart from those that finish marking and sweep
//    (the slice bounds marking; a sweep runs to its end in one step).
//  - objects_freed: the same number of steps and a final full collection
//    under both collectors; items per second are objects freed per second.
#include <benchmark/benchmark.h>
#include <gc.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SlotTable.h"
#include "Platform/Timing.h"

namespace {

constexpr int kBuckets = 1000;
constexpr int kPerBucket = 1000;
constexpr int kChurnPerStep = (kBuckets * kPerBucket) / 10;
constexpr int kFreedSteps = 5;
constexpr double kSliceMicroseconds = 100.0;

QJObjectBase* NewNode(double value) {
  QJObjectBase* node = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  node->Add(100000, value, MEMBER_DEFAULT);
  return node;
}

QJObjectBase* ContainerRoot() { return g_pGCObjectContainer; }

// The runner's graph: a root struct (a global object) holding one array of
// kBuckets arrays of kPerBucket structs.
class RunnerGraph {
 public:
  RunnerGraph() {
    if (g_pGCObjectContainer == nullptr) g_pGCObjectContainer = new GCObjectContainer();
    // The game's global object holds the container; here it is a root itself.
    GC_AddDynamicRootSource(ContainerRoot);
    m_root = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    AddGlobalObject(m_root);
    RValue outer;
    outer.kind = VALUE_ARRAY;
    outer.flags = 0;
    outer.pRefArray = ARRAY_RefAlloc(kBuckets);
    m_root->Add(100001, outer, MEMBER_DEFAULT);
    for (int b = 0; b < kBuckets; ++b) {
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
    for (int n = 0; n < kChurnPerStep; ++n) {
      RefDynamicArrayOfRValue* bucket = m_buckets[random() % kBuckets];
      Store(bucket, static_cast<int>(random() % kPerBucket), NewNode(n));
    }
  }

 private:
  static void Store(RefDynamicArrayOfRValue* bucket, int index, QJObjectBase* node) {
    RValue* element = &bucket->m_Array[index];
    if (element->Kind() == VALUE_OBJECT) GCCollectHint(element->pObj);
    RValue_SetObject(element, node);
    DeterminePotentialRoot(bucket->m_pOwner, node);
  }

  QJObjectBase* m_root;
  std::vector<RefDynamicArrayOfRValue*> m_buckets;
};

struct BoehmNode {
  BoehmNode* next;
  double value;
};

class BoehmGraph {
 public:
  BoehmGraph() {
    m_buckets = static_cast<BoehmNode***>(GC_MALLOC(sizeof(BoehmNode**) * kBuckets));
    for (int b = 0; b < kBuckets; ++b) {
      m_buckets[b] = static_cast<BoehmNode**>(GC_MALLOC(sizeof(BoehmNode*) * kPerBucket));
      for (int i = 0; i < kPerBucket; ++i) m_buckets[b][i] = NewBoehm(i);
    }
  }
  ~BoehmGraph() {
    m_buckets = nullptr;
    GC_gcollect();
  }
  void Churn(std::mt19937& random) {
    for (int n = 0; n < kChurnPerStep; ++n)
      m_buckets[random() % kBuckets][random() % kPerBucket] = NewBoehm(n);
  }

 private:
  static BoehmNode* NewBoehm(double value) {
    auto* node = static_cast<BoehmNode*>(GC_MALLOC(sizeof(BoehmNode)));
    node->value = value;
    return node;
  }
  BoehmNode*** m_buckets;
};

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

void CollectorPause(benchmark::State& state) {
  Timing_Init();
  StartGCThread();
  std::mt19937 random(7);
  RunnerGraph graph;
  // Warm up: the first collections promote the graph out of generation 0.
  for (int step = 0; step < 5; ++step) {
    graph.Churn(random);
    DoGenerationalGC(-1);
  }
  std::vector<double> all, markOnly, finishing;
  for (auto _ : state) {
    graph.Churn(random);
    const int64_t start = Timing_Time();
    DoGenerationalGC(-1);
    const double pause = static_cast<double>(Timing_Time() - start);
    all.push_back(pause);
    (g_GCstate == 1 ? markOnly : finishing).push_back(pause);
  }
  state.counters["p50_x_slice"] = Percentile(all, 0.5) / kSliceMicroseconds;
  state.counters["p99_x_slice"] = Percentile(all, 0.99) / kSliceMicroseconds;
  state.counters["max_x_slice"] = Percentile(all, 1.0) / kSliceMicroseconds;
  state.counters["mark_p99_x_slice"] = Percentile(markOnly, 0.99) / kSliceMicroseconds;
  state.counters["mark_max_x_slice"] = Percentile(markOnly, 1.0) / kSliceMicroseconds;
  state.counters["sweep_p50_x_slice"] = Percentile(finishing, 0.5) / kSliceMicroseconds;
  state.counters["sweep_max_x_slice"] = Percentile(finishing, 1.0) / kSliceMicroseconds;
  state.counters["mark_only_steps"] = static_cast<double>(markOnly.size());
}
BENCHMARK(CollectorPause)
    ->Name("collector_pause/generational")
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond);

void FreedBaseline(benchmark::State& state) {
  GC_INIT();
  std::mt19937 random(7);
  for (auto _ : state) {
    BoehmGraph graph;
    for (int step = 0; step < kFreedSteps; ++step) graph.Churn(random);
  }
  state.SetItemsProcessed(state.iterations() * (static_cast<int64_t>(kFreedSteps) * kChurnPerStep));
}
BENCHMARK(FreedBaseline)->Name("objects_freed/baseline")->Iterations(1)->Unit(benchmark::kMillisecond);

void FreedGenerational(benchmark::State& state) {
  Timing_Init();
  StartGCThread();
  std::mt19937 random(7);
  for (auto _ : state) {
    RunnerGraph graph;
    for (int step = 0; step < kFreedSteps; ++step) {
      graph.Churn(random);
      DoGenerationalGC(-1);
    }
  }
  state.SetItemsProcessed(state.iterations() * (static_cast<int64_t>(kFreedSteps) * kChurnPerStep));
}
BENCHMARK(FreedGenerational)
    ->Name("objects_freed/generational")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
