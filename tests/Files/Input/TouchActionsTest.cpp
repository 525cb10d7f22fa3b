// Touch actions: their records' inches and velocities, the ring's limit and
// when a touch of a device starts and ends.
#include <gtest/gtest.h>

#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Input/TouchActions.h"

namespace {

class TouchActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputState_Reset();
    TouchActions_Reset();
    Touch_SetDpi(100, 50);
  }
  void TearDown() override {
    Touch_SetDpi(0, 0);
    TouchActions_Reset();
    InputState_Reset();
  }
  static void Hold(int device, bool down, int x = 0, int y = 0) {
    InputStepState& step = IO_StepState();
    step.buttonDown[device * kInputButtonCount] = down;
    step.mouseX[device] = x;
    step.mouseY[device] = y;
  }
};

TEST_F(TouchActionsTest, RecordsCarryInchesAndVelocitiesAndTheRingKeepsTheNewest63) {
  CTouchAction action;
  action.AddRecord(0, 100, 50);
  EXPECT_FLOAT_EQ(action.Newest().xInches, 1.0f);
  EXPECT_FLOAT_EQ(action.Newest().yInches, 1.0f);
  EXPECT_EQ(action.Newest().vx, 0.0f);
  action.AddRecord(0, 300, 50);  // same time stamp: no velocity
  EXPECT_EQ(action.Newest().vx, 0.0f);
  action.AddRecord(500000, 400, 100);  // 1 inch each way in half a second
  EXPECT_FLOAT_EQ(action.Newest().vx, 2.0f);
  EXPECT_FLOAT_EQ(action.Newest().vy, 2.0f);

  for (int i = 3; i < 64; ++i) action.AddRecord(1000000 + i, i, i);
  EXPECT_EQ(action.Count(), 63);
  EXPECT_EQ(action.Record(0).x, 300);  // the first record was dropped
  EXPECT_EQ(action.Newest().x, 63);
}

TEST_F(TouchActionsTest, ATouchLivesFromItsPressToTheStepAfterItsRelease) {
  Hold(0, true, 10, 20);
  Hold(3, true, 30, 40);
  UpdateTouchActions(1000);
  ASSERT_EQ(g_TouchActions.size(), 2u);
  const CTouchAction* first = GetTouchAction(0, -1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_uid, 0);
  EXPECT_EQ(first->m_first.x, 10);
  EXPECT_EQ(first->m_first.time, 1000);
  EXPECT_EQ(GetTouchActionFromUID(1)->m_device, 3);

  Hold(0, true, 15, 20);
  UpdateTouchActions(2000);
  EXPECT_EQ(first->Count(), 2);
  EXPECT_EQ(first->m_first.x, 10);

  Hold(0, false);
  UpdateTouchActions(3000);
  EXPECT_TRUE(first->m_released);
  EXPECT_EQ(first->m_releaseTime, 3000);
  EXPECT_FALSE(IsTouchDown(0, -1));
  EXPECT_TRUE(IsTouchDown(3, 1));

  // Pressed again at the next step: the released touch goes and a new one
  // with a new uid starts.
  Hold(0, true, 50, 50);
  UpdateTouchActions(4000);
  const CTouchAction* again = GetTouchAction(0, -1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->m_uid, 2);
  EXPECT_FALSE(again->m_released);
  EXPECT_EQ(g_TouchActions.size(), 2u);
}

TEST_F(TouchActionsTest, NoWindowDpiCountsAs96) {
  Touch_SetDpi(0, 0);
  EXPECT_FLOAT_EQ(ConvertXDPI(96), 1.0f);
  EXPECT_FLOAT_EQ(CalcDistInches(96 * 3, 96 * 4), 5.0f);
}

}  // namespace
