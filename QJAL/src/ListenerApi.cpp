// Listener and falloff calls. Only listener 0 exists; its position, velocity
// and orientation reach the core at the next tick, its gain at once.
#include <algorithm>
#include <iterator>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/CheckAL.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/Listener.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

constexpr const char* g_ListenerInfo = "default";

// 2 without a listener, then 5 for any index but 0.
qjal_result_t FindListener(int32_t index, CListener** listener) {
  *listener = g_pAudioListener;
  if (!*listener)
    return qjal::error::set(QJAL_ERR_NOT_INITIALISED, "Audio listener has not been initialised\n");
  // On a bad index the pointer is already filled in, so callers go by the result, not by the
  // pointer.
  if (index != 0)
    return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio listener\n");
  return QJAL_OK;
}

// Doubles are narrowed to single precision here, so far-off coordinates lose detail: 16777217
// becomes 16777216.
void Store3(float* out, double x, double y, double z) {
  out[0] = static_cast<float>(x), out[1] = static_cast<float>(y), out[2] = static_cast<float>(z);
}

}  // namespace

// The value is stored and flagged, not sent: after several calls within a frame, the last one is
// what the tick sends.
qjal_result_t QJAL_ListenerSetPosition(int32_t index, double x, double y, double z) {
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  Store3(listener->m_position, x, y, z);
  listener->m_changed = true;
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerSetVelocity(int32_t index, double x, double y, double z) {
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  Store3(listener->m_velocity, x, y, z);
  listener->m_changed = true;
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX,
                                          double upY, double upZ) {
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  // Both vectors are stored as given, without being normalised or checked for being at right
  // angles.
  Store3(listener->m_at, atX, atY, atZ);
  Store3(listener->m_up, upX, upY, upZ);
  listener->m_changed = true;
  return QJAL_OK;
}

// Reads back the stored values, which may be newer than what the core renders from until the next
// tick. The gain is not part of it.
qjal_result_t QJAL_ListenerGetData(int32_t index, QJAL_ListenerData* data) {
  if (!data) return qjal::fail::NullParameter();
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  std::copy(listener->m_position, listener->m_position + 3, data->position);
  std::copy(listener->m_velocity, listener->m_velocity + 3, data->velocity);
  std::copy(listener->m_at, listener->m_at + 3, data->at);
  std::copy(listener->m_up, listener->m_up + 3, data->up);
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerSetGain(int32_t index, double gain) {
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  // A negative gain becomes 0: -0.5 is stored and sent as 0. The stored copy serves
  // QJAL_ListenerGetGain; Update does not send it again.
  listener->m_gain = static_cast<float>(gain < 0.0 ? 0.0 : gain);
  qjalListenerf(AL_GAIN, listener->m_gain);
  QJAL_CHECK_AL("Setting listener gain");
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerGetGain(int32_t index, float* gain) {
  if (!gain) return qjal::fail::NullParameter();
  CListener* listener = nullptr;
  if (qjal_result_t r = FindListener(index, &listener); r != QJAL_OK) return r;
  *gain = listener->m_gain;
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerGetInfo(int32_t index, QJAL_ListenerInfo* info) {
  if (!info) return qjal::fail::NullParameter();
  // Needs no listener object, so unlike the calls above it also answers before start-up.
  if (index != 0)
    return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index did not map to an existing audio listener\n");
  *info = {g_ListenerInfo, 1u, 0};
  return QJAL_OK;
}

// A constant, so it is 1 even before start-up.
qjal_result_t QJAL_ListenerGetCount(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = 1;
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerGetGlobalMask(int32_t* mask) {
  if (!mask) return qjal::fail::NullParameter();
  *mask = static_cast<int32_t>(g_GlobalListenerMask);
  return QJAL_OK;
}

qjal_result_t QJAL_ListenerSetGlobalMask(int32_t mask) {
  // The signed value is taken as raw bits, so -1 sets all 32 of them.
  g_GlobalListenerMask = static_cast<uint32_t>(mask);
  return QJAL_OK;
}

qjal_result_t QJAL_EngineSetFalloffModel(int32_t index) {
  if (index < QJAL_FALLOFF_NONE || index > QJAL_FALLOFF_EXPONENT_DISTANCE_SCALED)
    return qjal::error::set(QJAL_ERR_INVALID_VALUE, "Value does not map to an audio falloff model\n");
  // The index is stored first because Audio_GetFallOffModel on the next line reads it back and
  // turns it into the core's constant. The range check above keeps a bad index from replacing the
  // stored one.
  Audio_SetFallOffModelIndex(index);
  qjalDistanceModel(Audio_GetFallOffModel());
  QJAL_CHECK_AL("Setting distance model");
  return QJAL_OK;
}
