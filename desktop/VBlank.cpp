/*
 * Paces frames by counting blanks from a replaceable source, by default one that divides elapsed
 * clock time by the refresh period. WaitForVBlank aims a given number of blanks past g_LastVSync,
 * spends part of a long wait on clean-up, then sleeps until the source gets there or a deadline
 * passes.
 */
#include "desktop/VBlank.h"

#include <algorithm>

#include "Files/MainLoop/FrameLoop.h"
#include "Platform/Timing.h"

int64_t g_CurrVSync = 0;
int64_t g_LastVSync = 0;

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int64_t kSpareMargin = 2000;
constexpr int64_t kShortestPeriod = 1000;

// Truncated to whole microseconds: a rate of 60 gives 16666. Zero means no rate is set.
int64_t BlankPeriod() { return g_DisplayRefresh > 0 ? int64_t(double(kSecond) / g_DisplayRefresh) : 0; }

class ClockBlankSource final : public IBlankSource {
 public:
  int64_t Count() override {
    Rebase();
    return m_base + (Timing_Time() - m_origin) / m_period;
  }
  int64_t MicrosecondsUntil(int64_t blank) override {
    Rebase();
    return m_origin + (blank - m_base) * m_period - Timing_Time();
  }
  void Reset() { m_period = 0; }

 private:
  // The count so far becomes the base of the new period.
  void Rebase() {
    const int64_t period = std::max(BlankPeriod(), kShortestPeriod);
    if (period == m_period) return;
    const int64_t now = Timing_Time();
    // With base 100 and 50000 microseconds gone at period 16666, the new base is 103; the part of
    // a blank left over is dropped.
    m_base = m_period > 0 ? m_base + (now - m_origin) / m_period : 0;
    m_origin = now;
    m_period = period;
  }

  int64_t m_base = 0;
  int64_t m_origin = 0;
  int64_t m_period = 0;
};

ClockBlankSource s_clockSource;
IBlankSource* s_source = &s_clockSource;

}  // namespace

IBlankSource* VBlank_ClockSource() { return &s_clockSource; }

void VBlank_SetSource(IBlankSource* source) { s_source = source != nullptr ? source : &s_clockSource; }

int64_t WaitForVBlank(int count) {
  const int64_t target = g_LastVSync + count;
  const int64_t start = Timing_Time();
  const int64_t period = BlankPeriod();
  g_CurrVSync = s_source->Count();
  const int64_t ahead = target - g_CurrVSync;
  if (ahead >= 2) {
    // Three blanks ahead at period 16666 leaves 2 * 16666 - 2000 = 31332 microseconds.
    const int64_t spare = (ahead - 1) * period - kSpareMargin;
    if (spare > 0) Timing_Sleep(CleanUpStructs(spare), false);
  }
  // A source that stops counting cannot hold the frame longer than the
  // blanks it was asked for and one more.
  const int64_t deadline = start + (std::max<int64_t>(ahead, 0) + 1) * std::max(period, kShortestPeriod);
  while ((g_CurrVSync = s_source->Count()) < target) {
    const int64_t now = Timing_Time();
    if (now >= deadline) break;
    // The break above keeps the upper bound at 1 or more, so the clamp's bounds stay in order.
    const int64_t wait = std::clamp<int64_t>(s_source->MicrosecondsUntil(target), 1, deadline - now);
    Timing_Sleep(wait, false);
  }
  // Stores the count reached, not the target, so a late frame is not followed by shortened waits.
  g_LastVSync = g_CurrVSync;
  return g_LastVSync;
}

void VBlank_Reset() {
  g_CurrVSync = g_LastVSync = 0;
  s_clockSource.Reset();
  s_source = &s_clockSource;
}
