// Start-up, shutdown, device change and the once-a-frame tick.
#include "QJAL/src/AudioGroups.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/AudioSources.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/DecodingTasks.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/EndOfPlaybackManager.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/InputApi.h"
#include "QJAL/src/Listener.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/PlaybackProperties.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/SoundTables.h"
#include "QJAL/src/TimeRampedParam.h"
#include "QJAL/src/Timestamps.h"

namespace {

// Voices whose source ended (by itself or after a fade) become free here,
// never earlier, so a play request in between takes another voice.
void FreeEndedVoices() {
  for (CNoise* voice : Audio_Voices()) {
    if (!voice->m_active) continue;
    int state = 0;
    qjalGetSourcei(voice->SourceName(), AL_SOURCE_STATE, &state);
    // A paused or not yet started source reports another state, so its voice stays taken.
    if (state == AL_STOPPED) Audio_SetNoiseInactive(voice);
  }
}

void PushVoiceGains() {
  for (CNoise* voice : Audio_Voices()) {
    if (!voice->IsLive()) continue;
    qjalSourcef(voice->SourceName(), AL_GAIN, AudioPropsCalc::CalcGain(voice));
    QJAL_CHECK_AL("Setting source gain");
  }
}

void PushEmitterPlaces() {
  for (CEmitter* emitter : Audio_Emitters()) {
    if (!emitter->m_inUse) continue;
    const float* p = emitter->m_position;
    const float* v = emitter->m_velocity;
    // Attached voices get the emitter's position and velocity on each pass, whether or not it
    // moved.
    for (CNoise* voice : emitter->m_voices) {
      if (!voice) continue;
      const uint32_t source = voice->SourceName();
      qjalSource3f(source, AL_POSITION, p[0], p[1], p[2]);
      QJAL_CHECK_AL("Setting source position");
      qjalSource3f(source, AL_VELOCITY, v[0], v[1], v[2]);
      QJAL_CHECK_AL("Setting source velocity");
    }
  }
}

}  // namespace

qjal_result_t QJAL_Init() {
  // The mixer and listener come first, so the device's first render already
  // finds the mixer.
  if (!g_pAudioMixer.load()) g_pAudioMixer = new AudioMixer;
  // Created only if missing, so calling start-up again keeps the existing listener.
  if (!g_pAudioListener) g_pAudioListener = new CListener;
  ALCdevice_struct* device = qjalcOpenDevice(nullptr);
  ALCcontext_struct* context = qjalcCreateContext(device, nullptr);
  qjalcMakeContextCurrent(context);
  Engine::GetInst();

  // Old sources go first, so a repeated start-up does not stack a second set on the first.
  Audio_DeleteSources();
  Audio_CreateSources(static_cast<int>(Engine::GetVoiceCount()));
  qjalDistanceModel(AL_INVERSE_DISTANCE);
  QJAL_CHECK_AL("Setting distance model");
  // These two calls just store values in the listener made above; the tick sends them to the core.
  QJAL_ListenerSetPosition(0, 0.0, 0.0, 0.0);
  QJAL_ListenerSetOrientation(0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0);
  Audio_GroupsStartDefault();
  if (!g_EndOfPlaybackManager.load()) g_EndOfPlaybackManager = new EndOfPlaybackManager;
  return QJAL_OK;
}

// Sounds stop and loaders are joined while the context still exists; then device, sources, engine
// and context go, and the library's own objects follow.
qjal_result_t QJAL_Quit() {
  Audio_StopAllNoises(true);
  Audio_GroupsJoinLoaders();  // a loader builds buffers in the context closed below
  Audio_InputsShutdown();
  if (ALCcontext_struct* context = qjalcGetCurrentContext()) {
    qjalcCloseDevice(qjalcGetContextsDevice(context));
    // Cleared so that the context, still current for the next steps, does not keep a pointer to
    // the closed device.
    qjalcSetContextsDevice(context, nullptr);
    Audio_DeleteSources();
    Engine::FreeInst();
    qjalcMakeContextCurrent(nullptr);
    qjalcDestroyContext(context);
  } else {
    Audio_DeleteSources();
    Engine::FreeInst();
  }
  delete g_pAudioListener;
  g_pAudioListener = nullptr;
  Audio_GroupsDestroyAll();
  Audio_DeleteAllEmitters();
  Audio_DestroyAllSounds();
  Audio_ClearQueueEvents();  // they name queues that are gone
  Audio_DestroyAllNoises();
  // The exchange publishes null before the object is deleted, so a later load gets null instead of
  // a dangling pointer.
  delete g_pAudioMixer.exchange(nullptr);
  delete g_EndOfPlaybackManager.exchange(nullptr);
  return QJAL_OK;
}

// Swaps the device under the same context. The new device may have other properties, so the mixer
// is told of them after the swap, not before.
void QJAL_ReInit() {
  ALCcontext_struct* context = qjalcGetCurrentContext();
  ALCdevice_struct* old = qjalcGetContextsDevice(context);
  if (!context || !old) return;
  qjalcCloseDevice(old);
  qjalcSetContextsDevice(context, nullptr);
  qjalcSetContextsDevice(context, qjalcOpenDevice(nullptr));
  if (AudioMixer* mixer = g_pAudioMixer.load()) mixer->DeviceUpdated(QJAL_DeviceGetProps());
}

qjal_result_t QJAL_Tick() {
  // While suspended nothing below runs, so a device change is not looked at until ticks resume.
  if (Engine::IsSuspended()) return QJAL_OK;
  if (DeviceListener::DeviceWasUpdated()) QJAL_ReInit();
  if (EndOfPlaybackManager* manager = g_EndOfPlaybackManager.load()) manager->ProcessQueue();
  FreeEndedVoices();
  Engine::TickSyncGroups();
  const int64_t now = qjal::clock::now_ns();
  int64_t unset = 0;
  // Writes only while the timestamp is 0, so a value already there is kept, whereas
  // g_audioTimestamp is overwritten on each tick that gets here.
  g_mixerTimestamp.compare_exchange_strong(unset, now);
  g_audioTimestamp = now;
  Audio_GroupsUpdate();
  if (g_pAudioListener) g_pAudioListener->Update();
  DecodingTask_CollectCompleted();
  // Ramps come before PushVoiceGains, so a gain under a ramp goes out with this tick's value
  // rather than the last one's.
  RampingParams_UpdateAll();
  PushVoiceGains();
  PushEmitterPlaces();
  Audio_ReturnQueueBuffers();
  return QJAL_OK;
}

qjal_result_t QJAL_SubTick() {
  if (Engine::IsSuspended()) return QJAL_OK;
  if (DecodingThreadPool* pool = Engine::GetDecodingThreadPool()) pool->TickAll();
  return QJAL_OK;
}
