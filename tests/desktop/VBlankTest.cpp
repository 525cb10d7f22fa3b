#include <gtest/gtest.h>

#include "Files/Code/QJObjectBase.h"
#include "Files/MainLoop/FrameLoop.h"
#include "desktop/VBlank.h"
#include "tests/Platform/FakeClock.h"

namespace {

// Blanks every `period` microseconds of the fake clock from its start.
class FakeBlanks final : public IBlankSource {
 public:
  FakeBlanks(int64_t origin, int64_t period) : m_origin(origin), m_period(period) {}
  int64_t Count() override {
    ++reads;
    return (Timing_Time() - m_origin) / m_period;
  }
  int64_t MicrosecondsUntil(int64_t blank) override { return m_origin + blank * m_period - Timing_Time(); }
  int reads = 0;

 private:
  int64_t m_origin, m_period;
};

// A source that never counts a blank.
class StuckBlanks final : public IBlankSource {
 public:
  int64_t Count() override { return 0; }
  int64_t MicrosecondsUntil(int64_t) override { return 0; }
};

// A pooled script object whose destruction takes 1 ms of the fake clock.
FakeClock* s_pooledClock = nullptr;
int s_pooledDestroyed = 0;
class SlowPooledObject final : public QJObjectBase {
 public:
  SlowPooledObject() : QJObjectBase(0, VALUE_UNSET) {}
  ~SlowPooledObject() override {
    s_pooledClock->Advance(1000);
    ++s_pooledDestroyed;
  }
};

class VBlankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Timing_Init();
    VBlank_Reset();
    FrameLoop_Reset();  // 60 Hz
  }
  void TearDown() override {
    VBlank_Reset();
    FrameLoop_Reset();
  }
  FakeClock clock{1000000};
};

TEST_F(VBlankTest, SpareBlanksLessTwoMillisecondsAreSleptThenTheTargetBlankIsWaitedFor) {
  FakeBlanks blanks(Timing_Time(), 16666);
  VBlank_SetSource(&blanks);
  const int64_t start = Timing_Time();
  EXPECT_EQ(WaitForVBlank(3), 3);
  EXPECT_EQ(g_LastVSync, 3);
  EXPECT_EQ(g_CurrVSync, 3);
  ASSERT_GE(clock.Sleeps().size(), 2u);
  // Two of the three blanks less 2 ms go to clean-up and sleep (nothing to
  // clean here, so all of it is slept); the rest waits for blank 3.
  EXPECT_EQ(clock.Sleeps()[0], 2 * 16666 - 2000);
  EXPECT_EQ(Timing_Time() - start, 3 * 16666);
}

TEST_F(VBlankTest, TheSpareTimeFreesPooledObjectsFirstAndSleepsWhatIsLeft) {
  s_pooledClock = &clock;
  s_pooledDestroyed = 0;
  for (int i = 0; i < 10; ++i) {
    auto* object = new SlowPooledObject;
    object->m_pNext = QJObjectBase::ms_pFreeList[0];
    if (object->m_pNext != nullptr) object->m_pNext->m_pPrev = object;
    QJObjectBase::ms_pFreeList[0] = object;
  }
  FakeBlanks blanks(Timing_Time(), 16666);
  VBlank_SetSource(&blanks);
  const int64_t start = Timing_Time();
  EXPECT_EQ(WaitForVBlank(3), 3);
  EXPECT_EQ(s_pooledDestroyed, 10);
  EXPECT_EQ(QJObjectBase::ms_pFreeList[0], nullptr);
  // The 10 ms of freeing come out of the sleep, not out of the frame.
  ASSERT_GE(clock.Sleeps().size(), 1u);
  EXPECT_EQ(clock.Sleeps()[0], 2 * 16666 - 2000 - 10 * 1000);
  EXPECT_EQ(Timing_Time() - start, 3 * 16666);
  QJObjectBase::FreeAll();
}

TEST_F(VBlankTest, OneBlankAheadIsOnlyWaitedForAndALateFrameDoesNotWait) {
  FakeBlanks blanks(Timing_Time(), 16666);
  VBlank_SetSource(&blanks);
  clock.Advance(5000);
  EXPECT_EQ(WaitForVBlank(1), 1);
  EXPECT_EQ(clock.Sleeps(), (std::vector<int64_t>{16666 - 5000}));
  // The frame took three periods: the target has passed.
  clock.Advance(3 * 16666);
  EXPECT_EQ(WaitForVBlank(1), 4);
  EXPECT_EQ(clock.Sleeps().size(), 1u);
}

TEST_F(VBlankTest, ASourceThatStopsCountingCannotHoldTheFrame) {
  StuckBlanks stuck;
  VBlank_SetSource(&stuck);
  const int64_t start = Timing_Time();
  EXPECT_EQ(WaitForVBlank(2), 0);
  EXPECT_LE(Timing_Time() - start, 3 * 16666 + 1);
}

TEST_F(VBlankTest, TheClockCounterFollowsTheRefreshRate) {
  IBlankSource* source = VBlank_ClockSource();
  const int64_t first = source->Count();
  clock.Advance(100000);  // 6 blanks at 60 Hz
  EXPECT_EQ(source->Count() - first, 6);
  g_DisplayRefresh = 120.0f;  // the count reached stays; blanks come twice as fast
  const int64_t at = source->Count();
  EXPECT_EQ(at - first, 6);
  clock.Advance(100000);
  EXPECT_EQ(source->Count() - at, 12);
  EXPECT_EQ(source->MicrosecondsUntil(source->Count() + 1) <= 8333, true);
}

}  // namespace
