#pragma once

// The runner's microsecond clock and sleep. Every time reading of the runner
// goes through Timing_Time; tests install their own clock so nothing waits for
// real time to pass.

#include <cstdint>

// Where time comes from. The default reads the monotonic system clock and
// sleeps the calling thread; a test clock can advance time when asked to sleep.
class ITimingClock {
 public:
  virtual ~ITimingClock() = default;
  // Microseconds on an arbitrary but fixed origin.
  virtual int64_t NowMicroseconds() = 0;
  virtual void SleepMicroseconds(int64_t microseconds) = 0;
};

// Installs a clock (null restores the system clock). Call Timing_Init afterwards
// to take the new clock's time as the base.
void Timing_SetClock(ITimingClock* clock);
ITimingClock* Timing_GetClock();

// Takes the current time as the clock base. Run once at engine start.
void Timing_Init();
// Microseconds since the clock base.
int64_t Timing_Time();
// The clock reading Timing_Init took as the base.
int64_t Timing_Start();
// Sleeps for the given microseconds (nothing for 0 or less, at most 3 s).
// With precise set, sleeps all but the sleep margin and busy-waits the rest.
void Timing_Sleep(int64_t microseconds, bool precise);
void Timing_Wait(int64_t microseconds, bool precise);

// Milliseconds left to busy-waiting in a precise sleep (default 10).
void Timing_SetSleepMargin(int32_t milliseconds);
int32_t Timing_GetSleepMargin();
