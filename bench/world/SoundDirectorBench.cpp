// obj_dj's Step with 500 moving sounds, each following an instance at an
// offset (the camera in the room, the instances out of reach so no voice
// plays): every step the director turns the listener, then for each sound
// sets its emitter's falloff, finds its instance, computes its place and
// moves the emitter there. The baseline makes the same 500 falloffs and
// moves straight through the audio library's emitter calls, with the places
// read from plain arrays. Aim: the director within 3 times the baseline.
//
// Not met: 16.41, 17.33, 16.85x (median 16.85x) in three runs pinned to one core (taskset
// -c 6, bench lock), run alternately with main's program before the
// emitter and instance_exists built-ins got quicker forms: 17.88, 17.73,
// 15.36x (median 17.73x); earlier 16.69, 20.66, 14.88x. The quick forms cut
// the calls' share of the Step from 30 % to 24 % (perf, release); what is
// left is spread: three variable reads by instance id (each an id look-up
// through the variable layer's world interface, 28 %), the four calls
// (24 %), the sine and cosine of each sound's angle (11 %; the baseline's
// angle is one constant), the game's noone tests (7 %). Meeting 3x takes a
// read of an instance's built-ins without a look-up per read, and the Step
// finding each instance once, which is the game's code, not the runtime's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Variable/GlobalVariables.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "bench/common/StartedGameBundle.h"
#include "game/code/system/CodeValues.h"

void kzl_Object_obj_dj_Step_0(CInstance* self, CInstance* other);

namespace {

constexpr int kSounds = 500;
constexpr double kFar = 20000;  // out of every sound's reach
constexpr double kRadius = 1000, kReference = 100;

const bool g_memoryReady = (MemoryManager::Init(), true);

struct World {
  const char* failure = nullptr;
  CInstance* director = nullptr;
  std::vector<int32_t> emitters;
  std::vector<double> xs, ys;
};

// The bundle on the offline device, a camera, and 500 sounds following
// instances far from it.
World& Ready() {
  static World world = [] {
    World made;
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    if ((made.failure = bench_game::StartGameBundle("bench_world_")) != nullptr) return made;
    QJKZL_instance_create(0, 0, Object_Find("obj_camera"));
    const int dj = Object_Find("obj_dj");
    QJRValue first;
    int index = -1;
    Code_Function_Find("instance_find", &index);
    QJRValue object(dj), zero(0.0);
    RValue* args[] = {&object, &zero};
    CInstance* global = AsInstance(g_pGlobal);
    QJKZL_CallLegacyFunction(global, global, first, 2, index, args);
    made.director = CInstance::Find(int(first.asReal()));
    if (made.director == nullptr) {
      made.failure = "no sound director";
      return made;
    }
    const int marker = Object_Find("obj_camera_ponto_de_zoom");
    QJMemberName criarSomMovel("dj_criar_som_movel");
    for (int i = 0; i < kSounds; ++i) {
      const double x = kFar + i, y = kFar - i;
      const int instance = QJKZL_instance_create(float(x), float(y), marker);
      QJRValue followed(instance), sound(0.0), length(32.0), direction(45.0);
      game_code::CallGlobal(global, global, criarSomMovel, {&followed, &sound, &length, &direction});
      made.xs.push_back(x);
      made.ys.push_back(y);
      made.emitters.push_back(Audio_EmitterCreate());
    }
    return made;
  }();
  return world;
}

void DirectorStep(benchmark::State& state) {
  World& world = Ready();
  if (world.failure != nullptr) {
    state.SkipWithError(world.failure);
    return;
  }
  for (auto _ : state) kzl_Object_obj_dj_Step_0(world.director, world.director);
  state.SetItemsProcessed(state.iterations() * kSounds);
}

void EmitterCalls(benchmark::State& state) {
  World& world = Ready();
  if (world.failure != nullptr) {
    state.SkipWithError(world.failure);
    return;
  }
  const double angle = 45 * 3.141592653589793 / 180;
  for (auto _ : state) {
    for (int i = 0; i < kSounds; ++i) {
      Audio_EmitterSetFalloff(world.emitters[size_t(i)], kReference, kRadius, 1);
      const double x = world.xs[size_t(i)] + 32 * std::cos(angle),
                   y = world.ys[size_t(i)] - 32 * std::sin(angle);
      Audio_EmitterSetPosition(world.emitters[size_t(i)], x, y, 0);
      benchmark::DoNotOptimize(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSounds);
}

BENCHMARK(EmitterCalls)->Name("dj_step_500_moving/baseline");
BENCHMARK(DirectorStep)->Name("dj_step_500_moving/obj_dj");

}  // namespace
