// The game timer and the frame figures the frame loop keeps. Every part of
// the runner that depends on the game speed asks the timer for it
// (g_GameTimer.GetFPS()); the collector thread does too, so the timer's
// 64-bit fields are atomic. It lives this low because the memory manager and
// the job manager read the frame counter.
#pragma once

#include <atomic>
#include <cstdint>

class CTimingSource {
 public:
  // Elapsed total and last period to 0, the hold flag cleared; the last time
  // is now when a frame rate is set, else 0.
  void Reset();
  // A rate of 0 or less means "not set": the period is then measured.
  void SetFrameRate(double rate);
  double GetFrameRate() const { return m_frameRate.load(std::memory_order_relaxed); }
  // Once per frame. With a rate set the timer's clock advances exactly one
  // period per update; without one it follows Timing_Time().
  void Update();
  // The rate when set; otherwise measured from the last period (30 before
  // anything was measured).
  double GetFPS() const;

  int64_t ElapsedTotal() const { return m_elapsedTotal.load(); }
  int64_t LastPeriod() const { return m_lastPeriod.load(); }

 private:
  std::atomic<int64_t> m_elapsedTotal{0};
  std::atomic<int64_t> m_lastTime{0};
  bool m_hold = false;
  std::atomic<double> m_frameRate{0.0};
  std::atomic<int64_t> m_lastPeriod{0};
};

extern CTimingSource g_GameTimer;

// Frames counted in the last completed wall-clock second (the script-visible
// frame count).
extern int32_t Fps;
// Frames run since start; also picks the job worker cleaned each frame.
extern int64_t g_GlobalGameFrame;

// The timer's rate to 0 and reset, both frame figures to 0 (start-up, tests).
void GameTimer_Reset();
