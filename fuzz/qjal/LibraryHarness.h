// The whole library started once per fuzz process on an offline device the
// target renders itself, quiet, with the default group made before start-up.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/Noise.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/VoiceApi.h"

namespace qjal_fuzz {

inline void Quiet(unsigned, const char*, va_list) {}

inline ALCdevice_offline* Library() {
  static ALCdevice_offline* device = [] {
    static const qjal_log_fns_t log = {Quiet};
    QJAL_SetLogFunctions(&log);
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    int32_t group = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    QJAL_Init();
    QJAL_GroupPopLoadQueue(&group);  // the default group's load, which no target wants
    // Registered once the library's tables exist, so it runs before they go
    // (a table is made on first use).
    Audio_Voices();
    int32_t events = 0;
    QJAL_QueueGetNumEvents(&events);
    std::atexit([] { QJAL_Quit(); });
    return static_cast<ALCdevice_offline*>(qjalcGetContextsDevice(qjalcGetCurrentContext()));
  }();
  return device;
}

// A plain request at unit gain and pitch; the voice handle or -1.
inline int32_t Play(int32_t sound) {
  QJAL_PlaybackProperties request{};
  request.sound = sound;
  request.gain = request.pitch = 1.0;
  request.offset = -1.0;
  request.listener_mask = 1;
  request.emitter = -1;
  int32_t voice = -1;
  QJAL_AudioPlay(&request, &voice);
  return voice;
}

// Reads the input front to back; past its end every read gives 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint32_t U16() { return Byte() | (uint32_t{Byte()} << 8); }
  size_t Left() const { return m_size - m_at; }
  const uint8_t* Here() const { return m_data + m_at; }
  void Skip(size_t n) { m_at += n < Left() ? n : Left(); }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

}  // namespace qjal_fuzz
