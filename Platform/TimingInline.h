#pragma once

// Timing_Time in line, for callers that read the clock around every call
// they measure (the profiler): the system clock is read without a call
// through the clock interface. Gives the same readings as Timing_Time.

#include <atomic>
#include <cstdint>
#include <ctime>

#include "Platform/Timing.h"

namespace timing_detail {
// The installed clock; null while the system clock is in use.
extern std::atomic<ITimingClock*> g_installedClock;
extern std::atomic<int64_t> g_timingStart;

inline int64_t SystemMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
}  // namespace timing_detail

inline int64_t Timing_TimeInline() {
  ITimingClock* clock = timing_detail::g_installedClock.load(std::memory_order_acquire);
  const int64_t now = clock == nullptr ? timing_detail::SystemMicroseconds() : clock->NowMicroseconds();
  return now - timing_detail::g_timingStart.load(std::memory_order_relaxed);
}
