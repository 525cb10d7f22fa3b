/*
 * Checks the timing functions, mostly against a fake clock that the test moves by hand.
 * Constructing a FakeClock installs it and destroying it puts the system clock back, so it must
 * exist before Timing_Init() takes its base reading. Sleeps reach the clock as recorded amounts,
 * which lets the tests compare the time asked with the time slept without really waiting.
 */
#include <gtest/gtest.h>

#include "FakeClock.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Platform/TimingInline.h"

namespace {

TEST(Timing, TimeCountsFromTheBase) {
  FakeClock clock(5000000);
  Timing_Init();
  EXPECT_EQ(Timing_Time(), 0);
  clock.Advance(1500);
  EXPECT_EQ(Timing_Time(), 1500);
  // Takes a new base at 5001500, so the count starts from zero again.
  Timing_Init();
  EXPECT_EQ(Timing_Time(), 0);
}

TEST(Timing, PlainSleepsAreCappedAtThreeSecondsAndSkipNothing) {
  FakeClock clock;
  Timing_Init();
  struct Case {
    int64_t asked;
    int64_t slept;  // 0: no sleep at all
  };
  const Case cases[] = {{5000000, 3000000}, {3000000, 3000000}, {2500, 2500}, {0, 0}, {-40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const size_t before = clock.Sleeps().size();
    Timing_Sleep(c.asked, false);
    if (c.slept == 0) {
      EXPECT_EQ(clock.Sleeps().size(), before);
    } else {
      ASSERT_EQ(clock.Sleeps().size(), before + 1);
      EXPECT_EQ(clock.Sleeps().back(), c.slept);
    }
  }
}

// Each reading moves this clock on by 100 microseconds; with no step the busy-wait would read the
// same time for ever. The margin is given in milliseconds: 25000 asked less 10000 leaves 15000 for
// the real sleep, and the rest is spun away.
TEST(Timing, PreciseSleepLeavesTheMarginToBusyWaiting) {
  FakeClock clock(1000000, 100);
  Timing_Init();
  Timing_SetSleepMargin(10);
  const int64_t start = Timing_Time();
  Timing_Sleep(5000, true);  // under the 10 ms margin: busy-wait only
  EXPECT_TRUE(clock.Sleeps().empty());
  EXPECT_GE(Timing_Time() - start, 5000);

  Timing_Sleep(25000, true);
  ASSERT_EQ(clock.Sleeps().size(), 1u);
  EXPECT_EQ(clock.Sleeps()[0], 15000);

  // 9000000 is cut to 3000000 first and then loses 10000, giving 2990000; in the reverse order the
  // sleep would be 3000000.
  Timing_Sleep(9000000, true);  // capped before the margin is taken off
  ASSERT_EQ(clock.Sleeps().size(), 2u);
  EXPECT_EQ(clock.Sleeps()[1], 2990000);
}

TEST(Timing, PreciseSleepStopsWhenTheClockGoesBackwards) {
  // A clock that jumps back on its second reading must not trap the busy-wait.
  class BackwardsClock final : public ITimingClock {
   public:
    int64_t NowMicroseconds() override { return m_reads++ == 0 ? 1000000 : 500000; }
    void SleepMicroseconds(int64_t) override {}
    int m_reads = 0;
  } clock;
  // Unlike FakeClock this one does not install itself, so it is set by hand and must be taken out
  // again before it leaves scope.
  Timing_SetClock(&clock);
  Timing_Sleep(5000, true);
  Timing_SetClock(nullptr);
  EXPECT_GE(clock.m_reads, 2);
}

TEST(Timing, WaitIsSleep) {
  FakeClock clock;
  Timing_Wait(1234, false);
  ASSERT_EQ(clock.Sleeps().size(), 1u);
  EXPECT_EQ(clock.Sleeps()[0], 1234);
}

TEST(Timing, ThreadSleepGoesThroughTheClockInMilliseconds) {
  FakeClock clock;
  // 1500 ms arrive as 1500000 microseconds; the zero sleep records nothing, hence the single
  // entry.
  CThread::Sleep(1500);
  CThread::Sleep(0);
  ASSERT_EQ(clock.Sleeps().size(), 1u);
  EXPECT_EQ(clock.Sleeps()[0], 1500000);
}

TEST(Timing, SystemClockMovesForward) {
  Timing_SetClock(nullptr);
  Timing_Init();
  const int64_t first = Timing_Time();
  const int64_t second = Timing_Time();
  EXPECT_GE(first, 0);
  EXPECT_GE(second, first);
}

TEST(Timing, InlineReadingFollowsTheInstalledClockAndTheSystemClockAgain) {
  ITimingClock* system = Timing_GetClock();
  ASSERT_NE(system, nullptr);
  {
    FakeClock clock(2000000);
    Timing_Init();
    clock.Advance(250);
    EXPECT_EQ(Timing_TimeInline(), 250);
    EXPECT_EQ(Timing_Time(), 250);
    EXPECT_EQ(clock.Reads(), 3);  // the base and both readings
  }
  // The fake's destructor passed nullptr, which selects the system clock rather than leaving no
  // clock at all.
  EXPECT_EQ(Timing_GetClock(), system);
  Timing_SetClock(system);  // installing the system clock by hand is the same
  EXPECT_EQ(Timing_GetClock(), system);
  Timing_Init();
  const int64_t first = Timing_TimeInline();
  const int64_t second = Timing_Time();
  const int64_t third = Timing_TimeInline();
  EXPECT_GE(first, 0);
  EXPECT_GE(second, first);
  EXPECT_GE(third, second);
}

}  // namespace
