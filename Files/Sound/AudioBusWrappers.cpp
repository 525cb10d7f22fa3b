// The front-end functions that take or give bus and effect structs. The
// library sees only the struct's bus handle.
#include <cassert>

#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioStructs.h"
#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/MixerApi.h"

// Null when the library gives no bus handle and also when the handle has no struct in the table.
AudioBusStruct* Audio_EmitterGetBus(int32_t emitter) {
  const int32_t handle = Audio_Get("Audio_EmitterGetBus", int32_t(-1),
                                   [&](int32_t* out) { return QJAL_EmitterGetBus(emitter, out); });
  return handle == -1 ? nullptr : AudioBusStructManager::GetStruct(handle);
}

void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus) {
  if (!Audio_Guard("Audio_EmitterSetBus")) return;
  assert(bus != nullptr);
  CheckQJAL(QJAL_EmitterSetBus(emitter, bus->GetHandle()));
}

AudioBusStruct* Audio_BusCreate() {
  if (!Audio_Guard("Audio_BusCreate")) return nullptr;
  return AudioBusStructManager::CreateStruct();
}

// The audio half of freeing a bus, called by AudioBusStruct::ReleaseAudio. It frees the library's
// bus and then drops the table entry; the struct itself is deleted by its owner.
void Audio_BusDestroy(AudioBusStruct* bus) {
  // With audio off or already shut down there is no library bus left to free.
  if (g_fNoAudio || Audio_InitState() == AUDIO_STATE_QUIT) return;
  if (!Audio_Guard("Audio_BusDestroy")) return;
  assert(bus != nullptr);
  const int32_t handle = bus->GetHandle();
  // Handle 0 is the main bus, even for a struct left over from an earlier start.
  if (bus != AudioBusStructManager::GetMainBusStruct() && handle != 0) CheckQJAL(QJAL_BusFree(handle));
  // For the main bus this does nothing, because DestroyStruct ignores its handle.
  AudioBusStructManager::DestroyStruct(handle);
}

std::vector<int32_t> Audio_BusGetEmitterIds(AudioBusStruct* bus) {
  if (!Audio_Guard("Audio_BusGetEmitterIds")) return {};
  assert(bus != nullptr);
  int32_t count = 0;
  CheckQJAL(QJAL_BusGetNumEmitters(bus->GetHandle(), &count));
  if (count <= 0) return {};
  // The library call below takes no length, so the array must already have room for the count just
  // asked for.
  std::vector<int32_t> ids(size_t(count), 0);
  CheckQJAL(QJAL_BusGetEmitterIds(bus->GetHandle(), ids.data()));
  return ids;
}

void Audio_BusClearEmitters(AudioBusStruct* bus) {
  if (!Audio_Guard("Audio_BusClearEmitters")) return;
  assert(bus != nullptr);
  CheckQJAL(QJAL_BusClearEmitters(bus->GetHandle()));
}

double Audio_BusGetParameter(AudioBusStruct* bus, int32_t parameter) {
  if (!Audio_Guard("Audio_BusGetParameter")) return 0.0;
  assert(bus != nullptr);
  double value = 0.0;
  CheckQJAL(QJAL_BusGetParameter(bus->GetHandle(), parameter, &value));
  return value;
}

// Passes the value on as it is; the clamping happens in AudioBusStruct::SetParam, which stores the
// value before calling this.
void Audio_BusSetParameter(AudioBusStruct* bus, int32_t parameter, double value) {
  if (!Audio_Guard("Audio_BusSetParameter")) return;
  assert(bus != nullptr);
  CheckQJAL(QJAL_BusSetParameter(bus->GetHandle(), parameter, value));
}

// Makes the script-side struct alone, null for an unknown type. Library instances come later, when
// a bus takes the effect.
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, QJObjectBase* init) {
  if (!Audio_Guard("Audio_EffectStructCreate")) return nullptr;
  return AudioEffectStructManager::CreateStruct(type, init);
}
