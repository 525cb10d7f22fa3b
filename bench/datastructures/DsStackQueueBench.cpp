// 1e6 pushes then pops, and 1e6 enqueues then dequeues, of numbers through
// CDS_Stack and CDS_Queue against std::vector and std::deque (the baselines)
// doing the same. The structures keep script values in slots grown by 16 and
// a queue compacts its head now and then; this shows what that costs.
//
// enqueue_dequeue is not within its 3x of the baseline. Three pinned runs
// each: 2.92, 3.50, 4.07x (median 3.50) at load average 4; 3.38, 3.96,
// 4.71x (median 3.96; CPU time 3.86-4.00x) at load average 22-28. The
// queue takes 8.3-9.0 ms of CPU a pass, the deque 2.0-2.5 ms.
// The profile (perf, release, pinned, call graphs) says what stops it, and
// it is not the 16 MB slot block: page faults are 1.8 % of the queue's time
// and realloc 1.8 %; one queue kept across passes (Clear, its block kept)
// runs as slow as a new queue each pass, so keeping a freed large block
// would not move the row. 84 % of the time is the enqueue and dequeue loops
// themselves (inlined here): the dequeue's read of a slot long out of the
// cache and the number 0 it leaves there for renumbering (a third), and the
// enqueue's store path, which checks the value's kind and the proxy and
// keeps the structure's fields in memory across the growth call. The other
// 12 % is DsSlotArray::Resize, called every 16 enqueues to zero the slots
// the next ones overwrite; zeroing 256 at a time saved nothing measurable.
// Each slot is written three times (zeroed, the value, the 0 a dequeue
// leaves) where the deque writes it once: that, and the per-value checks,
// are the gap. Closing it needs a queue whose dequeue leaves no 0 behind,
// which the renumbering by moving the base relies on.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"

namespace {

constexpr int kValues = 1000000;

// The C library hands a heap's freed top back to the system and faults it in
// again on the next pass until a large block has been freed once (its trim
// threshold then rises). The structures free their large slot block on their
// first pass; the deque, made only of small blocks, would run fast or 50
// times slower depending on what ran before it. One large block freed up
// front starts both queue rows from the same heap.
void SettleHeap() {
  void* block = std::malloc(sizeof(RValue) * kValues);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

void ConfigureStackQueue(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

void VectorPushPop(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<RValue> stack;
    for (int i = 0; i < kValues; ++i) stack.push_back(QJRValue(static_cast<double>(i)));
    double sum = 0;
    while (!stack.empty()) {
      sum += stack.back().val;
      stack.pop_back();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void StackPushPop(benchmark::State& state) {
  for (auto _ : state) {
    CDS_Stack stack;
    for (int i = 0; i < kValues; ++i) {
      const QJRValue value(static_cast<double>(i));
      stack.Push(&value);
    }
    double sum = 0;
    while (RValue* slot = stack.Pop()) {
      sum += slot->val;
      RValue_SetReal(slot, 0.0);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void DequeEnqueueDequeue(benchmark::State& state) {
  SettleHeap();
  for (auto _ : state) {
    std::deque<RValue> queue;
    for (int i = 0; i < kValues; ++i) queue.push_back(QJRValue(static_cast<double>(i)));
    double sum = 0;
    while (!queue.empty()) {
      sum += queue.front().val;
      queue.pop_front();
    }
    benchmark::DoNotOptimize(sum);
  }
}

void QueueEnqueueDequeue(benchmark::State& state) {
  SettleHeap();
  for (auto _ : state) {
    CDS_Queue queue;
    for (int i = 0; i < kValues; ++i) {
      const QJRValue value(static_cast<double>(i));
      queue.Enqueue(&value);
    }
    double sum = 0;
    while (RValue* slot = queue.Dequeue()) {
      sum += slot->val;
      RValue_SetReal(slot, 0.0);
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(VectorPushPop)->Name("push_pop/baseline")->Apply(ConfigureStackQueue);
BENCHMARK(StackPushPop)->Name("push_pop/ds_stack")->Apply(ConfigureStackQueue);
BENCHMARK(DequeEnqueueDequeue)->Name("enqueue_dequeue/baseline")->Apply(ConfigureStackQueue);
BENCHMARK(QueueEnqueueDequeue)->Name("enqueue_dequeue/ds_queue")->Apply(ConfigureStackQueue);
