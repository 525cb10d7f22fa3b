/*
 * Holds the listener's place in plain members and copies it to the core in one go. Setters change
 * the members; Update, called from the tick, sends them. The falloff choice is kept apart, as an
 * index that is stored unchecked and checked when it is read.
 */
#include "QJAL/src/Listener.h"

#include <algorithm>
#include <iterator>

#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

CListener* g_pAudioListener = nullptr;

namespace {

// The stored index picks by position, so reordering this table changes what an index means: 1
// gives AL_INVERSE_DISTANCE.
constexpr int kFalloffModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
    AL_INVERSE_DISTANCE_FADE,
    AL_EXPONENT_DISTANCE_FADE,
};

// Kept across shutdown and start-up, like the voice handles.
int32_t g_falloffmodel = 0;

}  // namespace

void CListener::Reset() {
  std::fill(m_position, m_position + 3, 0.0f);
  std::fill(m_velocity, m_velocity + 3, 0.0f);
  m_at[0] = 0.0f, m_at[1] = 0.0f, m_at[2] = -1.0f;
  m_up[0] = 0.0f, m_up[1] = 0.0f, m_up[2] = 1.0f;
  m_gain = 1.0f;
  m_changed = false;
}

void CListener::Update() {
  // Values are sent whether or not m_changed is set; with no context they stay stored and the flag
  // keeps its state.
  if (!qjalcGetCurrentContext()) return;
  qjalListener3f(AL_POSITION, m_position[0], m_position[1], m_position[2]);
  QJAL_CHECK_AL("Setting listener position");
  qjalListener3f(AL_VELOCITY, m_velocity[0], m_velocity[1], m_velocity[2]);
  QJAL_CHECK_AL("Setting listener velocity");
  const float orientation[6] = {m_at[0], m_at[1], m_at[2], m_up[0], m_up[1], m_up[2]};
  qjalListenerfv(AL_ORIENTATION, orientation);
  QJAL_CHECK_AL("Setting listener orientation");
  m_changed = false;
}

int Audio_GetFallOffModel() {
  if (g_falloffmodel < 0 || g_falloffmodel >= static_cast<int32_t>(std::size(kFalloffModels))) {
    qjal::log::print(QJAL_LOG_ERROR, "Audio falloff is an unknown model\n");
    return -1;
  }
  return kFalloffModels[g_falloffmodel];
}

void Audio_SetFallOffModelIndex(int32_t index) { g_falloffmodel = index; }
