// The single listener (index 0) whose position and orientation the core
// renders from, and the falloff model that decides how gain drops with
// distance for positioned voices.
#pragma once

#include <cstdint>

class CListener {
 public:
  CListener() { Reset(); }
  void Reset();
  // Sends position, velocity and orientation to the core (once a tick).
  void Update();

  float m_position[3];
  float m_velocity[3];
  float m_at[3];
  float m_up[3];
  float m_gain;
  bool m_changed;
};

extern CListener* g_pAudioListener;

// The core's distance-model constant for the selected model; -1 (logged)
// when the stored index names none.
int Audio_GetFallOffModel();
void Audio_SetFallOffModelIndex(int32_t index);
