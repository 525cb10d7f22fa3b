// Instances against plain C++ structs holding the same motion fields:
// creating and destroying many, and the speed/direction setters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"

namespace {

const bool g_memoryReady = (MemoryManager::Init(), true);

// The baseline: the fields an instance keeps for position and motion.
struct PlainInstance {
  int id;
  int objectIndex;
  float x, y, xstart, ystart, direction, speed, hspeed, vspeed;
  int timers[12];
};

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
      auto* p = new PlainInstance{100000 + i, 0, 1, 2, 1, 2, 0, 0, 0, 0, {}};
      for (int& t : p->timers) t = -1;
      all[static_cast<size_t>(i)] = p;
    }
    for (PlainInstance* p : all) delete p;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CreateDestroyBaseline)->Name("create_destroy/baseline")->Arg(100000)->Unit(benchmark::kMillisecond);

void CreateDestroyInstance(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int object = SharedObject();
  std::vector<CInstance*> all(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) all[static_cast<size_t>(i)] = CInstance::Alloc(1, 2, 100000 + i, object, true);
    for (CInstance* instance : all) delete instance;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CreateDestroyInstance)->Name("create_destroy/instance")->Arg(100000)->Unit(benchmark::kMillisecond);

void MotionBaseline(benchmark::State& state) {
  PlainInstance p{};
  p.speed = 3;
  float direction = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      direction = std::fmod(direction + 7.0f, 360.0f);
      p.direction = direction;
      const float radians = direction * 3.14159265f / 180.0f;
      p.hspeed = p.speed * std::cos(radians);
      p.vspeed = -p.speed * std::sin(radians);
      p.hspeed += 0.5f;
      p.direction = std::atan2(-p.vspeed, p.hspeed) * 180.0f / 3.14159265f;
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
      instance->SetHspeed(instance->i_hspeed + 0.5f);
    }
    benchmark::DoNotOptimize(instance->i_speed);
  }
  delete instance;
}
BENCHMARK(MotionInstance)->Name("motion/instance");

}  // namespace
