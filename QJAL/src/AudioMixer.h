// The process-wide mixer: the main bus, the other buses, the effect map and
// the temporary buffer of the render path.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "QJAL/src/AudioBuffer.h"
#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/Mutex.h"

class AudioBus;
class CEmitter;

class AudioMixer {
 public:
  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Held by the render for its whole run; always taken before the context lock.
  qjal::mutex& GetLock() { return m_lock; }
  AudioBus* GetMainBus() const { return m_mainBus.get(); }
  AudioBuffer& GetTempMixBuffer() { return m_temp; }

  int32_t CreateBus();
  void DestroyBus(AudioBus* bus);
  AudioBus* GetBusWithHandle(int32_t handle) const;
  const std::list<std::unique_ptr<AudioBus>>& GetBuses() const { return m_buses; }

  void LinkEmitterToBus(CEmitter* emitter, AudioBus* bus);
  void LinkEmitterToMainBus(CEmitter* emitter);

  // -1 when the factory makes no effect of that type.
  int32_t CreateEffect(int32_t type, const double* params);
  void DestroyEffect(int32_t handle);
  std::shared_ptr<AudioEffect> GetFxWithHandle(int32_t handle) const;

  void ResizeAndClearBuffers(int sourceChannels, int deviceChannels, int frames);
  // Runs every bus, sums them into the main bus, runs it and adds it to out.
  void Process(float* out, int channels, int frames);
  void ProcessBus(AudioBus* bus, float* out, int channels, int frames);
  void DeviceUpdated(const QJAL_DeviceProps& props);

 private:
  qjal::mutex m_lock;
  std::unique_ptr<AudioBus> m_mainBus;
  std::list<std::unique_ptr<AudioBus>> m_buses;
  AudioBuffer m_temp;
  std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> m_effects;
};

extern std::atomic<AudioMixer*> g_pAudioMixer;

// The open output device's rate and channel count; both 0 without one.
QJAL_DeviceProps QJAL_DeviceGetProps();
