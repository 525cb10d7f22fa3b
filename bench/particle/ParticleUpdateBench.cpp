// One update of 100k live particles (a stream of 2000 a step living 50
// steps, with gravity, direction and speed wiggles, three colours and three
// alphas), against a plain structure-of-arrays loop doing the same
// arithmetic with the same helpers (the floor: what the records, the types
// and the compaction cost on top); and 100 systems of 1000 particles each, against
// the same loop over 100 small arrays. Counters: ns per particle-step, and
// particle-array allocations after the warm-up (0 expected).
// bench/particle/compare runs the 100k case against LÖVE's ParticleSystem.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/QJRandom.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleMath.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Support/Colour.h"

namespace {

// Runs during static initialisation, so the memory manager is ready before main starts any
// benchmark.
const bool g_memoryReady = (MemoryManager::Init(), true);

constexpr int kLife = 50;
// The first particles die after kLife steps, and from then on deaths match births. The second
// kLife steps run at that steady count.
constexpr int kWarmUp = 2 * kLife;

int g_allocations = 0;
void* CountingGrowth(void* block, size_t bytes) {
  ++g_allocations;
  return MemoryManager::ReAlloc(block, bytes, __FILE__, __LINE__, true);
}

// PlainParticles repeats these settings as literals in Emit and Step. Change both together, or the
// two sides no longer do the same arithmetic.
int BenchType() {
  const int type = ParticleType_Create();
  ParticleType_Life(type, kLife, kLife);
  ParticleType_Speed(type, 1, 2, 0, 0.2f);
  ParticleType_Direction(type, 0, 360, 0, 5);
  ParticleType_Gravity(type, 0.1f, 270);
  ParticleType_Size(type, 1, 2, -0.01f, 0);
  ParticleType_Color3(type, 0x0000FF, 0x00FF00, 0xFF0000);
  ParticleType_Alpha3(type, 1, 0.5f, 0);
  return type;
}

// `systems` systems each streaming `perStep` a step, warmed up to their
// steady count; the allocation counter armed.
std::vector<int> WarmSystems(int systems, int perStep) {
  FINALIZE_Particle_Main();
  // Growth during the warm-up must bypass the counter. CountingGrowth is installed only after the
  // last warm-up step, with the count set to zero.
  Particle_SetArrayAllocator(nullptr);
  InitRandom(7);
  const int type = BenchType();
  std::vector<int> handles;
  for (int s = 0; s < systems; ++s) {
    const int system = ParticleSystem_Create(-1, true);
    const int emitter = ParticleSystem_Emitter_Create(system);
    ParticleSystem_Emitter_Region(system, emitter, 0, 100, 0, 100, kEmitterShapeRectangle, 0);
    ParticleSystem_Emitter_Stream(system, emitter, type, float(perStep));
    handles.push_back(system);
  }
  for (int step = 0; step < kWarmUp; ++step)
    for (int system : handles) ParticleSystem_Update(system);
  g_allocations = 0;
  Particle_SetArrayAllocator(CountingGrowth);
  return handles;
}

int64_t LiveParticles(const std::vector<int>& systems) {
  int64_t live = 0;
  for (int system : systems) live += ParticleSystem_Particles_Count(system);
  return live;
}

// The floor: the same per-particle arithmetic over plain arrays.
struct PlainParticles {
  // One array per property, all of the same length. Indices below `live` hold the live particles,
  // and what lies beyond is stale.
  std::vector<int32_t> age, seed;
  std::vector<float> x, y, speed, direction, size;
  std::vector<uint32_t> colour;
  std::vector<float> alpha;
  size_t live = 0;

  // Resizes rather than reserves, since Emit writes by index and never grows the arrays. Call it
  // first, with room for the highest count.
  void Reserve(size_t n) {
    for (auto* v : {&x, &y, &speed, &direction, &size, &alpha}) v->resize(n);
    age.resize(n);
    seed.resize(n);
    colour.resize(n);
  }
  void Emit(int count) {
    for (int i = 0; i < count; ++i, ++live) {
      x[live] = float(fQJRandom(100));
      y[live] = float(fQJRandom(100));
      speed[live] = float(1 + fQJRandom(1));
      direction[live] = float(fQJRandom(360));
      size[live] = float(1 + fQJRandom(1));
      age[live] = 0;
      seed[live] = int32_t(QJRandom(100000));
      colour[live] = 0x0000FF;
      alpha[live] = 1;
    }
  }
  void Step() {
    using namespace particle_math;
    float gs, gc;
    // At 270 degrees the sine is -1 and the cosine about 0, so gy is -0.1. Subtracting it below
    // adds 0.1 to vy at each step, which makes y grow.
    SinCosDegrees(270, &gs, &gc);
    const float gx = 0.1f * gc, gy = 0.1f * gs;
    // The direction wiggle's turn at each of its 24 phases.
    float turnSine[24], turnCosine[24];
    for (int k = 0; k < 24; ++k) {
      const float p = float(k) / 6;
      // A triangle wave between -5 and 5 degrees: k = 0 gives -5, 6 gives 0, 12 gives 5 and 18
      // gives 0 again. Tabling it saves a sine and cosine per particle.
      SinCosDegrees(((p > 2 ? 4 - p : p) - 1) * 5, &turnSine[k], &turnCosine[k]);
    }
    // Compacts in place. `write` never passes `i`, so a survivor is stored only over a slot that
    // has already been read, and order is kept.
    size_t write = 0;
    for (size_t i = 0; i < live; ++i) {
      const int32_t a = ++age[i];
      // A dead particle is dropped by not being copied. One emitted at age 0 survives 49 steps and
      // goes in the 50th.
      if (a >= kLife) continue;
      float s = speed[i];
      float sn, cs;
      SinCosDegrees(direction[i], &sn, &cs);
      const float vx = s * cs + gx, vy = -s * sn - gy;
      float nd = Atan2Degrees(vy, vx);
      // y grows downwards while directions count anticlockwise, so the angle is negated into 0 to
      // 360: 90 becomes 270, and -90 becomes 90. The next line wraps a value that rounding left at
      // 360.
      nd = nd > 0 ? 360 - nd : -nd;
      if (!(nd >= 0 && nd < 360)) nd -= std::floor(nd / 360) * 360;
      s = std::sqrt(vx * vx + vy * vy);
      // The new velocity already gives the cosine and sine of the new direction, so no second
      // trigonometric call is needed.
      cs = vx / s;
      sn = -vy / s;
      const int k = (a + 3 * seed[i]) % 24;
      // Turns the direction by the wiggle with the angle-sum formulas. The temporary is needed
      // because the sine below still uses the old cosine.
      const float turnedCosine = cs * turnCosine[k] - sn * turnSine[k];
      sn = sn * turnCosine[k] + cs * turnSine[k];
      cs = turnedCosine;
      const float q = float((a + 4 * seed[i]) % 20) / 5;
      // The wiggled speed and the turned direction only move the particle. `s` and `nd` are stored
      // without them, so the wiggles do not build up from step to step.
      const float ms = s + ((q > 2 ? 4 - q : q) - 1) * 0.2f;
      // Runs from 0 towards 2 over the life and picks the half to blend in. Age 10 gives 0.4 and
      // alpha 0.8; age 40 gives 1.6 and alpha 0.2. Both alpha formulas give 0.5 at 1.
      const float f = 2.0f * float(a) / kLife;
      x[write] = x[i] + cs * ms;
      y[write] = y[i] - sn * ms;
      speed[write] = s;
      direction[write] = nd;
      size[write] = std::max(0.0f, size[i] - 0.01f);
      colour[write] = f < 1 ? MergeColours(0x0000FF, 0x00FF00, f) : MergeColours(0x00FF00, 0xFF0000, f - 1);
      alpha[write] = f < 1 ? 1 - f * 0.5f : (2 - f) * 0.5f;
      age[write] = a;
      seed[write] = seed[i];
      ++write;
    }
    live = write;
  }
};

void RunBaseline(benchmark::State& state, int systems, int perStep) {
  InitRandom(7);
  std::vector<PlainParticles> all(static_cast<size_t>(systems));
  // After a step and an emission, kLife batches are alive, aged 0 to 49. With 2000 a step that is
  // 100000 particles, and the extra batch leaves room for 2000 more.
  for (PlainParticles& p : all) p.Reserve(size_t(perStep) * (kLife + 1));
  for (int step = 0; step < kWarmUp; ++step)
    for (PlainParticles& p : all) {
      p.Step();
      p.Emit(perStep);
    }
  int64_t particles = 0;
  for (auto _ : state) {
    for (PlainParticles& p : all) {
      // Counted before the step, so particles that die in it are included, as their ages are
      // processed too.
      particles += int64_t(p.live);
      p.Step();
      p.Emit(perStep);
    }
    benchmark::DoNotOptimize(all.data());
  }
  // The inverted rate is time divided by particles * 1e-9, which is nanoseconds per particle.
  // 100000 particles stepped in 1 ms give 10.
  state.counters["ns_per_particle_step"] =
      benchmark::Counter(double(particles) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunRunner(benchmark::State& state, int systems, int perStep) {
  const std::vector<int> handles = WarmSystems(systems, perStep);
  int64_t particles = 0;
  for (auto _ : state) {
    particles += LiveParticles(handles);
    for (int system : handles) ParticleSystem_Update(system);
  }
  state.counters["ns_per_particle_step"] =
      benchmark::Counter(double(particles) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Read before the systems are torn down, so it covers the measured updates alone.
  state.counters["allocations_after_warm_up"] = g_allocations;
  Particle_SetArrayAllocator(nullptr);
  FINALIZE_Particle_Main();
}

void OneSystemBaseline(benchmark::State& state) { RunBaseline(state, 1, 2000); }
void OneSystemRunner(benchmark::State& state) { RunRunner(state, 1, 2000); }
// 100 systems * 20 a step * 50 steps is again 100000 particles, so a difference from the
// single-system rows comes from the split into many systems.
void ManySystemsBaseline(benchmark::State& state) { RunBaseline(state, 100, 20); }
void ManySystemsRunner(benchmark::State& state) { RunRunner(state, 100, 20); }

}  // namespace

// 100k live particles in one system.
BENCHMARK(OneSystemBaseline)->Name("particle_update/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSystemRunner)->Name("particle_update/runner")->Unit(benchmark::kMicrosecond);
// 100 systems of 1000.
BENCHMARK(ManySystemsBaseline)->Name("particle_update_100x1k/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ManySystemsRunner)->Name("particle_update_100x1k/runner")->Unit(benchmark::kMicrosecond);
