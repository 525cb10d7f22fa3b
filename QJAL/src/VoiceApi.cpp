// Play requests and the calls that act on one voice or on every voice of an
// asset.
#include "QJAL/src/VoiceApi.h"

#include <cfloat>
#include <cmath>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/DecodingTasks.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/Sound.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/SoundTarget.h"
#include "QJAL/src/SyncGroup.h"

namespace {

// Gives asset-wide calls their meaning: the whole voice list is scanned and voices that are not
// live are skipped. With no match nothing is called, which the callers still report as QJAL_OK.
template <typename Apply>
void ForEachLiveVoiceOf(int32_t asset, Apply apply) {
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == asset && voice->IsLive()) apply(voice);
  }
}

int SourceState(const CNoise* voice) {
  // Starts at 0 so that a query that writes nothing does not leave the state uninitialised.
  int state = 0;
  qjalGetSourcei(voice->SourceName(), AL_SOURCE_STATE, &state);
  return state;
}

// A paused or waiting voice counts as sounding too, so this asks whether the voice is still in use
// and not whether it can be heard now.
bool IsSounding(const CNoise* voice) {
  const int state = SourceState(voice);
  return state == AL_PLAYING || state == AL_PAUSED || state == AL_WAITING;
}

void PauseVoice(CNoise* voice) {
  qjalSourcePause(voice->SourceName());
  QJAL_CHECK_AL("Pausing source");
}

// The mask call names no source, so the voice's own mask is handed over just before the play call.
void ResumeVoice(CNoise* voice) {
  qjalcSetListenerMask(voice->m_listenerMask);
  qjalSourcePlay(voice->SourceName());
  QJAL_CHECK_AL("Resuming source");
}

// Sends the gain CalcGain works out for the voice, not the bare m_gain. The checks are made here
// because QJAL_AudioSetGain also passes in a voice it looked up by handle, without the filter of
// ForEachLiveVoiceOf.
void PushGain(CNoise* voice) {
  if (!voice->IsLive() || !voice->HasSource()) return;
  qjalSourcef(voice->SourceName(), AL_GAIN, AudioPropsCalc::CalcGain(voice));
  QJAL_CHECK_AL("Setting source gain");
}

// The source gets the result of CalcPitch, so a changed m_pitch has no effect on it until this
// runs.
void PushPitch(CNoise* voice) {
  qjalSourcef(voice->SourceName(), AL_PITCH, AudioPropsCalc::CalcPitch(voice));
  QJAL_CHECK_AL("Setting source pitch");
}

// The first voice of a play queue that is not fading out.
CNoise* QueueVoice(int32_t asset) {
  // A voice that is fading out still carries the queue's id, so the id alone would not pick the
  // right one.
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == asset && !voice->m_stopping) return voice;
  }
  return nullptr;
}

// Accepts null, so callers can pass a lookup result straight in; an ended voice or an empty queue
// then becomes NoInstance. On failure *seconds is not written.
qjal_result_t VoicePosition(CNoise* voice, float* seconds) {
  if (!voice) return qjal::fail::NoInstance();
  cAudio_Sound* asset = Audio_GetSound(voice->m_assetId);
  if (!asset) return qjal::fail::InstanceWithoutAsset();
  // A waiting source is not asked for its offset. The answer is where it is going to start: the
  // voice's own offset if one was given, otherwise the asset's start offset. With an asset offset
  // of 2 s, a voice without its own offset reports 2, and one given 5 reports 5.
  if (SourceState(voice) != AL_WAITING) {
    qjalGetSourcef(voice->SourceName(), AL_SEC_OFFSET, seconds);
    QJAL_CHECK_AL("Getting source offset");
    return QJAL_OK;
  }
  *seconds = voice->m_offset != AudioPropsCalc::not_specified ? voice->m_offset : asset->m_startOffset;
  return QJAL_OK;
}

}  // namespace

// Runs in a fixed order: check the request, obtain a voice, load the properties into it, start it,
// register it and only then publish the handle. The handle is set to -1 up front, so each early
// QJAL_OK below tells the caller that nothing started. Only null pointers are reported as an
// error.
qjal_result_t QJAL_AudioPlay(const QJAL_PlaybackProperties* request, int32_t* handle) {
  if (!request || !handle) return qjal::fail::NullParameter();
  *handle = -1;
  const AudioPlaybackProperties props(*request);
  if (props.Invalid()) return QJAL_OK;
  CNoise* voice = Audio_GetSoundSourceToPlay(props.assetId, props.priority);
  if (!voice) return QJAL_OK;
  // Must come before the start, which works from the voice and not from the request.
  voice->LoadProps(props);
  if (!Audio_StartSoundNoise(props.asset, voice)) return QJAL_OK;
  // Loaded once into a local, so the null test and the call use the same pointer. Voices of a play
  // queue are not registered here.
  EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load();
  if (!Audio_IsQueueId(props.assetId) && manager)
    manager->RegisterPlayback(voice->m_sourceSlot, voice->m_handle, voice->m_assetId);
  *handle = voice->m_handle;
  return QJAL_OK;
}

// The asset path matches on the id alone and, unlike pause and resume, does not ask IsLive. The
// result is QJAL_OK even when nothing matched.
qjal_result_t QJAL_AudioStop(int32_t sound) {
  if (IsVoiceHandle(sound)) {
    Audio_StopSoundNoise(Audio_GetNoise(sound), false);
    return QJAL_OK;
  }
  for (CNoise* voice : Audio_Voices()) {
    if (voice->m_assetId == sound) Audio_StopSoundNoise(voice, false);
  }
  return QJAL_OK;
}

qjal_result_t QJAL_AudioStopAll(bool immediate) {
  Audio_StopAllNoises(immediate);
  return QJAL_OK;
}

// A handle whose voice is gone is an error, but an asset with no live voices is not: there is
// simply nothing to pause.
qjal_result_t QJAL_AudioPause(int32_t sound) {
  if (!IsVoiceHandle(sound)) {
    ForEachLiveVoiceOf(sound, PauseVoice);
    return QJAL_OK;
  }
  CNoise* voice = Audio_GetNoise(sound);
  if (!voice) return qjal::fail::NoInstance();
  PauseVoice(voice);
  return QJAL_OK;
}

qjal_result_t QJAL_AudioResume(int32_t sound) {
  if (!IsVoiceHandle(sound)) {
    ForEachLiveVoiceOf(sound, ResumeVoice);
    return QJAL_OK;
  }
  CNoise* voice = Audio_GetNoise(sound);
  if (!voice) return qjal::fail::NoInstance();
  ResumeVoice(voice);
  return QJAL_OK;
}

qjal_result_t QJAL_AudioPauseAll() {
  // Groups are handled before single voices, and only those in the PLAYING state; the list may
  // hold null entries.
  for (SyncGroup* group : Engine::GetSyncGroups()) {
    if (group && group->GetState() == SyncGroup::PLAYING) group->Pause();
  }
  for (CNoise* voice : Audio_Voices()) {
    if (voice->IsLive()) PauseVoice(voice);
  }
  return QJAL_OK;
}

qjal_result_t QJAL_AudioResumeAll() {
  // Mirrors the pause: only groups in the PAUSED state are resumed, so a group in another state is
  // not started by this call.
  for (SyncGroup* group : Engine::GetSyncGroups()) {
    if (group && group->GetState() == SyncGroup::PAUSED) group->Resume();
  }
  for (CNoise* voice : Audio_Voices()) {
    if (voice->IsLive()) ResumeVoice(voice);
  }
  return QJAL_OK;
}

// Paused and waiting voices answer true as well, because IsSounding counts them. A handle whose
// voice is gone is simply false here, while QJAL_AudioIsPaused reports NoInstance for it.
qjal_result_t QJAL_AudioIsPlaying(int32_t sound, bool* playing) {
  if (!playing) return qjal::fail::NullParameter();
  *playing = false;
  if (IsVoiceHandle(sound)) {
    CNoise* voice = Audio_GetNoise(sound);
    *playing = voice && IsSounding(voice);
    return QJAL_OK;
  }
  // Ors the voices together; once one is sounding, the short circuit spares the rest a source
  // query.
  ForEachLiveVoiceOf(sound, [playing](CNoise* voice) { *playing = *playing || IsSounding(voice); });
  return QJAL_OK;
}

qjal_result_t QJAL_AudioIsPaused(int32_t sound, bool* paused) {
  if (!paused) return qjal::fail::NullParameter();
  if (IsVoiceHandle(sound)) {
    CNoise* voice = Audio_GetNoise(sound);
    if (!voice) return qjal::fail::NoInstance();
    *paused = Audio_NoiseIsPaused(voice);
    return QJAL_OK;
  }
  *paused = false;
  ForEachLiveVoiceOf(sound, [paused](CNoise* voice) { *paused = *paused || Audio_NoiseIsPaused(voice); });
  return QJAL_OK;
}

// The two kinds of id are judged differently: a voice exists while it is sounding or paused, an
// asset as soon as it is found, whether or not it plays.
qjal_result_t QJAL_AudioExists(int32_t sound, bool* exists) {
  if (!exists) return qjal::fail::NullParameter();
  if (IsVoiceHandle(sound)) {
    CNoise* voice = Audio_GetNoise(sound);
    *exists = voice && IsSounding(voice);
  } else {
    *exists = Audio_GetSound(sound) != nullptr;
  }
  return QJAL_OK;
}

// Yields the value of the moment, not the target: halfway through a ramp from 0 to 1 it is about
// 0.5, as of the last update.
qjal_result_t QJAL_AudioGetGain(int32_t sound, float* gain) {
  if (!gain) return qjal::fail::NullParameter();
  SoundTarget target;
  if (qjal_result_t r = FindSoundTarget(sound, &target); r != QJAL_OK) return r;
  *gain = target.voice ? target.voice->m_gain.Get() : target.asset->m_gain.Get();
  return QJAL_OK;
}

qjal_result_t QJAL_AudioSetGain(int32_t sound, int32_t milliseconds, float gain) {
  if (!(gain >= 0.0f)) gain = 0.0f;  // negative or not a number
  SoundTarget target;
  if (qjal_result_t r = FindSoundTarget(sound, &target); r != QJAL_OK) return r;
  (target.voice ? target.voice->m_gain : target.asset->m_gain).Set(gain, milliseconds);
  // A time of 0 sets the value without joining the ramping list, so no ramp update would follow
  // and the gain is sent from here.
  if (milliseconds != 0) return QJAL_OK;  // the tick sends ramped gains
  // An asset has no source of its own, so its change goes out through each of its live voices.
  if (target.voice)
    PushGain(target.voice);
  else
    ForEachLiveVoiceOf(sound, PushGain);
  return QJAL_OK;
}

// An asset answers its own pitch even while no voice exists at all.
qjal_result_t QJAL_AudioGetPitch(int32_t sound, float* pitch) {
  if (!pitch) return qjal::fail::NullParameter();
  SoundTarget target;
  if (qjal_result_t r = FindSoundTarget(sound, &target); r != QJAL_OK) return r;
  *pitch = target.voice ? target.voice->m_pitch : target.asset->m_pitch;
  return QJAL_OK;
}

qjal_result_t QJAL_AudioSetPitch(int32_t sound, float pitch) {
  // Written as a negated comparison so that NaN is caught along with zero and negatives. FLT_MIN
  // is the smallest normal positive float, which keeps the pitch above 0 as OpenAL requires.
  if (!(pitch >= FLT_MIN)) pitch = FLT_MIN;
  SoundTarget target;
  if (qjal_result_t r = FindSoundTarget(sound, &target); r != QJAL_OK) return r;
  (target.voice ? target.voice->m_pitch : target.asset->m_pitch) = pitch;
  if (target.voice)
    PushPitch(target.voice);
  else
    ForEachLiveVoiceOf(sound, PushPitch);
  return QJAL_OK;
}

// For an asset this changes only the stored start offset and moves no existing voice; for a voice
// handle it seeks that voice. NaN and negative positions become 0.
qjal_result_t QJAL_AudioSetPlaybackPosition(int32_t sound, float seconds) {
  if (!(seconds >= 0.0f)) seconds = 0.0f;
  if (!IsVoiceHandle(sound)) {
    if (Audio_IsQueueId(sound))
      return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Audio queues do not support seek operations\n");
    cAudio_Sound* asset = Audio_GetSound(sound);
    if (!asset) return qjal::fail::NoAsset();
    // The end itself is refused too: a 10 s asset accepts 9.9 but not 10.
    if (!(asset->m_duration > seconds))
      return qjal::error::set(QJAL_ERR_INVALID_VALUE,
                              "Audio playback position cannot be greater than its duration\n");
    asset->m_startOffset = seconds;
    return QJAL_OK;
  }
  CNoise* voice = Audio_GetNoise(sound);
  if (!voice) return qjal::fail::NoInstance();
  if (!Audio_GetSound(voice->m_assetId)) return qjal::fail::InstanceWithoutAsset();
  // Kept on the voice as well, because VoicePosition answers from it while the source is waiting.
  voice->m_offset = seconds;
  // A decoding voice is fed by its task, so the seek goes there and not to the source offset. Its
  // buffers are invalidated first, since they were filled for the old position.
  if (voice->m_decoding) {
    qjalSourceInvalidateBuffers(voice->SourceName());
    QJAL_CHECK_AL("Invalidating source buffers");
    DecodingTask_Seek(voice, seconds);
    return QJAL_OK;
  }
  qjalSourcef(voice->SourceName(), AL_SEC_OFFSET, seconds);
  QJAL_CHECK_AL("Setting source offset");
  return QJAL_OK;
}

qjal_result_t QJAL_AudioGetPlaybackPosition(int32_t sound, float* seconds) {
  if (!seconds) return qjal::fail::NullParameter();
  // The order of the tests matters: a queue id answers for its current voice and must not reach
  // the asset branch, which would give a start offset.
  if (IsVoiceHandle(sound)) return VoicePosition(Audio_GetNoise(sound), seconds);
  if (Audio_IsQueueId(sound)) return VoicePosition(QueueVoice(sound), seconds);
  // The -1 that QJAL_AudioPlay writes when nothing started is thus a missing instance, not a
  // missing asset.
  if (sound < 0) return qjal::fail::NoInstance();
  cAudio_Sound* asset = Audio_GetSound(sound);
  if (!asset) return qjal::fail::NoAsset();
  *seconds = asset->m_startOffset;
  return QJAL_OK;
}

qjal_result_t QJAL_AudioGetListenerMask(int32_t voiceHandle, int32_t* mask) {
  if (!mask) return qjal::fail::NullParameter();
  if (!IsVoiceHandle(voiceHandle)) return QJAL_OK;
  CNoise* voice = Audio_GetNoise(voiceHandle);
  if (!voice) return qjal::fail::NoInstance();
  *mask = static_cast<int32_t>(voice->m_listenerMask);
  return QJAL_OK;
}

qjal_result_t QJAL_AudioSetListenerMask(int32_t voiceHandle, int32_t mask) {
  CNoise* voice = IsVoiceHandle(voiceHandle) ? Audio_GetNoise(voiceHandle) : nullptr;
  if (!voice) return qjal::fail::NoInstance();
  // Stored besides being sent, because ResumeVoice reads it again. The cast keeps the bits, so -1
  // becomes 0xFFFFFFFF, every bit set.
  voice->m_listenerMask = static_cast<uint32_t>(mask);
  qjalSourceSetListenerMask(voice->SourceName(), voice->m_listenerMask);
  QJAL_CHECK_AL("Setting source listener mask");
  return QJAL_OK;
}

// Reads the id stored in the voice and does not check that the asset can still be found.
qjal_result_t QJAL_AudioGetIdFromVoice(int32_t voiceHandle, int32_t* asset) {
  if (!asset) return qjal::fail::NullParameter();
  CNoise* voice = IsVoiceHandle(voiceHandle) ? Audio_GetNoise(voiceHandle) : nullptr;
  if (!voice) return qjal::fail::NoInstance();
  *asset = voice->m_assetId;
  return QJAL_OK;
}

qjal_result_t QJAL_LoopGetState(int32_t voiceHandle, bool* looping) {
  if (!looping) return qjal::fail::NullParameter();
  CNoise* voice = IsVoiceHandle(voiceHandle) ? Audio_GetNoise(voiceHandle) : nullptr;
  if (!voice) return qjal::fail::NoInstance();
  *looping = voice->GetLoopState();
  return QJAL_OK;
}

qjal_result_t QJAL_LoopSetState(int32_t voiceHandle, bool looping) {
  CNoise* voice = IsVoiceHandle(voiceHandle) ? Audio_GetNoise(voiceHandle) : nullptr;
  if (!voice) return qjal::fail::NoInstance();
  // The asset is looked up before the queue test, so a voice whose asset is gone reports that
  // first. Loop state belongs to this one voice; others of the same asset keep theirs.
  if (!Audio_GetSound(voice->m_assetId)) return qjal::fail::InstanceWithoutAsset();
  if (Audio_IsQueueId(voice->m_assetId)) return qjal::fail::QueueCannotLoop();
  voice->SetLoopState(looping);
  return QJAL_OK;
}
