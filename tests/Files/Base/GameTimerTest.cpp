// The game timer: with a rate its clock advances one exact period per frame
// whatever the wall clock does; without one it measures the frames.
#include <gtest/gtest.h>

#include "Files/Base/GameTimer.h"
#include "Platform/Timing.h"
#include "tests/Platform/FakeClock.h"

namespace {

class GameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Timing_Init();
    GameTimer_Reset();
  }
  void TearDown() override { GameTimer_Reset(); }
  FakeClock m_clock{5000000};
};

TEST_F(GameTimerTest, ARateGivesExactPeriodsWhateverTheWallClockDoes) {
  g_GameTimer.SetFrameRate(60);
  m_clock.Advance(1000000);  // a long frame
  g_GameTimer.Update();
  g_GameTimer.Update();
  EXPECT_EQ(g_GameTimer.LastPeriod(), 16666);
  EXPECT_EQ(g_GameTimer.ElapsedTotal(), 2 * 16666);
  EXPECT_EQ(g_GameTimer.GetFPS(), 60.0);
  // Changing the rate starts the totals again.
  g_GameTimer.SetFrameRate(30);
  EXPECT_EQ(g_GameTimer.ElapsedTotal(), 0);
  g_GameTimer.Update();
  EXPECT_EQ(g_GameTimer.LastPeriod(), 33333);
}

TEST_F(GameTimerTest, WithoutARateTheFramesAreMeasured) {
  EXPECT_EQ(g_GameTimer.GetFPS(), 30.0);  // nothing measured yet
  const struct {
    int64_t frame;
    double fps;
  } cases[] = {{20000, 50.0}, {40000, 25.0}, {0, 30.0}};
  g_GameTimer.Update();  // the first update measures from 0
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    m_clock.Advance(c.frame);
    g_GameTimer.Update();
    EXPECT_EQ(g_GameTimer.LastPeriod(), c.frame);
    EXPECT_DOUBLE_EQ(g_GameTimer.GetFPS(), c.fps);
  }
}

}  // namespace
