// One bus: up to eight effects and a gain stage over the sum of the voices
// routed to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "QJAL/src/AudioBuffer.h"
#include "QJAL/src/GainEffect.h"

class AudioEffect;
class AudioMixer;
class CEmitter;

class AudioBus {
 public:
  static constexpr int NUM_SLOTS = 8;
  static std::atomic<int32_t> handle_src;

  explicit AudioBus(AudioMixer* mixer);
  AudioBus(const AudioBus&) = delete;
  AudioBus& operator=(const AudioBus&) = delete;

  int32_t GetHandle() const { return m_handle; }
  bool GetBypassState() const { return m_bypass.load(std::memory_order_relaxed); }
  void SetBypassState(bool bypass) { m_bypass.store(bypass, std::memory_order_relaxed); }
  double GetGain() const { return m_gain.GetGain(); }
  void SetGain(double gain) { m_gain.SetGain(gain); }

  const std::shared_ptr<AudioEffect>* GetEffects() const { return m_slots; }
  std::shared_ptr<AudioEffect> GetEffect(int slot) const;
  // Swapped under the mixer lock, so a render never sees a slot change.
  void SetEffect(int slot, std::shared_ptr<AudioEffect> effect);

  AudioBuffer& GetMixBuffer() { return m_mix; }
  void LinkEmitter(CEmitter* emitter);
  void UnlinkEmitter(CEmitter* emitter);
  const std::vector<CEmitter*>& GetLinkedEmitters() const { return m_emitters; }

  // Runs the slots and the gain stage over the mix buffer in place.
  void Process(int channels, int frames);

 private:
  AudioMixer* m_mixer;
  int32_t m_handle;
  std::atomic<bool> m_bypass{false};
  GainEffect m_gain;
  std::shared_ptr<AudioEffect> m_slots[NUM_SLOTS];
  AudioBuffer m_mix;
  std::vector<CEmitter*> m_emitters;
};
