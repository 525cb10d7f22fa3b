// 1e6 pushes then pops, and 1e6 enqueues then dequeues, of numbers through
// CDS_Stack and CDS_Queue against std::vector and std::deque (the baselines)
// doing the same. The structures keep script values in slots grown by 16 and
// a queue compacts its head now and then; this shows what that costs.
//
// enqueue_dequeue is not within its 3x of the baseline: 3.59-4.20x pinned,
// the queue 9.45 ms a pass, the deque 2.41 ms (the deque got faster; the
// queue did not change). Both start from the same settled heap, so the gap
// is the queue's storage: one 16 MB block of slots, reached by doubling
// (each step copies the slots so far) and freed at the end of every pass, so
// the C library hands it back to the system and the next pass faults in
// fresh zeroed pages, where the deque reuses its 512-byte blocks from the
// heap's free lists. Keeping one freed large block for the next structure
// would close most of it; the queue's own work per value is not the cost.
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
