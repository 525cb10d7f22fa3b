/*
 * Chooses a voice for a play request, sets up its source, starts it, and later fades, stops or
 * re-loops it. A play has to go in order: Audio_GetSoundSourceToPlay supplies a voice with a slot,
 * LoadProps fills it and configures the source, and Audio_StartSoundNoise plays it and marks it
 * active. The voice table and the source list are shared by index, so entries are only appended or
 * all removed together. Stopping either frees the voice at once or leaves it active but stopping
 * while the source fades.
 */
#include "QJAL/src/Noise.h"

#include <algorithm>
#include <cfloat>

#include "QJAL/src/AudioSources.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/DecodingTasks.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Listener.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/LoopPoints.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/VoiceApi.h"

// Rises by one with each LoadProps, so a reused voice gets a new handle and the old handle no
// longer finds it.
int32_t g_NoiseHandleIndex = BASE_SOUND_INDEX + 1;

namespace {

// Plain voices sit at the listener; this keeps them inside any falloff.
constexpr float g_Audio_Max_Distance = 100000.0f;

// Such assets are fed by a decoding task instead of one static buffer. A null asset answers false.
bool IsDecodingAsset(const cAudio_Sound* asset) {
  return asset && (asset->m_streamed || asset->m_compressed);
}

// A queue voice whose source still holds buffers is not free for others.
bool HoldsQueuedBuffers(const CNoise* voice) {
  if (!Audio_IsQueueId(voice->m_assetId)) return false;
  int queued = 0;
  qjalGetSourcei(voice->SourceName(), AL_BUFFERS_QUEUED, &queued);
  return queued > 0;
}

// A waiting source counts as busy too, because it has a state change pending.
bool SourceIsBusy(const CNoise* voice) {
  int state = 0;
  qjalGetSourcei(voice->SourceName(), AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED || state == AL_WAITING;
}

// Finds the voice already bound to this queue. The handled flag separates two null answers: set,
// the queue is already playing and the request must fail; clear, no voice is bound yet and the
// caller goes on to look for one.
CNoise* TakeQueueVoice(int32_t asset, bool* handled) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId != asset || voice->m_stopping) continue;
    *handled = true;
    if (voice->m_active && SourceIsBusy(voice)) {
      qjal::log::print(QJAL_LOG_ERROR, "Error: Can only play one instance of each audio queue\n");
      return nullptr;
    }
    return voice;
  }
  return nullptr;
}

// Takes the voice with the lowest priority strictly below the request. The threshold drops with
// each candidate: for a request of 5 and voices at 4, 2, 2 and 7, it moves from 5 to 4 to 2 and
// the first voice at 2 is taken. Equal priority is never enough. A decoding voice is passed over
// unless the new asset decodes as well.
CNoise* StealVoice(float priority, bool requestDecodes) {
  CNoise* candidate = nullptr;
  float threshold = priority;
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_priority < threshold && (!voice->m_decoding || requestDecodes)) {
      candidate = voice;
      threshold = voice->m_priority;
    }
  }
  // Stopping at once takes the voice off its old emitter before LoadProps overwrites the emitter
  // pointer.
  if (candidate) Audio_StopSoundNoise(candidate, true);
  return candidate;
}

}  // namespace

// Built on first use, so it is ready whatever the order of static initialisation. The table owns
// its voices through raw pointers, which Audio_DestroyAllNoises deletes.
std::vector<CNoise*>& Audio_Voices() {
  static std::vector<CNoise*> voices;
  return voices;
}

CNoise* Audio_GetNoise(int32_t handle) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_handle == handle && voice->IsLive()) return voice;
  }
  return nullptr;
}

// Looks the slot up on each call instead of caching the name, so a missing or shorter source list
// gives 0 and not a stale name.
uint32_t CNoise::SourceName() const {
  const std::vector<unsigned>* names = g_pAudioSources;
  if (!names || m_sourceSlot < 0 || static_cast<size_t>(m_sourceSlot) >= names->size()) return 0;
  return (*names)[static_cast<size_t>(m_sourceSlot)];
}

bool CNoise::HasSource() const { return SourceName() != 0; }

// Tries the cheapest choice first: the queue's own voice, an idle voice, a new voice, and last a
// stolen one.
CNoise* Audio_GetSoundSourceToPlay(int32_t asset, float priority) {
  cAudio_Sound* sound = Audio_GetSound(asset);
  if (!sound) return nullptr;
  const bool decodes = IsDecodingAsset(sound);
  std::vector<CNoise*>& voices = Audio_Voices();
  if (Audio_IsQueueId(asset)) {
    bool handled = false;
    CNoise* voice = TakeQueueVoice(asset, &handled);
    if (handled) return voice;
  }
  for (CNoise* voice : voices) {
    // An inactive queue voice can still hold data waiting to be played; giving its source to
    // another asset would disturb that queue.
    if (HoldsQueuedBuffers(voice)) continue;
    if (!voice->m_active && !voice->m_stopping) return voice;
  }
  const size_t n = voices.size();
  const size_t sources = g_pAudioSources ? g_pAudioSources->size() : 0;
  // Both limits apply: the configured voice count and the sources that really exist. The new slot
  // equals the old table size, so with three voices the fourth gets slot 3 and index and slot stay
  // equal.
  if (n < Engine::GetVoiceCount() && n < sources) {
    auto* voice = new CNoise;
    voice->m_sourceSlot = static_cast<int32_t>(n);
    voices.push_back(voice);
    return voice;
  }
  return StealVoice(priority, decodes);
}

// Needs a voice that already has its slot, since ConfigureSource writes to that source. It does
// not mark the voice active; Audio_StartSoundNoise does that once playback has begun.
void CNoise::LoadProps(const AudioPlaybackProperties& props) {
  m_stopping = false;
  m_handle = g_NoiseHandleIndex++;
  m_assetId = props.assetId;
  m_priority = props.priority;
  m_loop = props.loop && !Audio_IsQueueId(props.assetId);
  m_gain.Set(props.gain, 0);
  m_offset = props.offset;
  m_pitch = props.pitch;
  m_listenerMask = props.listenerMask;
  m_emitter = props.emitter;
  // The loop points are copied, so later changes through this voice leave the asset and its other
  // voices alone.
  m_loopStart = props.asset ? props.asset->m_loopStart : 0.0;
  m_loopEnd = props.asset ? props.asset->m_loopEnd : 0.0;
  if (props.type == QJAL_PLAY_ON_EMITTER && m_emitter) m_emitter->AddNoiseToEmitter(this);
  ConfigureSource(props);
}

// Sets the buffer side by kind of asset first, then gain, pitch and bus for all kinds, then the
// position by type of play.
void CNoise::ConfigureSource(const AudioPlaybackProperties& props) {
  const uint32_t source = SourceName();
  const cAudio_Sound* asset = props.asset;
  if (IsDecodingAsset(asset)) {
    qjalSourcei(source, AL_SOURCE_TYPE, AL_STREAMING);
    QJAL_CHECK_AL("Setting source type");
    // The source itself must not loop here: the decoding task carries the loop, and SetLoopState
    // sends its changes there.
    qjalSourcei(source, AL_LOOPING, 0);
    QJAL_CHECK_AL("Setting source looping");
    qjalSourcei(source, AL_BUFFER, 0);
    QJAL_CHECK_AL("Setting source buffer");
    qjalSourcei(source, AL_REPORT_RETURNED_BUFFERS, 0);
    QJAL_CHECK_AL("Setting source buffer notifications");
  } else if (Audio_IsQueueId(props.assetId)) {
    // AL_BUFFER is left alone in this branch, because in OpenAL assigning it replaces the buffers
    // already queued. Returned buffers are reported for queues only.
    qjalSourcei(source, AL_SOURCE_TYPE, AL_STREAMING);
    QJAL_CHECK_AL("Setting source type");
    qjalSourcei(source, AL_REPORT_RETURNED_BUFFERS, 1);
    QJAL_CHECK_AL("Setting source buffer notifications");
  } else {
    qjalSourcei(source, AL_SOURCE_TYPE, AL_STATIC);
    QJAL_CHECK_AL("Setting source type");
    qjalSourcei(source, AL_LOOPING, m_loop ? 1 : 0);
    QJAL_CHECK_AL("Setting source looping");
    qjalSourcei(source, AL_BUFFER, asset ? asset->m_buffer : 0);
    QJAL_CHECK_AL("Setting source buffer");
    qjalSourcef(source, AL_SEC_OFFSET, AudioPropsCalc::CalcOffset(this));
    QJAL_CHECK_AL("Setting source offset");
    qjalSourced(source, AL_LOOP_START, m_loopStart);
    QJAL_CHECK_AL("Setting source loop start");
    qjalSourced(source, AL_LOOP_END, m_loopEnd);
    QJAL_CHECK_AL("Setting source loop end");
    qjalSourcei(source, AL_REPORT_RETURNED_BUFFERS, 0);
    QJAL_CHECK_AL("Setting source buffer notifications");
  }
  qjalSourcef(source, AL_GAIN, AudioPropsCalc::CalcGain(this));
  QJAL_CHECK_AL("Setting source gain");
  qjalSourcef(source, AL_PITCH, AudioPropsCalc::CalcPitch(this));
  QJAL_CHECK_AL("Setting source pitch");
  qjalSourcePtr(source, AL_BUS, AudioPropsCalc::CalcBus(this));
  QJAL_CHECK_AL("Setting source bus");
  qjalcSetListenerMask(AudioPropsCalc::CalcListenerMask(this));

  float at[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float maximum = g_Audio_Max_Distance, reference = 0.0f, factor = 0.0f;
  switch (props.type) {
    case QJAL_PLAY_PLAIN:
      break;
    case QJAL_PLAY_AT_POSITION:
      at[0] = props.position.x, at[1] = props.position.y, at[2] = props.position.z;
      maximum = props.position.falloffMax;
      reference = props.position.falloffRef;
      factor = props.position.falloffFactor;
      break;
    case QJAL_PLAY_ON_EMITTER:
      // Gain, pitch and bus are already set at this point; only the spatial values stay as the
      // source had them.
      if (!m_emitter) return;
      std::copy(m_emitter->m_position, m_emitter->m_position + 3, at);
      std::copy(m_emitter->m_velocity, m_emitter->m_velocity + 3, velocity);
      maximum = m_emitter->m_falloffMax;
      reference = m_emitter->m_falloffRef;
      factor = m_emitter->m_falloffFactor;
      break;
    default:
      return;
  }
  const bool plain = props.type == QJAL_PLAY_PLAIN;
  qjalSourcef(source, AL_MAX_DISTANCE, maximum);
  QJAL_CHECK_AL("Setting source max distance");
  // A relative position of zero is the listener itself, so a plain voice follows it without
  // further updates.
  qjalSourcei(source, AL_SOURCE_RELATIVE, plain ? 1 : 0);
  QJAL_CHECK_AL("Setting source relative");
  qjalSource3f(source, AL_POSITION, at[0], at[1], at[2]);
  QJAL_CHECK_AL("Setting source position");
  qjalSource3f(source, AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
  QJAL_CHECK_AL("Setting source velocity");
  if (plain) return;  // keeps the source's previous reference, factor and model
  qjalSourcef(source, AL_REFERENCE_DISTANCE, reference);
  QJAL_CHECK_AL("Setting source reference distance");
  qjalSourcef(source, AL_ROLLOFF_FACTOR, factor);
  QJAL_CHECK_AL("Setting source rolloff factor");
  qjalSourcei(source, AL_DISTANCE_MODEL, Audio_GetFallOffModel());
  QJAL_CHECK_AL("Setting source distance model");
}

// Returns true once the source has been told to play. Except for queue ids the asset must not be
// null. Each failure takes the voice off the emitter that LoadProps may have added it to, and
// leaves m_active unchanged.
bool Audio_StartSoundNoise(cAudio_Sound* asset, CNoise* voice) {
  const uint32_t source = voice->SourceName();
  if (Audio_IsQueueId(voice->m_assetId)) {
    int queued = 0, processed = 0;
    qjalGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    qjalGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Refuses when nothing unplayed is left: 3 queued with 3 processed fails, as does 0 with 0,
    // while 3 queued with 1 processed plays.
    if (processed >= queued) {
      qjal::log::print(QJAL_LOG_ERROR, "Error: Audio queue has no queued buffers\n");
      if (voice->m_emitter) voice->m_emitter->RemoveNoiseFromEmitter(voice);
      return false;
    }
    qjalcSetListenerMask(voice->m_listenerMask);
    qjalSourcePlay(source);
  } else if (IsDecodingAsset(asset)) {
    // The task must start before the source does, so that a failed start never sets the source
    // playing.
    if (!DecodingTask_Start(asset, voice)) {
      if (voice->m_emitter) voice->m_emitter->RemoveNoiseFromEmitter(voice);
      return false;
    }
    qjalSourcePlay(source);
  } else {
    if (asset->m_buffer < 1) {
      if (voice->m_emitter) voice->m_emitter->RemoveNoiseFromEmitter(voice);
      return false;
    }
    qjalBufferDebugName(static_cast<uint32_t>(asset->m_buffer), asset->m_name.c_str());
    qjalSourcePlay(source);
  }
  QJAL_CHECK_AL("Playing source");
  // Written for each start, because a reused voice may have decoded its previous asset.
  voice->m_decoding = IsDecodingAsset(asset);
  voice->m_active = true;
  return true;
}

void Audio_SetNoiseInactive(CNoise* voice) {
  voice->m_active = false;
  voice->m_stopping = false;
  if (voice->m_emitter) voice->m_emitter->RemoveNoiseFromEmitter(voice);
}

// An inactive voice is ignored unless it belongs to a queue, which may hold buffers while idle. A
// second fade request does nothing, but an immediate stop may cut a running fade short.
void Audio_StopSoundNoise(CNoise* voice, bool immediate) {
  if (!voice) return;
  const bool queue = Audio_IsQueueId(voice->m_assetId);
  if (!voice->m_active && !queue) return;
  if (!immediate && voice->m_stopping) return;
  // Runs only for the first stop request, so an immediate stop during a fade does not register the
  // stoppage or stop the decoding task twice.
  if (!voice->m_stopping) {
    EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load();
    if (!queue && manager) manager->RegisterStoppage(voice->m_sourceSlot);
    if (voice->m_decoding) DecodingTask_Stop(voice);
  }
  const uint32_t source = voice->SourceName();
  if (immediate) {
    qjalSourceStop(source);
    QJAL_CHECK_AL("Stopping source");
    Audio_SetNoiseInactive(voice);
    return;
  }
  // The call reports through stoppedNow when the source is already stopped; the voice can then be
  // released without waiting for the tick.
  uint8_t stoppedNow = 0;
  qjalSourceFade(source, &stoppedNow);
  QJAL_CHECK_AL("Fading source");
  if (stoppedNow) {
    Audio_SetNoiseInactive(voice);
    return;
  }
  // The voice stays active, so it is not handed out as idle during the fade. The lowest finite
  // priority makes it the first choice for StealVoice.
  voice->m_stopping = true;
  voice->m_priority = -FLT_MAX;
}

// A waiting source is not yet in its new state, so its pending state decides whether it counts as
// paused.
bool Audio_NoiseIsPaused(const CNoise* voice) {
  if (!voice->m_active) return false;
  int state = 0, pending = 0;
  qjalGetSourcei(voice->SourceName(), AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) return true;
  if (state != AL_WAITING) return false;
  qjalGetSourcei(voice->SourceName(), AL_PENDING_STATE, &pending);
  return pending == AL_PAUSED;
}

void Audio_StopAllNoises(bool immediate) {
  for (CNoise* voice : Audio_Voices()) Audio_StopSoundNoise(voice, immediate);
}

void Audio_DestroyAllNoises() {
  for (CNoise* voice : Audio_Voices()) {
    // Unlinks first, so that no emitter is left pointing at a deleted voice.
    if (voice->m_emitter) voice->m_emitter->RemoveNoiseFromEmitter(voice);
    delete voice;
  }
  Audio_Voices().clear();
}

bool CNoise::GetLoopState() const { return IsLive() && m_sourceSlot >= 0 && m_loop; }

void CNoise::SetLoopState(bool loop) {
  if (!IsLive() || m_sourceSlot < 0) return;
  m_loop = loop;
  // The loop of a decoding voice lives in its task, so the source property stays off.
  if (m_decoding) {
    DecodingTask_UpdateLoop(this);
    return;
  }
  qjalSourcei(SourceName(), AL_LOOPING, loop ? 1 : 0);
  QJAL_CHECK_AL("Setting source looping");
}

namespace {

// The asset's duration as the duration query answers it; 0 when it fails.
double AssetDuration(const CNoise* voice) {
  float seconds = 0.0f;
  if (QJAL_AudioGetDuration(voice->m_assetId, &seconds) != QJAL_OK) return 0.0;
  return seconds;
}

}  // namespace

void CNoise::SetLoopStart(double seconds) {
  if (!IsLive() || m_sourceSlot < 0) return;
  // A loop end of 0 stands for the end of the asset, so the duration becomes the upper bound.
  // Start and end are each clipped against the other's current value, so the order of calls can
  // matter when both move.
  m_loopStart = ClipLoopStart(seconds, m_loopEnd > 0.0 ? m_loopEnd : AssetDuration(this));
  if (m_decoding) {
    DecodingTask_UpdateLoop(this);
    return;
  }
  qjalSourced(SourceName(), AL_LOOP_START, m_loopStart);
  QJAL_CHECK_AL("Setting source loop start");
}

void CNoise::SetLoopEnd(double seconds) {
  if (!IsLive() || m_sourceSlot < 0) return;
  m_loopEnd = ClipLoopEnd(seconds, m_loopStart, AssetDuration(this));
  if (m_decoding) {
    DecodingTask_UpdateLoop(this);
    return;
  }
  qjalSourced(SourceName(), AL_LOOP_END, m_loopEnd);
  QJAL_CHECK_AL("Setting source loop end");
}

double CNoise::GetTrueLoopEnd() const {
  if (!IsLive()) return 0.0;
  return m_loopEnd > 0.0 ? m_loopEnd : AssetDuration(this);
}

// With a start of 1.5, a stored end of 0 and a 10 second asset, the true end is 10 and the length
// 8.5.
double CNoise::GetLoopLength() const { return IsLive() ? GetTrueLoopEnd() - m_loopStart : 0.0; }
