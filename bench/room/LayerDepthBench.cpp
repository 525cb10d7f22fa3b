// 2k instances whose depths change every step, kept on their layers by the
// layer manager (half the changes move less than 20, so whole layers move or
// merge; half move further, so instances change layers), against keeping
// the same instances ordered by a std::stable_sort by depth each step.
// Prints microseconds and operator-new allocations per step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The replacement pair below counts every operator-new allocation of the
// program; GCC cannot see that the two belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

int SharedObject() {
  static int index = [] {
    Object_Init();
    return Object_Add();
  }();
  return index;
}

constexpr int kInstances = 2000;

// The same sequence of depth changes for both variants: small and large
// moves alternate, kept within 0..1000.
struct DepthScript {
  std::mt19937 rng{7};
  float Next(float depth, int i) {
    const bool small = (i & 1) == 0;
    std::uniform_int_distribution<int> step(small ? 1 : 21, small ? 19 : 120);
    float moved = depth + static_cast<float>(rng() & 1 ? step(rng) : -step(rng));
    if (moved < 0) moved = -moved;
    if (moved > 1000) moved = 2000 - moved;
    return moved;
  }
};

std::vector<CInstance*> MakeInstances() {
  std::vector<CInstance*> all;
  std::mt19937 rng(3);
  for (int i = 0; i < kInstances; ++i) {
    CInstance* instance = CInstance::Alloc(0, 0, 100001 + i, SharedObject(), false);
    instance->i_depth = static_cast<float>(rng() % 1000);
    all.push_back(instance);
  }
  return all;
}

void DepthBaseline(benchmark::State& state) {
  std::vector<CInstance*> all = MakeInstances();
  std::vector<CInstance*> order = all;
  DepthScript script;
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    for (int i = 0; i < kInstances; ++i)
      all[static_cast<size_t>(i)]->i_depth = script.Next(all[static_cast<size_t>(i)]->i_depth, i);
    std::stable_sort(order.begin(), order.end(),
                     [](const CInstance* a, const CInstance* b) { return a->i_depth < b->i_depth; });
    benchmark::DoNotOptimize(order.data());
    allocations += g_allocations.load() - before;
  }
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  for (CInstance* instance : all) delete instance;
}
BENCHMARK(DepthBaseline)
    ->Name("depth_step/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2.0);

void DepthLayers(benchmark::State& state) {
  CLayerManager::Init();
  auto room = std::make_unique<CRoom>();
  std::vector<CInstance*> all = MakeInstances();
  for (CInstance* instance : all) CLayerManager::AddInstance(room.get(), instance);
  DepthScript script;
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    for (int i = 0; i < kInstances; ++i) {
      CInstance* instance = all[static_cast<size_t>(i)];
      instance->i_depth = script.Next(instance->i_depth, i);
      CLayerManager::ChangeInstanceDepth(room.get(), instance);
    }
    benchmark::DoNotOptimize(room->m_pLayersFirst);
    allocations += g_allocations.load() - before;
  }
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["layers"] = static_cast<double>(room->m_LayerCount);
  CLayerManager::CleanRoomLayers(room.get());
  room.reset();
  for (CInstance* instance : all) delete instance;
}
BENCHMARK(DepthLayers)
    ->Name("depth_step/layers")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2.0);

}  // namespace
