// Start-up, shut-down, suspension, the sub-tick and the status event.
#include "Files/AsyncEvent/AsyncPost.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Sound/AudioGuard.h"
#include "Files/Sound/AudioHostHooks.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Sound/AudioSubtypes.h"

namespace {

// The host hooks are process-wide, and the library's decoding threads outlive
// QJAL_Quit and read them: they are installed once per process, as writing
// them again under a running thread would race with its reads.
void InstallHostHooksOnce() {
  static const bool installed = [] {
    CheckQJAL(QJAL_SetAllocatorFunctions(AudioHost_AllocatorFunctions()));
    CheckQJAL(QJAL_SetFilesystemFunctions(Audio_GetFilesystemFunctions()));
    CheckQJAL(QJAL_SetLogFunctions(AudioHost_LogFunctions()));
    CheckQJAL(QJAL_SetMutexFunctions(AudioHost_MutexFunctions()));
    CheckQJAL(QJAL_SetThreadFunctions(AudioHost_ThreadFunctions()));
    return true;
  }();
  (void)installed;
}

}  // namespace

void Audio_Init() {
  if (g_fNoAudio) return;
  // A failing step does not stop the others: the status event tells the game
  // whether sound really works.
  InstallHostHooksOnce();
  CheckQJAL(QJAL_Init());
  Audio_SetInitState(AUDIO_STATE_INITIALISED);
  AudioBusStructManager::Init();
}

void Audio_Quit() {
  if (!Audio_Guard("Audio_Quit")) return;
  CheckQJAL(QJAL_Quit());
  Audio_SetInitState(AUDIO_STATE_QUIT);
}

void Audio_Suspend() {
  Audio_Do("Audio_Suspend", [] { return QJAL_Suspend(); });
}
void Audio_Unsuspend() {
  Audio_Do("Audio_Unsuspend", [] { return QJAL_Unsuspend(); });
}
void Audio_DevicePause() {
  Audio_Do("Audio_DevicePause", [] { return QJAL_DevicePause(); });
}
void Audio_DeviceResume() {
  Audio_Do("Audio_DeviceResume", [] { return QJAL_DeviceResume(); });
}
void Audio_SubTick() {
  Audio_Do("Audio_SubTick", [] { return QJAL_SubTick(); });
}

void Audio_EngineReportStatus() {
  const char* status = Audio_EngineIsAvailable() ? "available" : "unavailable";
  const int map = CreateDsMap(2, "event_type", 0.0, "audio_system_status", "status", 0.0, status);
  CreateAsynEventWithDSMap(map, AUDIO_EVENT_SYSTEM_STATUS);
}
