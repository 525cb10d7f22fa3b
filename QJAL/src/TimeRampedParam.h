// A float that moves linearly to a target over a time on the library's
// steady clock: the gains of assets, voices and groups. A parameter that is
// ramping sits in the ramping list, which the tick walks once a frame.
#pragma once

#include <cstddef>
#include <cstdint>

class TimeRampedParamLinear {
 public:
  explicit TimeRampedParamLinear(float value = 1.0f);
  // Leaves the ramping list, so no ramp outlives its owner.
  ~TimeRampedParamLinear();
  TimeRampedParamLinear(const TimeRampedParamLinear&) = delete;
  TimeRampedParamLinear& operator=(const TimeRampedParamLinear&) = delete;

  float Get() const { return m_current; }
  // milliseconds <= 0 sets the value at once; otherwise the value ramps from
  // where it is and the parameter joins the ramping list (at most once).
  void Set(float value, int64_t milliseconds);
  // Moves the value to where the ramp is now; false once the ramp has ended
  // (the value then is the target).
  bool Update();

 private:
  float m_current;
  float m_start;
  float m_target;
  float m_delta = 0.0f;
  int64_t m_startTime = 0;
  int64_t m_endTime = 0;
  float m_inverseDuration = 0.0f;
};

// The ramping list, game thread only.
void RampingParams_Remove(TimeRampedParamLinear* param);
// Updates every listed parameter and drops those whose ramp has ended.
void RampingParams_UpdateAll();
size_t RampingParams_Count();
