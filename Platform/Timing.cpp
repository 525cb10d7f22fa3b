/*
 * Reads time and sleeps through a replaceable clock. A null g_installedClock stands for the system
 * clock, which Timing_GetClock puts in its place; Timing_Init stores the current reading as the
 * start, so a clock meant to supply that start has to be installed before it.
 */
#include "Platform/Timing.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include "Platform/TimingInline.h"

namespace {

constexpr int64_t kMaxSleepMicroseconds = 3000000;

// Monotonic rather than wall-clock time: a clock adjustment must not make the
// game timer jump backwards or stall frame pacing.
class SystemClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return timing_detail::SystemMicroseconds(); }
  void SleepMicroseconds(int64_t microseconds) override {
    if (microseconds <= 0) return;
    // Whole seconds and the rest are split, as tv_nsec must stay below one second: 2500000 becomes
    // 2 s and 500000000 ns.
    timespec request{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
  }
};

SystemClock g_systemClock;
std::atomic<int32_t> g_sleepMargin{10};

}  // namespace

std::atomic<ITimingClock*> timing_detail::g_installedClock{nullptr};
std::atomic<int64_t> timing_detail::g_timingStart{0};

void Timing_SetClock(ITimingClock* clock) {
  // The pointer is stored without ownership, so the clock must outlive its use.
  timing_detail::g_installedClock.store(clock == &g_systemClock ? nullptr : clock);
}

ITimingClock* Timing_GetClock() {
  ITimingClock* clock = timing_detail::g_installedClock.load();
  return clock != nullptr ? clock : &g_systemClock;
}

void Timing_Init() { timing_detail::g_timingStart.store(Timing_GetClock()->NowMicroseconds()); }

int64_t Timing_Start() { return timing_detail::g_timingStart.load(); }

int64_t Timing_Time() { return Timing_TimeInline(); }

void Timing_Sleep(int64_t microseconds, bool precise) {
  if (microseconds <= 0) return;
  if (microseconds > kMaxSleepMicroseconds) microseconds = kMaxSleepMicroseconds;
  ITimingClock* clock = Timing_GetClock();
  if (!precise) {
    clock->SleepMicroseconds(microseconds);
    return;
  }
  const int64_t start = Timing_Time();
  // The coarse sleep ends early by the margin in milliseconds: 16000 with a margin of 10 sleeps
  // 6000 and spins for the rest, while 5000 gives a negative value and spins throughout.
  const int64_t coarse = microseconds - int64_t(g_sleepMargin.load()) * 1000;
  if (coarse > 0) clock->SleepMicroseconds(coarse);
  // Spin out the rest; a clock reading before the start ends the wait too.
  for (;;) {
    const int64_t now = Timing_Time();
    if (now - start >= microseconds || now < start) break;
  }
}

void Timing_Wait(int64_t microseconds, bool precise) { Timing_Sleep(microseconds, precise); }

void Timing_SetSleepMargin(int32_t milliseconds) { g_sleepMargin.store(milliseconds); }

int32_t Timing_GetSleepMargin() { return g_sleepMargin.load(); }
