/*
 * Keeps a microsecond clock that each Update moves on by a fixed step or by measured time, and
 * from which GetFPS derives the speed.
 */
#include "Files/Base/GameTimer.h"

#include "Platform/Timing.h"

CTimingSource g_GameTimer;
int32_t Fps = 0;
int64_t g_GlobalGameFrame = 0;

void CTimingSource::Reset() {
  m_elapsedTotal.store(0);
  m_lastTime.store(GetFrameRate() > 0 ? Timing_Time() : 0);
  m_lastPeriod.store(0);
  m_hold = false;
}

void CTimingSource::SetFrameRate(double rate) {
  m_frameRate.store(rate, std::memory_order_relaxed);
  Reset();
}

void CTimingSource::Update() {
  const double rate = GetFrameRate();
  const int64_t last = m_lastTime.load();
  // At a rate of 60 the step is 16666 microseconds, the fraction cut off, however long the frame
  // really took.
  const int64_t now = rate > 0 ? last + int64_t((1.0 / rate) * 1000000.0) : Timing_Time();
  const int64_t period = now - last;
  m_lastPeriod.store(period);
  if (!m_hold) m_elapsedTotal.fetch_add(period);
  m_lastTime.store(now);
}

double CTimingSource::GetFPS() const {
  const double rate = GetFrameRate();
  if (rate > 0) return rate;
  const int64_t period = m_lastPeriod.load();
  // Also keeps a zero period out of the division below; a period of 20000 gives 50.
  if (period < 1) return 30.0;
  return 1000000.0 / double(period);
}

void GameTimer_Reset() {
  g_GameTimer.SetFrameRate(0);
  Fps = 0;
  g_GlobalGameFrame = 0;
}
