// Voices: one playing instance of an asset on one core source. Voice i of
// the table always uses source slot i; a voice is live while it is active
// and not fading out, and calls by handle see only live voices.
#pragma once

#include <cstdint>
#include <vector>

#include "QJAL/src/TimeRampedParam.h"

struct AudioPlaybackProperties;
class CEmitter;
class cAudio_Sound;

class CNoise {
 public:
  bool IsLive() const { return m_active && !m_stopping; }
  // The core source of the voice's slot; 0 without one.
  uint32_t SourceName() const;
  bool HasSource() const;

  void LoadProps(const AudioPlaybackProperties& props);
  void ConfigureSource(const AudioPlaybackProperties& props);

  bool GetLoopState() const;
  void SetLoopState(bool loop);
  // Clip like the asset's loop points, against this voice's own values and
  // the asset's duration; nothing for a voice that is not live.
  void SetLoopStart(double seconds);
  void SetLoopEnd(double seconds);
  double GetTrueLoopEnd() const;
  double GetLoopLength() const;

  bool m_active = false;
  bool m_stopping = false;
  bool m_decoding = false;
  int32_t m_sourceSlot = -1;
  int32_t m_handle = -1;
  int32_t m_assetId = -1;
  float m_priority = 0.0f;
  bool m_loop = false;
  TimeRampedParamLinear m_gain{1.0f};
  float m_offset = -1.0f;
  float m_pitch = 1.0f;
  uint32_t m_listenerMask = 1;
  CEmitter* m_emitter = nullptr;
  double m_loopStart = 0.0;
  double m_loopEnd = 0.0;
};

// The voice table ("playing sounds").
std::vector<CNoise*>& Audio_Voices();
// The live voice with that handle, or null.
CNoise* Audio_GetNoise(int32_t handle);
// The next voice handle; never reused in a run.
extern int32_t g_NoiseHandleIndex;

// A free voice, a new one, or the stolen lowest-priority one; null when none.
CNoise* Audio_GetSoundSourceToPlay(int32_t asset, float priority);
bool Audio_StartSoundNoise(cAudio_Sound* asset, CNoise* voice);
// Immediate: the source stops now. Otherwise it fades and the voice stays
// (not live) until the tick sees the source stopped.
void Audio_StopSoundNoise(CNoise* voice, bool immediate);
void Audio_SetNoiseInactive(CNoise* voice);
bool Audio_NoiseIsPaused(const CNoise* voice);
void Audio_StopAllNoises(bool immediate);
// Destroys every voice and empties the table.
void Audio_DestroyAllNoises();
