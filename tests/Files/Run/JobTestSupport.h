// Helpers shared by the job manager tests.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Files/Run/JobErrors.h"
#include "Platform/Timing.h"

// Waits for something another thread does; fails the wait (returns false)
// only if it never happens within a generous real-time limit.
inline bool WaitFor(const std::function<bool()>& condition) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

// A runner clock that only moves when the test says so. Sleeps are short real
// pauses so polling threads do not spin hard, but never advance the time.
class ManualClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return m_now.fetch_add(m_tick.load()); }
  void SleepMicroseconds(int64_t microseconds) override {
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds < 200 ? microseconds : 200));
  }
  void Advance(int64_t microseconds) { m_now.fetch_add(microseconds); }
  // Makes every reading move the clock on by `microseconds` (0: frozen).
  void TickPerReading(int64_t microseconds) { m_tick.store(microseconds); }

 private:
  std::atomic<int64_t> m_now{1000000};
  std::atomic<int64_t> m_tick{0};
};

// Installs a ManualClock as the runner clock for one scope.
class ScopedManualClock {
 public:
  ScopedManualClock() {
    Timing_SetClock(&clock);
    Timing_Init();
  }
  ~ScopedManualClock() {
    Timing_SetClock(nullptr);
    Timing_Init();
  }
  ManualClock clock;
};

// A gate a job can wait at until the test opens it.
class Gate {
 public:
  void Open() { m_open.store(true); }
  void WaitOpen() {
    while (!m_open.load()) std::this_thread::yield();
  }

 private:
  std::atomic<bool> m_open{false};
};

// Installed as the job manager's error report for one scope; keeps every
// message, from whichever thread.
class RecordingJobErrors final : public IJobErrorReport {
 public:
  RecordingJobErrors() { JobErrors_Set(this); }
  ~RecordingJobErrors() override { JobErrors_Set(nullptr); }
  void Report(const char* message) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.emplace_back(message);
  }
  void DescribeCurrentException(char* out, size_t size) override { JobErrors_DescribeStandard(out, size); }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_messages;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_messages;
};
