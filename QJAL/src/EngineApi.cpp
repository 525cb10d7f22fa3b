// Engine-wide calls: voice count, suspension, device queries and pausing,
// and the debug views.
#include "QJAL/src/EngineApi.h"

#include <cstdint>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/AudioBuffer.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/AudioSources.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QJOpenAL/Source.h"
#include "QJAL/src/SyncGroup.h"

namespace {

qjal_result_t NoDebugMode() {
  return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Debug mode is not enabled\n");
}

// The -1 for an unlisted state tells QJAL_EngineGetDebugInfo to leave the record's state alone.
int32_t DebugState(int state) {
  switch (state) {
    case AL_INITIAL:
      return 0;
    case AL_WAITING:
      return 1;
    case AL_PLAYING:
      return 2;
    case AL_PAUSED:
      return 3;
    case AL_FADING:
      return 4;
    case AL_STOPPED:
      return 5;
    default:
      return -1;
  }
}

// Gain x 65535 truncated; gains beyond the int range (or NaN) saturate.
int32_t ScaledGain(float gain) {
  // The product is taken in double so it can be compared with the int limits before the cast,
  // which would be undefined out of range. A gain of 0.5 gives 32767.5 and so 32767.
  const double scaled = static_cast<double>(gain) * 65535.0;
  // The negated comparison is also true for NaN, which becomes 0; other values that get here are
  // at or below the lower limit.
  if (!(scaled > -2147483648.0)) return scaled != scaled ? 0 : INT32_MIN;
  return scaled >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(scaled);
}

}  // namespace

qjal_result_t QJAL_Suspend() {
  Engine::Suspend();
  return QJAL_OK;
}

qjal_result_t QJAL_Unsuspend() {
  Engine::Unsuspend();
  return QJAL_OK;
}

qjal_result_t QJAL_DevicePause() {
  alcPauseCurrentDevice();
  return QJAL_OK;
}

qjal_result_t QJAL_DeviceResume() {
  alcResumeCurrentDevice();
  return QJAL_OK;
}

qjal_result_t QJAL_DeviceGetSampleRate(int32_t* rate) {
  if (!rate) return qjal::fail::NullParameter();
  if (!QJAL_DeviceGetPtr())
    return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "Audio output device has not been initialised\n");
  *rate = QJAL_DeviceGetProps().sample_rate;
  return QJAL_OK;
}

int32_t QJAL_DeviceGetNumChannels() { return QJAL_DeviceGetProps().channels; }

ALCdevice_struct* QJAL_DeviceGetPtr() { return qjalcGetContextsDevice(qjalcGetCurrentContext()); }

qjal_result_t QJAL_EngineSetNumVoices(int32_t count) {
  // Negative counts become 0 here; cast to uint64_t unchanged, they would turn into huge voice
  // counts.
  if (count < 1) count = 0;
  // An unchanged count returns before anything is stopped, so playing sounds carry on. Without an
  // engine the comparison is with the default of 128.
  if (static_cast<uint64_t>(count) == Engine::GetVoiceCount()) return QJAL_OK;
  qjal::log::print(QJAL_LOG_NOTE, "Setting audio channel count to %d\n", count);
  // Engine::SetVoiceCount needs every voice stopped, so this comes first. The old sources and
  // noises are then taken down before new ones are created.
  Audio_StopAllNoises(true);
  Engine::SetVoiceCount(static_cast<uint64_t>(count));
  Audio_DeleteSources();
  // The voices are rebuilt below: a group still holding one would read it freed.
  for (SyncGroup* group : Engine::GetSyncGroups()) {
    if (group) group->Reset();
  }
  Audio_DestroyAllNoises();
  // Playbacks still registered on the old sources become stopped events, so none is left waiting
  // for a source that will not report again.
  if (EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load()) manager->Reset();
  Audio_CreateSources(count);
  return QJAL_OK;
}

qjal_result_t QJAL_EngineGetNumSources(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  CurrentContextLock hold;
  if (!hold.context())
    return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "Audio context has not been initialised\n");
  *count = static_cast<int32_t>(hold.context()->sources.size());
  return QJAL_OK;
}

// The null device renders nothing anyone hears: sound is not available.
qjal_result_t QJAL_EngineIsAvailable(bool* available) {
  if (!available) return qjal::fail::NullParameter();
  ALCdevice_struct* device = QJAL_DeviceGetPtr();
  *available = device && !dynamic_cast<ALCdevice_null*>(device);
  return QJAL_OK;
}

qjal_result_t QJAL_EngineSetDebugMode(bool on) {
  Engine::SetDebugMode(on);
  return QJAL_OK;
}

qjal_result_t QJAL_EngineAcquireDebugSignal(QJAL_DebugSignal* signal) {
  if (!signal) return qjal::fail::NullParameter();
  if (!Engine::GetDebugMode()) return NoDebugMode();
  // The caller gets a pointer into the engine's mix, not a copy of the samples, so it should be
  // done reading before it calls QJAL_EngineReleaseDebugSignal.
  const AudioBuffer& mix = Engine::AcquireDebugSignal();
  *signal = {mix.GetData(), mix.GetNumFrames(), mix.GetNumChannels()};
  return QJAL_OK;
}

qjal_result_t QJAL_EngineReleaseDebugSignal() {
  // Checked as in the acquire call: with debug mode off the release is refused and the signal is
  // not touched.
  if (!Engine::GetDebugMode()) return NoDebugMode();
  Engine::ReleaseDebugSignal();
  return QJAL_OK;
}

qjal_result_t QJAL_EngineGetDebugInfo(QJAL_DebugInfo* info) {
  if (!info) return qjal::fail::NullParameter();
  CurrentContextLock hold;
  ALCcontext_struct* context = hold.context();
  if (!context)
    return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "The audio context has not been initialised\n");
  for (const ALsource* source : context->sources) {
    // info moves on by one record per source, so the records follow the order of context->sources.
    QJAL_DebugInfo& record = *info++;
    const ALbuffer* buffer = source->currentBuffer;
    record.source = static_cast<int32_t>(source->id);
    record.buffer = buffer ? static_cast<int32_t>(buffer->id) : -1;
    // The name points into the buffer's own string and is good only while that buffer and its name
    // last.
    record.buffer_name = buffer && !buffer->debugName.empty() ? buffer->debugName.c_str() : "none";
    record.sync_to = source->anchor ? static_cast<int32_t>(source->anchor->id) : -1;
    record.buffers_queued = source->buffersQueued;
    record.gain = ScaledGain(source->currentGain);
    record.position_samples = static_cast<int32_t>(source->GetSampleOffset());
    // The frequency test keeps a buffer without a rate from dividing by zero. At 44100 Hz, 22050
    // samples give 0.5 seconds.
    record.position_seconds = buffer && buffer->frequency > 0 ? static_cast<float>(record.position_samples) /
                                                                    static_cast<float>(buffer->frequency)
                                                              : 0.0f;
    // A state DebugState doesn't know leaves record.state as the caller passed it in.
    if (int32_t state = DebugState(source->state); state >= 0) record.state = state;
  }
  return QJAL_OK;
}
