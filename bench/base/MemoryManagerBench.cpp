// Small-block churn from 8 threads: the memory manager's pools (and its
// system-allocator path) against glibc malloc/free.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <random>

#include "Files/Base/MemoryManager.h"

namespace {

constexpr size_t kLiveBlocks = 256;
constexpr size_t kSizes = 1024;

// The same pseudo-random 8..512-byte sizes for every thread and variant.
const std::array<size_t, kSizes>& Sizes() {
  static const std::array<size_t, kSizes> sizes = [] {
    std::array<size_t, kSizes> table{};
    std::mt19937 random(42);
    // The remainder runs from 0 to 504, which gives 8 to 512. The fixed seed repeats the same
    // table in every run.
    for (size_t& size : table) size = 8 + random() % 505;
    return table;
  }();
  return sizes;
}

struct MallocApi {
  static void* Alloc(size_t n) { return std::malloc(n); }
  static void Free(void* p) { std::free(p); }
};

struct ManagerApi {
  static void* Alloc(size_t n) { return MemoryManager::Alloc(n, __FILE__, __LINE__, false); }
  static void Free(void* p) { MemoryManager::Free(p); }
};

// Each iteration frees the oldest of kLiveBlocks blocks and allocates a new one.
template <typename Api>
void Churn(benchmark::State& state) {
  const auto& sizes = Sizes();
  std::array<void*, kLiveBlocks> live{};
  // Starts each thread 97 entries further on, so thread 7 begins at 679 and the threads do not ask
  // for the same sizes in step.
  size_t next = size_t(state.thread_index()) * 97;
  for (void*& block : live) block = Api::Alloc(sizes[next++ % kSizes]);
  // The array works as a ring: it was filled in order, so the slot about to be replaced holds the
  // oldest block.
  size_t slot = 0;
  for (auto _ : state) {
    Api::Free(live[slot]);
    void* block = Api::Alloc(sizes[next++ % kSizes]);
    benchmark::DoNotOptimize(block);
    // Writes to the block so that its memory is really touched.
    static_cast<char*>(block)[0] = 1;
    live[slot] = block;
    slot = (slot + 1) % kLiveBlocks;
  }
  for (void* block : live) Api::Free(block);
  // One item is a free together with an allocation.
  state.SetItemsProcessed(state.iterations());
}

void Baseline(benchmark::State& state) { Churn<MallocApi>(state); }

void ManagerPools(benchmark::State& state) {
  // Only thread 0 makes the call, so it happens once per run and not eight times.
  if (state.thread_index() == 0) MemoryManager::EnableBuckets(true);
  Churn<ManagerApi>(state);
}

void ManagerSystemPath(benchmark::State& state) {
  if (state.thread_index() == 0) MemoryManager::EnableBuckets(false);
  Churn<ManagerApi>(state);
}

}  // namespace

// Wall-clock time includes waiting on locks, which a thread's CPU time would leave out.
BENCHMARK(Baseline)->Name("alloc/baseline")->Threads(8)->UseRealTime();
BENCHMARK(ManagerPools)->Name("alloc/memory_manager")->Threads(8)->UseRealTime();
BENCHMARK(ManagerSystemPath)->Name("alloc/memory_manager_system_path")->Threads(8)->UseRealTime();
