// Start-up, shutdown and the once-a-frame tick of the library, with the
// engine-wide calls: voice count, device queries and pausing, suspension and
// the debug views.
#pragma once

#include <cstdint>

#include "QJAL/src/AudioEffect.h"  // QJAL_DeviceProps
#include "QJAL/src/QJAL.h"

class ALCdevice_struct;

struct QJAL_DebugInfo {
  int32_t source;
  int32_t buffer;           // -1 when none
  const char* buffer_name;  // "none" without buffer or name
  int32_t sync_to;          // -1 when none
  int32_t buffers_queued;
  int32_t gain;  // gain x 65535, truncated
  int32_t position_samples;
  float position_seconds;
  int32_t state;  // 0 initial, 1 waiting, 2 playing, 3 paused, 4 fading, 5 stopped
};

struct QJAL_DebugSignal {
  const float* samples;
  int32_t frames;
  int32_t channels;
};

qjal_result_t QJAL_Init();
qjal_result_t QJAL_Quit();
// The tick's answer to a change of the default output device: reopens it and
// tells the mixer its rate and channel count.
void QJAL_ReInit();
qjal_result_t QJAL_Tick();
qjal_result_t QJAL_SubTick();
qjal_result_t QJAL_Suspend();
qjal_result_t QJAL_Unsuspend();

qjal_result_t QJAL_DevicePause();
qjal_result_t QJAL_DeviceResume();
qjal_result_t QJAL_DeviceGetSampleRate(int32_t* rate);
int32_t QJAL_DeviceGetNumChannels();  // 0 without a device
ALCdevice_struct* QJAL_DeviceGetPtr();

qjal_result_t QJAL_EngineSetNumVoices(int32_t count);
qjal_result_t QJAL_EngineGetNumSources(int32_t* count);
// False when no real output opened and the library renders to the null device.
qjal_result_t QJAL_EngineIsAvailable(bool* available);
qjal_result_t QJAL_EngineSetDebugMode(bool on);
qjal_result_t QJAL_EngineAcquireDebugSignal(QJAL_DebugSignal* signal);
qjal_result_t QJAL_EngineReleaseDebugSignal();
// info must hold QJAL_EngineGetNumSources records.
qjal_result_t QJAL_EngineGetDebugInfo(QJAL_DebugInfo* info);
