// Instances against plain C++ structs holding the same motion fields:
// creating and destroying many (in both destruction orders), queueing many
// for deactivation, and the speed/direction setters. Each batch row warms up
// and runs long enough for a steady ratio rather than one cold iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

// Compares CInstance with plain structs in creation, destruction, queueing for deactivation and
// motion updates. The instance benchmarks share one object, made on first use by SharedObject, and
// most rows go through Steady for their timing settings. The memory manager is set up by this
// variable's initializer, which runs before main and so before any benchmark allocates an
// instance.
const bool g_memoryReady = (MemoryManager::Init(), true);

// The baseline: the fields an instance keeps for position and motion.
struct PlainInstance {
  int id;
  int objectIndex;
  float x, y, xstart, ystart, direction, speed, hspeed, vspeed;
  int timers[12];
};

// Batches of thousands take milliseconds and the first pays for growing the
// pools: warm up, then run long enough for a steady ratio.
void Steady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

// The static's initializer runs once, so the object table is set up a single time and later
// callers get the same index. Callers fetch it before their timed loops, which keeps the set-up
// out of the results.
int SharedObject() {
  static int index = [] {
    Object_Init();
    return Object_Add();
  }();
  return index;
}

void CreateDestroyBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<PlainInstance*> all(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      // Position and start position are both (1, 2), matching the arguments given to
      // CInstance::Alloc, and the ids run from 100000 in both variants.
      auto* p = new PlainInstance{100000 + i, 0, 1, 2, 1, 2, 0, 0, 0, 0, {}};
      for (int& t : p->timers) t = -1;
      all[static_cast<size_t>(i)] = p;
    }
    for (PlainInstance* p : all) delete p;
    // Makes the compiler treat memory as read here, so it can't discard the writes to the structs
    // as unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CreateDestroyBaseline)->Name("create_destroy/baseline")->Arg(100000)->Apply(Steady);

void CreateDestroyInstance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int object = SharedObject();
  std::vector<CInstance*> all(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      all[static_cast<size_t>(i)] = CInstance::Alloc(1, 2, 100000 + i, object, true);
    for (CInstance* instance : all) delete instance;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CreateDestroyInstance)->Name("create_destroy/instance")->Arg(100000)->Apply(Steady);

constexpr int kOrderCount = 40000;

// The baseline keeps its structs in a list with a back-index, as the
// object's lists do, so the ratio stays flat whatever the order.
template <bool NewestFirst>
void DestroyOrderBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<PlainInstance*> all(static_cast<size_t>(count));
  // List iterators stay valid while other elements are erased, so the one stored for a struct
  // removes it in constant time in either order.
  std::vector<std::list<PlainInstance*>::iterator> where(static_cast<size_t>(count));
  for (auto _ : state) {
    std::list<PlainInstance*> members;
    for (int i = 0; i < count; ++i) {
      all[static_cast<size_t>(i)] = new PlainInstance{100000 + i, 0, 1, 2, 1, 2, 0, 0, 0, 0, {}};
      where[static_cast<size_t>(i)] = members.insert(members.end(), all[static_cast<size_t>(i)]);
    }
    for (int k = 0; k < count; ++k) {
      // With 40000 structs, newest first visits 39999 down to 0 and oldest first 0 up to 39999.
      // The choice is a template argument, so it is settled at compile time.
      const size_t i = static_cast<size_t>(NewestFirst ? count - 1 - k : k);
      members.erase(where[i]);
      delete all[i];
    }
    benchmark::DoNotOptimize(members.size());
  }
}

template <bool NewestFirst>
void DestroyOrderInstance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int object = SharedObject();
  std::vector<CInstance*> all(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      all[static_cast<size_t>(i)] = CInstance::Alloc(1, 2, 100000 + i, object, true);
    for (int k = 0; k < count; ++k) delete all[static_cast<size_t>(NewestFirst ? count - 1 - k : k)];
    // Reading the object's instance count gives the iteration a result the compiler has to keep.
    benchmark::DoNotOptimize(Object_Data(object)->m_Instances.count());
  }
}
BENCHMARK(DestroyOrderBaseline<true>)->Name("destroy_newest_first/baseline")->Arg(kOrderCount)->Apply(Steady);
BENCHMARK(DestroyOrderInstance<true>)->Name("destroy_newest_first/instance")->Arg(kOrderCount)->Apply(Steady);
BENCHMARK(DestroyOrderBaseline<false>)
    ->Name("destroy_oldest_first/baseline")
    ->Arg(kOrderCount)
    ->Apply(Steady);
BENCHMARK(DestroyOrderInstance<false>)
    ->Name("destroy_oldest_first/instance")
    ->Arg(kOrderCount)
    ->Apply(Steady);

// Queueing every instance for deactivation once; the baseline checks a flag
// and appends, the same constant work per instance.
struct PlainQueued {
  bool queued = false;
};

void DeactivateBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<PlainQueued> all(static_cast<size_t>(count));
  std::vector<PlainQueued*> queue;
  for (auto _ : state) {
    // clear keeps the vector's capacity, so the queue grows only in the first iteration. Resetting
    // the flags is timed here as it is in DeactivateInstance.
    queue.clear();
    for (PlainQueued& p : all) p.queued = false;
    for (PlainQueued& p : all) {
      if (p.queued) continue;
      p.queued = true;
      queue.push_back(&p);
    }
    benchmark::DoNotOptimize(queue.data());
  }
}

void DeactivateInstance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int object = SharedObject();
  std::vector<CInstance*> all(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    all[static_cast<size_t>(i)] = CInstance::Alloc(1, 2, 100000 + i, object, false);
  for (auto _ : state) {
    // Both the queue and the flags are reset, so each iteration queues the full set from the same
    // starting state. Without this, later iterations would start with instances already marked or
    // queued.
    g_InstanceActivateDeactive.Clear();
    for (CInstance* instance : all) instance->i_flags &= ~INSTANCE_DEACTIVATED;
    for (CInstance* instance : all) instance->Deactivate();
    benchmark::DoNotOptimize(g_InstanceActivateDeactive.count);
  }
  // The queue is global and outlives this function, so it is emptied before the instances it
  // refers to are deleted.
  g_InstanceActivateDeactive.Clear();
  for (CInstance* instance : all) delete instance;
}
BENCHMARK(DeactivateBaseline)->Name("deactivate/baseline")->Arg(kOrderCount)->Apply(Steady);
BENCHMARK(DeactivateInstance)->Name("deactivate/instance")->Arg(kOrderCount)->Apply(Steady);

// Does by hand what the two setters are asked for: turn a direction into components, change one
// component, then derive direction and speed again. An iteration covers 1000 such rounds.
void MotionBaseline(benchmark::State& state) {
  PlainInstance p{};
  p.speed = 3;
  float direction = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // The angle advances in a local variable because the struct's direction is overwritten
      // below. It wraps at 360, so 357 is followed by 4, and the path of angles doesn't depend on
      // the recomputed direction.
      direction = std::fmod(direction + 7.0f, 360.0f);
      p.direction = direction;
      const float radians = direction * 3.14159265f / 180.0f;
      p.hspeed = p.speed * std::cos(radians);
      // The sign is flipped because y grows downwards: direction 90 must give a negative vspeed.
      // The atan2 call below negates vspeed again for the same reason.
      p.vspeed = -p.speed * std::sin(radians);
      p.hspeed += 0.5f;
      p.direction = std::atan2(-p.vspeed, p.hspeed) * 180.0f / 3.14159265f;
      // In the first round, speed 3 at 7 degrees gives hspeed 2.978 and vspeed -0.366. Adding 0.5
      // makes hspeed 3.478, so the direction becomes about 6.0 and the speed about 3.497, which
      // the next round starts from.
      p.speed = std::sqrt(p.hspeed * p.hspeed + p.vspeed * p.vspeed);
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(MotionBaseline)->Name("motion/baseline");

void MotionInstance(benchmark::State& state) {
  CInstance* instance = CInstance::Alloc(0, 0, 100000, SharedObject(), false);
  instance->SetSpeed(3);
  float direction = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      direction = std::fmod(direction + 7.0f, 360.0f);
      instance->SetDirection(direction);
      // Reads hspeed back after SetDirection, so the 0.5 is added to the component for the new
      // angle, in the same order as the baseline.
      instance->SetHspeed(instance->i_hspeed + 0.5f);
    }
    benchmark::DoNotOptimize(instance->i_speed);
  }
  delete instance;
}
BENCHMARK(MotionInstance)->Name("motion/instance");

}  // namespace
