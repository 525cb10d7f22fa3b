// Emitters: points in space with their own falloff, gain, pitch, listener
// mask and output bus, which voices play on. The table only grows: freeing
// marks an emitter not in use and creating reuses the lowest such index.
#pragma once

#include <cstdint>
#include <vector>

class AudioBus;
class CNoise;

class CEmitter {
 public:
  CEmitter();
  // Starting values and an empty voice list; the bus is left to the caller
  // (the table links it to the main bus).
  void Reset();

  // Into the first entry that is empty or holds an inactive voice.
  void AddNoiseToEmitter(CNoise* voice);
  // Empties the voice's entry and clears its emitter.
  void RemoveNoiseFromEmitter(CNoise* voice);

  AudioBus* GetBus() const { return m_bus; }
  // Routes the emitter, and with it the sources of its voices, to the bus.
  void SetBus(AudioBus* bus);

  float m_position[3];
  float m_velocity[3];
  bool m_inUse = false;
  float m_falloffRef;
  float m_falloffMax;
  float m_falloffFactor;
  float m_gain;
  float m_pitch;
  uint32_t m_listenerMask;
  std::vector<CNoise*> m_voices;

 private:
  AudioBus* m_bus = nullptr;
};

std::vector<CEmitter*>& Audio_Emitters();
// The emitter in use at that index; null for -1, an index past the table or
// an emitter not in use.
CEmitter* GetEmitter(int32_t handle);
void Audio_DeleteAllEmitters();

// Copied into new emitters, reset emitters and new voices.
extern uint32_t g_GlobalListenerMask;
