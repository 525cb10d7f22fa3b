#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Platform/Timing.h"

// A clock that moves only when told: sleeping advances it by the time asked,
// and every reading may add a fixed step (to let busy-waits finish).
class FakeClock final : public ITimingClock {
 public:
  explicit FakeClock(int64_t start = 1000000, int64_t stepPerRead = 0) : m_now(start), m_step(stepPerRead) {
    Timing_SetClock(this);
  }
  ~FakeClock() override { Timing_SetClock(nullptr); }

  int64_t NowMicroseconds() override {
    ++m_reads;
    return m_now.fetch_add(m_step) + m_step;
  }
  void SleepMicroseconds(int64_t microseconds) override {
    m_sleeps.push_back(microseconds);
    m_now += microseconds;
  }

  void Advance(int64_t microseconds) { m_now += microseconds; }
  void Set(int64_t now) { m_now = now; }
  const std::vector<int64_t>& Sleeps() const { return m_sleeps; }
  int Reads() const { return m_reads; }

 private:
  std::atomic<int64_t> m_now;
  int64_t m_step;
  std::vector<int64_t> m_sleeps;
  int m_reads = 0;
};
