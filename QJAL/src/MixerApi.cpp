/*
 * Turns the integer handles of the caller into mixer objects and reports the outcome as a result
 * code. Each bus or effect call loads the shared mixer pointer once, looks the handle up and only
 * then touches the object; the decibel conversions need no mixer. A null out pointer is reported
 * before a missing mixer or a bad handle. Without a mixer the two free calls succeed, while the
 * other bus and effect calls answer that the library is not initialised.
 */
#include "QJAL/src/MixerApi.h"

#include <cmath>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/EQEffect.h"
#include "QJAL/src/Error.h"

namespace {

constexpr const char* kNullParameter = "A given parameter was nullptr\n";
constexpr const char* kNoMixer = "Audio mixer has not been initialised\n";
constexpr const char* kNoBus = "Handle did not map to an existing audio bus\n";
constexpr const char* kNoEffect = "Handle did not map to an existing audio effect\n";

qjal_result_t NoMixer() { return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "%s", kNoMixer); }
qjal_result_t NoBus() { return qjal::error::set(QJAL_ERR_INVALID_INDEX, "%s", kNoBus); }
qjal_result_t NoEffect() { return qjal::error::set(QJAL_ERR_INVALID_INDEX, "%s", kNoEffect); }
qjal_result_t NullParameter() { return qjal::error::set(QJAL_ERR_NULL_PARAMETER, "%s", kNullParameter); }

}  // namespace

qjal_result_t QJAL_BusCreate(int32_t* outHandle) {
  if (!outHandle) return NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  *outHandle = mixer->CreateBus();
  return QJAL_OK;
}

qjal_result_t QJAL_BusFree(int32_t bus) {
  // Bus 0 is refused before the mixer is even loaded, so freeing it fails in every state of the
  // library.
  if (bus == 0) return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Cannot free main audio bus\n");
  AudioMixer* mixer = g_pAudioMixer.load();
  // Without a mixer there is no bus to look up, so a late free counts as done.
  if (!mixer) return QJAL_OK;
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  mixer->DestroyBus(found);
  return QJAL_OK;
}

qjal_result_t QJAL_BusGetParameter(int32_t bus, int32_t parameter, double* out) {
  if (!out) return NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  switch (parameter) {
    case QJAL_BUS_BYPASS:
      *out = found->GetBypassState() ? 1.0 : 0.0;
      return QJAL_OK;
    case QJAL_BUS_GAIN:
      *out = found->GetGain();
      return QJAL_OK;
    default:
      return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Attempted to get unknown bus parameter\n");
  }
}

qjal_result_t QJAL_BusSetParameter(int32_t bus, int32_t parameter, double value) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  switch (parameter) {
    case QJAL_BUS_BYPASS:
      // Every value except zero turns bypass on, negative numbers and NaN included; the getter
      // only answers 1.0 or 0.0.
      found->SetBypassState(value != 0.0);
      return QJAL_OK;
    case QJAL_BUS_GAIN:
      found->SetGain(static_cast<float>(value));
      return QJAL_OK;
    default:
      return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Attempted to set unknown bus parameter\n");
  }
}

qjal_result_t QJAL_BusGetEffect(int32_t bus, int32_t slot, int32_t* outHandle) {
  if (!outHandle) return NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  // The local share keeps the effect alive while its handle is read. An empty slot is not an
  // error: it answers -1 with an OK result.
  std::shared_ptr<AudioEffect> effect = found->GetEffect(slot);
  *outHandle = effect ? effect->GetHandle() : -1;
  return QJAL_OK;
}

qjal_result_t QJAL_BusSetEffect(int32_t bus, int32_t slot, int32_t effect) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  // The effect is looked up after the bus, so when both handles are bad the bus is the one
  // reported. The share found here is then moved into the slot.
  std::shared_ptr<AudioEffect> fx = mixer->GetFxWithHandle(effect);
  if (!fx) return NoEffect();
  found->SetEffect(slot, std::move(fx));
  return QJAL_OK;
}

qjal_result_t QJAL_BusClearEffect(int32_t bus, int32_t slot) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  // The slot is tested before the bus handle: slot 8 on an unknown bus gives the invalid value
  // result, not the invalid index one.
  if (slot > 7)
    return qjal::error::set(QJAL_ERR_INVALID_VALUE, "Attempted to clear a non-existent effect slot\n");
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  // Clearing the same slot twice fails the second time, since the first call leaves it empty.
  if (!found->GetEffect(slot))
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Attempted to clear an empty bus slot\n");
  found->SetEffect(slot, nullptr);
  return QJAL_OK;
}

qjal_result_t QJAL_BusGetNumEmitters(int32_t bus, int32_t* outCount) {
  if (!outCount) return NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  AudioBus* found = mixer->GetBusWithHandle(bus);
  if (!found) return NoBus();
  *outCount = static_cast<int32_t>(found->GetLinkedEmitters().size());
  return QJAL_OK;
}

// A type the factory does not make gives handle -1 and the missing-effect
// result, so callers never hold a handle that names nothing.
qjal_result_t QJAL_EffectCreate(int32_t type, const double* params, int32_t* outHandle) {
  if (!outHandle) return NullParameter();
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  *outHandle = mixer->CreateEffect(type, params);
  return *outHandle == -1 ? NoEffect() : QJAL_OK;
}

qjal_result_t QJAL_EffectFree(int32_t effect) {
  // The result is OK with or without a mixer, so a caller learns nothing here about whether the
  // handle named an effect.
  if (AudioMixer* mixer = g_pAudioMixer.load()) mixer->DestroyEffect(effect);
  return QJAL_OK;
}

qjal_result_t QJAL_EffectSetParam(int32_t effect, int32_t index, double value) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  std::shared_ptr<AudioEffect> fx = mixer->GetFxWithHandle(effect);
  if (!fx) return NoEffect();
  fx->UpdateParam(index, value);
  return QJAL_OK;
}

qjal_result_t QJAL_EQRegisterBand(int32_t eq, int32_t band, int32_t effect) {
  AudioMixer* mixer = g_pAudioMixer.load();
  if (!mixer) return NoMixer();
  std::shared_ptr<AudioEffect> fx = mixer->GetFxWithHandle(eq);
  if (!fx) return NoEffect();
  // This raw pointer only borrows from fx, which must stay in scope until the band is registered
  // so that the equaliser cannot be destroyed in between.
  auto* equaliser = dynamic_cast<EQEffect*>(fx.get());
  if (!equaliser) return QJAL_OK;
  // The render walks the bands under this lock.
  qjal::mutex_lock hold(mixer->GetLock());
  equaliser->RegisterBand(band, mixer->GetFxWithHandle(effect));
  return QJAL_OK;
}

// A value of 1 gives 0 dB and 0.5 gives about -6.02 dB. Zero gives minus infinity and a negative
// value gives NaN, both still with an OK result.
qjal_result_t QJAL_LinToDb(double value, double* out) {
  if (!out) return NullParameter();
  *out = 20.0 * std::log10(value);
  return QJAL_OK;
}

// The inverse of QJAL_LinToDb: -20 dB gives 0.1, and minus infinity gives 0, so a silent level
// survives the round trip.
qjal_result_t QJAL_DbToLin(double value, double* out) {
  if (!out) return NullParameter();
  *out = std::pow(10.0, value / 20.0);
  return QJAL_OK;
}
