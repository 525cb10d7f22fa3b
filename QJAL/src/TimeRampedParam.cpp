/*
 * Moves floats linearly to a target over time and keeps a list of those still moving. Set records
 * the start, the difference and the end on the steady clock and joins the list;
 * RampingParams_UpdateAll then calls Update on each entry and drops those that return false. The
 * list holds bare pointers, so Set and the destructor take the parameter out first.
 */
#include "QJAL/src/TimeRampedParam.h"

#include <algorithm>
#include <forward_list>

#include "QJAL/src/Clock.h"

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

// Not owned: each parameter removes itself when it is set again or dies.
std::forward_list<TimeRampedParamLinear*>& RampingParams() {
  static std::forward_list<TimeRampedParamLinear*> list;
  return list;
}

}  // namespace

TimeRampedParamLinear::TimeRampedParamLinear(float value)
    : m_current(value), m_start(value), m_target(value) {}

TimeRampedParamLinear::~TimeRampedParamLinear() { RampingParams_Remove(this); }

void TimeRampedParamLinear::Set(float value, int64_t milliseconds) {
  // Leaving the list first keeps a parameter from being listed twice when a ramp is replaced
  // midway.
  RampingParams_Remove(this);
  const int64_t now = qjal::clock::now_ns();
  if (milliseconds <= 0) {
    m_current = m_target = value;
    // With the end at now, a later Update just confirms the target.
    m_endTime = now;
    return;
  }
  m_start = m_current;
  m_target = value;
  m_delta = value - m_start;
  m_startTime = now;
  m_endTime = now + milliseconds * kNsPerMs;
  m_inverseDuration = 1.0f / static_cast<float>(milliseconds * kNsPerMs);
  RampingParams().push_front(this);
}

bool TimeRampedParamLinear::Update() {
  const int64_t now = qjal::clock::now_ns();
  if (now >= m_endTime) {
    m_current = m_target;
    return false;
  }
  float f = static_cast<float>(now - m_startTime) * m_inverseDuration;
  f = std::clamp(f, 0.0f, 1.0f);
  // From 0.2 to 1.0 over 100 ms, 25 ms in: 0.25 * 0.8 + 0.2 = 0.4.
  m_current = f * m_delta + m_start;
  return true;
}

void RampingParams_Remove(TimeRampedParamLinear* param) { RampingParams().remove(param); }

void RampingParams_UpdateAll() {
  RampingParams().remove_if([](TimeRampedParamLinear* param) { return !param->Update(); });
}

size_t RampingParams_Count() {
  auto& list = RampingParams();
  return static_cast<size_t>(std::distance(list.begin(), list.end()));
}
