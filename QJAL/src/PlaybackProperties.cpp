/*
 * Gathers a play request into one property set, judges whether it can play, and works out the
 * final source values for a voice. The constructors take either the public request struct or
 * direct arguments, the latter by way of Init. LoadProps copies the set into a voice, and the Calc
 * functions then combine that voice with its asset, emitter, group and bus.
 */
#include "QJAL/src/PlaybackProperties.h"

#include <algorithm>

#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/VoiceApi.h"

namespace {

constexpr float kMinPitch = 1.0f / 256.0f;
constexpr float kMaxPitch = 256.0f;
constexpr float kMaxDecodingPitch = 4.0f;

// An emitter that is null or no longer in use gives the default mask.
uint32_t MaskOf(const CEmitter* emitter) {
  return emitter && emitter->m_inUse ? emitter->m_listenerMask : AudioPropsCalc::default_listener_mask;
}

}  // namespace

namespace AudioPropsCalc {

// Multiplies voice, asset, emitter and group gain, with a missing part counting as 1. Voice 0.5,
// asset 0.8, no emitter and group 0.5 give 0.2.
float CalcGain(const CNoise* voice) {
  const cAudio_Sound* asset = Audio_GetSound(voice->m_assetId);
  float gain = voice->m_gain.Get();
  gain *= asset ? asset->m_gain.Get() : 1.0f;
  gain *= voice->m_emitter ? voice->m_emitter->m_gain : 1.0f;
  gain *= asset ? AudioGroups_GetGain(asset->m_groupId) : 1.0f;
  return gain;
}

// Multiplies the three pitches and then limits the product, not the parts. Asset 2 and voice 3
// without an emitter make 6, which stands for a static voice but becomes 4 for a decoding one.
float CalcPitch(const CNoise* voice) {
  const cAudio_Sound* asset = Audio_GetSound(voice->m_assetId);
  const float pitch = (asset ? asset->m_pitch : 1.0f) * voice->m_pitch *
                      (voice->m_emitter ? voice->m_emitter->m_pitch : 1.0f);
  const float high = voice->m_decoding ? kMaxDecodingPitch : kMaxPitch;
  const float limited = std::clamp(pitch, kMinPitch, high);
  // The clamp returns a value in range unchanged, so the exact comparison is true only when a
  // limit was applied.
  if (limited != pitch) {
    qjal::log::print(QJAL_LOG_WARNING, "Warning: Source pitch was clipped to %f\n", limited);
    if (voice->m_decoding && limited == kMaxDecodingPitch)
      qjal::log::print(QJAL_LOG_NOTE,
                       "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
  }
  return limited;
}

// The voice's own offset wins, then the asset's start offset, then the default. The marker for an
// unset offset is compared exactly, so it must be stored unaltered.
float CalcOffset(const CNoise* voice) {
  if (voice->m_offset != not_specified) return voice->m_offset;
  const cAudio_Sound* asset = Audio_GetSound(voice->m_assetId);
  return asset ? asset->m_startOffset : default_offset;
}

uint32_t CalcListenerMask(const CNoise* voice) { return voice->m_listenerMask; }

// A voice without an emitter goes to the main bus; without a mixer the answer is null.
AudioBus* CalcBus(const CNoise* voice) {
  if (voice->m_emitter) return voice->m_emitter->GetBus();
  AudioMixer* mixer = g_pAudioMixer.load();
  return mixer ? mixer->GetMainBus() : nullptr;
}

}  // namespace AudioPropsCalc

// Takes the listener mask from the request as it stands, while Init derives it from the emitter.
// The requested emitter number is kept even when the lookup finds none, so that Invalid can name
// it.
AudioPlaybackProperties::AudioPlaybackProperties(const QJAL_PlaybackProperties& request)
    : type(request.type),
      asset(Audio_GetSound(request.sound)),
      assetId(request.sound),
      emitter(GetEmitter(request.emitter)),
      emitterId(request.emitter),
      priority(static_cast<float>(request.priority)),
      loop(request.loop),
      gain(static_cast<float>(request.gain)),
      offset(static_cast<float>(request.offset)),
      pitch(static_cast<float>(request.pitch)),
      listenerMask(request.listener_mask) {
  position.x = request.x;
  position.y = request.y;
  position.z = request.z;
  position.falloffRef = request.falloff_ref;
  position.falloffMax = request.falloff_max;
  position.falloffFactor = request.falloff_fac;
}

// The priority and loop passed here are the members themselves, so Init keeps the values they
// already hold.
AudioPlaybackProperties::AudioPlaybackProperties(int32_t sound) { Init(sound, nullptr, priority, loop); }

AudioPlaybackProperties::AudioPlaybackProperties(int32_t sound, float priority, bool loop) {
  Init(sound, nullptr, priority, loop);
}

AudioPlaybackProperties::AudioPlaybackProperties(CEmitter* emitter, int32_t sound, bool loop,
                                                 float priority) {
  Init(sound, emitter, priority, loop);
  // Init does not touch the type, so each constructor that needs another one sets it afterwards.
  type = QJAL_PLAY_ON_EMITTER;
}

AudioPlaybackProperties::AudioPlaybackProperties(int32_t sound, bool loop, float priority,
                                                 const AudioPosition& where) {
  Init(sound, nullptr, priority, loop);
  type = QJAL_PLAY_AT_POSITION;
  position = where;
}

void AudioPlaybackProperties::Init(int32_t sound, CEmitter* on, float withPriority, bool withLoop) {
  asset = Audio_GetSound(sound);
  assetId = sound;
  emitter = on;
  emitterId = AudioPropsCalc::invalid_index;
  if (on) {
    auto& table = Audio_Emitters();
    // The index is the emitter's place in the table: the third entry gives 2.
    emitterId = static_cast<int32_t>(std::find(table.begin(), table.end(), on) - table.begin());
  }
  priority = withPriority;
  loop = withLoop;
  gain = AudioPropsCalc::default_gain;
  offset = AudioPropsCalc::not_specified;
  pitch = AudioPropsCalc::default_pitch;
  listenerMask = MaskOf(on);
}

// The asset has to be tested first, because the group check reads through it. A missing asset is
// refused without a log line; the other two refusals log an error.
bool AudioPlaybackProperties::Invalid() const {
  if (!asset) return true;
  if (!AudioGroups_IsLoaded(asset->m_groupId)) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: Audio group for %s (%d) is not loaded\n", asset->m_name.c_str(),
                     asset->m_groupId);
    return true;
  }
  if (type == QJAL_PLAY_ON_EMITTER && !emitter) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: No emitter found for index %d\n", emitterId);
    return true;
  }
  return false;
}
