#include "Platform/Timing.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t kMaxSleepMicroseconds = 3000000;

// Monotonic rather than wall-clock time: a clock adjustment must not make the
// game timer jump backwards or stall frame pacing.
class SystemClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }
  void SleepMicroseconds(int64_t microseconds) override {
    if (microseconds <= 0) return;
    timespec request{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
  }
};

SystemClock g_systemClock;
std::atomic<ITimingClock*> g_clock{&g_systemClock};
std::atomic<int64_t> g_TimingStart{0};
std::atomic<int32_t> g_sleepMargin{10};

}  // namespace

void Timing_SetClock(ITimingClock* clock) { g_clock.store(clock ? clock : &g_systemClock); }

ITimingClock* Timing_GetClock() { return g_clock.load(); }

void Timing_Init() { g_TimingStart.store(Timing_GetClock()->NowMicroseconds()); }

int64_t Timing_Start() { return g_TimingStart.load(); }

int64_t Timing_Time() { return Timing_GetClock()->NowMicroseconds() - g_TimingStart.load(); }

void Timing_Sleep(int64_t microseconds, bool precise) {
  if (microseconds <= 0) return;
  if (microseconds > kMaxSleepMicroseconds) microseconds = kMaxSleepMicroseconds;
  ITimingClock* clock = Timing_GetClock();
  if (!precise) {
    clock->SleepMicroseconds(microseconds);
    return;
  }
  const int64_t start = Timing_Time();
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
