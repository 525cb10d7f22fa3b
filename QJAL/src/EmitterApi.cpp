// Emitter calls: changes of falloff, gain, pitch and mask reach the sources
// of the emitter's live voices at once; position and velocity wait for the
// tick.
#include "QJAL/src/EmitterApi.h"

#include <algorithm>
#include <limits>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

// Calls apply with each voice that is live and holds a source slot, along with its source name.
// Null entries and voices without a slot (a negative m_sourceSlot) are skipped, since they have no
// source to set. The list is walked directly, so apply must not add voices to it.
template <typename Apply>
void ForEachLiveVoice(CEmitter* emitter, Apply apply) {
  for (CNoise* voice : emitter->m_voices) {
    if (voice && voice->IsLive() && voice->m_sourceSlot >= 0) apply(voice, voice->SourceName());
  }
}

// Does nothing without a mixer, which leaves the emitter's bus as it was.
void LinkToMainBus(CEmitter* emitter) {
  if (AudioMixer* mixer = g_pAudioMixer.load()) mixer->LinkEmitterToMainBus(emitter);
}

// Shared by position and velocity: the member pointer picks which three floats to write. Only the
// emitter changes here, no source.
qjal_result_t Store3(int32_t handle, double x, double y, double z, float (CEmitter::*field)[3]) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  float* out = emitter->*field;
  out[0] = static_cast<float>(x), out[1] = static_cast<float>(y), out[2] = static_cast<float>(z);
  return QJAL_OK;
}

}  // namespace

// Takes the first entry not in use, or appends one. With three emitters of which index 1 was freed
// the handle is 1; with all three in use it is 3.
qjal_result_t QJAL_EmitterCreate(int32_t* handle) {
  if (!handle) return qjal::fail::NullParameter();
  std::vector<CEmitter*>& emitters = Audio_Emitters();
  auto unused = std::find_if(emitters.begin(), emitters.end(), [](CEmitter* e) { return !e->m_inUse; });
  CEmitter* emitter;
  if (unused != emitters.end()) {
    emitter = *unused;
    // A reused emitter still holds the values of its previous use.
    emitter->Reset();
  } else {
    emitter = new CEmitter;
    emitters.push_back(emitter);
    // push_back may move the table's storage and invalidate the old iterator, so it is taken
    // afresh for the index below.
    unused = emitters.end() - 1;
  }
  LinkToMainBus(emitter);
  // Marked only after the reset and the bus link, so the emitter is complete once GetEmitter
  // starts to return it.
  emitter->m_inUse = true;
  *handle = static_cast<int32_t>(unused - emitters.begin());
  return QJAL_OK;
}

// Stops the emitter's live voices, moves it back to the main bus and marks it unused. The object
// stays in the table, so the other handles keep their meaning and this index can be given out
// again.
qjal_result_t QJAL_EmitterFree(int32_t handle) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  // Fading voices leave the list as they end, so walk a copy.
  const std::vector<CNoise*> voices = emitter->m_voices;
  for (CNoise* voice : voices) {
    if (voice && voice->IsLive() && voice->m_sourceSlot >= 0) Audio_StopSoundNoise(voice, false);
  }
  // Without this the emitter would stay linked to a bus it no longer plays on.
  LinkToMainBus(emitter);
  emitter->m_inUse = false;
  return QJAL_OK;
}

// A handle outside the table is not an error here: it answers false with QJAL_OK, where the other
// emitter calls fail.
qjal_result_t QJAL_EmitterExists(int32_t handle, bool* exists) {
  if (!exists) return qjal::fail::NullParameter();
  const std::vector<CEmitter*>& emitters = Audio_Emitters();
  *exists = handle >= 0 && static_cast<size_t>(handle) < emitters.size() &&
            emitters[static_cast<size_t>(handle)]->m_inUse;
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterSetPosition(int32_t handle, double x, double y, double z) {
  return Store3(handle, x, y, z, &CEmitter::m_position);
}

qjal_result_t QJAL_EmitterSetVelocity(int32_t handle, double x, double y, double z) {
  return Store3(handle, x, y, z, &CEmitter::m_velocity);
}

qjal_result_t QJAL_EmitterGetPosition(int32_t handle, float xyz[3]) {
  // The getters test the output pointer before the handle, so with both bad the caller is told of
  // the null pointer, and nothing is written on failure.
  if (!xyz) return qjal::fail::NullParameter();
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  std::copy(emitter->m_position, emitter->m_position + 3, xyz);
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterGetVelocity(int32_t handle, float xyz[3]) {
  if (!xyz) return qjal::fail::NullParameter();
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  std::copy(emitter->m_velocity, emitter->m_velocity + 3, xyz);
  return QJAL_OK;
}

// Stores the three values as floats, then sends the stored ones to the live voices' sources, so
// emitter and sources agree.
qjal_result_t QJAL_EmitterSetFalloff(int32_t handle, double reference, double maximum, double factor) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  emitter->m_falloffRef = static_cast<float>(reference);
  emitter->m_falloffMax = static_cast<float>(maximum);
  emitter->m_falloffFactor = static_cast<float>(factor);
  ForEachLiveVoice(emitter, [emitter](CNoise*, uint32_t source) {
    qjalSourcef(source, AL_REFERENCE_DISTANCE, emitter->m_falloffRef);
    QJAL_CHECK_AL("Setting source reference distance");
    qjalSourcef(source, AL_MAX_DISTANCE, emitter->m_falloffMax);
    QJAL_CHECK_AL("Setting source max distance");
    qjalSourcef(source, AL_ROLLOFF_FACTOR, emitter->m_falloffFactor);
    QJAL_CHECK_AL("Setting source rolloff factor");
  });
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterSetGain(int32_t handle, double gain) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  // Negative gains become 0, while gains above 1 are kept: -0.5 stores 0 and 1.5 stores 1.5.
  emitter->m_gain = static_cast<float>(gain < 0.0 ? 0.0 : gain);
  ForEachLiveVoice(emitter, [](CNoise* voice, uint32_t source) {
    // A source gets the gain calculated for its own voice, not the emitter's gain directly. The
    // new value is already stored when this runs.
    qjalSourcef(source, AL_GAIN, AudioPropsCalc::CalcGain(voice));
    QJAL_CHECK_AL("Setting source gain");
  });
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterGetGain(int32_t handle, float* gain) {
  if (!gain) return qjal::fail::NullParameter();
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  *gain = emitter->m_gain;
  return QJAL_OK;
}

// Has no upper limit: -2 stores 0 and 3 stores 3.
qjal_result_t QJAL_EmitterSetPitch(int32_t handle, double pitch) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  // The smallest positive double narrows to 0, so pitches of 0 or less store 0.
  emitter->m_pitch = static_cast<float>(std::max(pitch, std::numeric_limits<double>::denorm_min()));
  // As with gain, each source is sent a pitch calculated for its voice, after the emitter's own
  // has been stored.
  ForEachLiveVoice(emitter, [](CNoise* voice, uint32_t source) {
    qjalSourcef(source, AL_PITCH, AudioPropsCalc::CalcPitch(voice));
    QJAL_CHECK_AL("Setting source pitch");
  });
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterGetPitch(int32_t handle, float* pitch) {
  if (!pitch) return qjal::fail::NullParameter();
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  *pitch = emitter->m_pitch;
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterSetListenerMask(int32_t handle, int32_t mask) {
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  // The conversion keeps the bits, so -1 sets all 32 of them and QJAL_EmitterGetListenerMask gives
  // -1 back.
  emitter->m_listenerMask = static_cast<uint32_t>(mask);
  ForEachLiveVoice(emitter, [mask](CNoise* voice, uint32_t source) {
    // The voice holds its own copy of the mask, which has to change along with its source. Voices
    // that are not live keep their old one.
    voice->m_listenerMask = static_cast<uint32_t>(mask);
    qjalSourceSetListenerMask(source, voice->m_listenerMask);
    QJAL_CHECK_AL("Setting source listener mask");
  });
  return QJAL_OK;
}

qjal_result_t QJAL_EmitterGetListenerMask(int32_t handle, int32_t* mask) {
  if (!mask) return qjal::fail::NullParameter();
  CEmitter* emitter = GetEmitter(handle);
  if (!emitter) return qjal::fail::NoEmitter();
  *mask = static_cast<int32_t>(emitter->m_listenerMask);
  return QJAL_OK;
}

// count is the table's length, freed emitters included. Four entries with one freed give count 4,
// highest 3 and inUse 3; an empty table gives 0, -1 and 0.
qjal_result_t QJAL_EngineGetNumEmitters(int32_t* highest, int32_t* count, int32_t* inUse) {
  if (!highest || !count || !inUse) return qjal::fail::NullParameter();
  const std::vector<CEmitter*>& emitters = Audio_Emitters();
  *count = static_cast<int32_t>(emitters.size());
  *highest = *count - 1;
  *inUse = static_cast<int32_t>(
      std::count_if(emitters.begin(), emitters.end(), [](CEmitter* e) { return e->m_inUse; }));
  return QJAL_OK;
}
