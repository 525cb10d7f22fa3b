// Instance motion: friction and gravity, starting a path and following it
// with each end action.
#include <cmath>

#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "InstanceTestSupport.h"

namespace instance_test {
namespace {

// End actions handed to Assign_Path. A value outside this list behaves like a stop, as the table
// of end actions below shows.
enum : int { kEndStop = 0, kEndRestart = 1, kEndContinue = 2, kEndReverse = 3 };

// Adds one straight, open path to the base fixture. Its length of 100 pixels makes a path position
// of 0.01 equal to one pixel at scale 1.
class PathFollowingTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    Path_Init();
    // 100 pixels right from (10, 20): 100 steps at path speed 1.
    m_line = Path_Add();
    CPath* line = Path_Data(m_line);
    line->SetClosed(false);
    line->AddPoint(10, 20, 100);
    line->AddPoint(110, 20, 100);
  }
  // Paths go first and the base fixture, which deletes the instances, last: the reverse of SetUp.
  void TearDown() override {
    Path_Quit();
    InstanceTest::TearDown();
  }

  int m_line = -1;
};

// Friction takes 0.5 from a speed of 0.3, which would give -0.2 and send the instance backwards.
// The speed stops at 0 instead, and the direction of 30 is kept for a later start.
TEST_F(PathFollowingTest, FrictionStopsWithoutTurningRound) {
  CInstance* instance = Make(kOther);
  instance->SetDirection(30);
  instance->SetSpeed(0.3f);
  instance->i_friction = 0.5f;
  instance->Adapt_Speed();
  EXPECT_EQ(instance->i_speed, 0.0f);
  EXPECT_EQ(instance->i_hspeed, 0.0f);
  EXPECT_EQ(instance->i_vspeed, 0.0f);
  EXPECT_EQ(instance->i_direction, 30.0f);

  instance->SetSpeed(-2.0f);  // friction works toward zero from below too
  instance->Adapt_Speed();
  EXPECT_FLOAT_EQ(instance->i_speed, -1.5f);
  // Subtracting a friction of -1 pushes the speed away from zero on whichever side it is: -1.5
  // becomes -2.5.
  instance->i_friction = -1.0f;  // a negative friction accelerates
  instance->Adapt_Speed();
  EXPECT_FLOAT_EQ(instance->i_speed, -2.5f);
}

// Gravity adds a vector of length 1 toward 270, which is down, on every step. The instance had no
// speed, so direction and speed come wholly from the new components, and the second step brings
// the speed to 2.
TEST_F(PathFollowingTest, GravityPullsARestingInstance) {
  CInstance* instance = Make(kOther);
  instance->i_gravity = 1.0f;
  instance->i_gravitydir = 270.0f;
  instance->Adapt_Speed();
  EXPECT_EQ(instance->i_vspeed, 1.0f);
  EXPECT_NEAR(instance->i_hspeed, 0.0f, 1e-6f);
  EXPECT_EQ(instance->i_direction, 270.0f);
  EXPECT_EQ(instance->i_speed, 1.0f);
  instance->Adapt_Speed();
  EXPECT_EQ(instance->i_speed, 2.0f);
}

TEST_F(PathFollowingTest, StartingAPath) {
  CInstance* instance = Make(kOther, 500, 500);
  instance->Assign_Path(m_line, -1, 1, 0, false, kEndStop);
  // Read after the first Assign_Path, which creates the block. The same block serves the later
  // calls, so the pointer stays good through the test.
  SPathTimelineInfo* info = instance->m_pPathInfo;
  EXPECT_EQ(info->path_index, m_line);
  EXPECT_EQ(info->path_position, 1.0f);  // a negative speed starts at the end
  EXPECT_EQ(info->path_positionprevious, 1.0f);
  EXPECT_EQ(instance->i_x, 110.0f);  // moved onto the path's point there
  EXPECT_EQ(info->path_xstart, 10.0f);

  // A refused start also ends the path that was running: the index becomes -1. A path without
  // points and an unknown path index end the same way below.
  instance->Assign_Path(m_line, 1, -1, 0, false, kEndStop);  // negative scale
  EXPECT_EQ(info->path_index, -1);
  EXPECT_FALSE(instance->Adapt_Path());

  const int empty = Path_Add();
  instance->Assign_Path(empty, 1, 1, 0, false, kEndStop);
  EXPECT_EQ(info->path_index, -1);
  instance->Assign_Path(12345, 1, 1, 0, false, kEndStop);
  EXPECT_EQ(info->path_index, -1);

  instance->SetPosition(300, 400);
  instance->Assign_Path(m_line, 1, 1, 0, true, kEndStop);  // relative: starts where it stands
  EXPECT_EQ(info->path_xstart, 300.0f);
  EXPECT_EQ(instance->i_x, 300.0f);
  EXPECT_FALSE(instance->Adapt_Path());
  EXPECT_FLOAT_EQ(instance->i_x, 301.0f);
  EXPECT_FLOAT_EQ(instance->i_y, 400.0f);
}

// The scaled path is 100 * 2 = 200 pixels long, so one pixel a step advances the position by 1 /
// 200 = 0.005. Speed and its components stay 0 because the path has already moved the instance; a
// speed left behind would move it a second time.
TEST_F(PathFollowingTest, EachStepLeavesTheDirectionOfTheMoveAndNoSpeed) {
  CInstance* instance = Make(kOther);
  // Orientation 90: the path runs upwards on screen. Scale 2 doubles the
  // path, and the path speed stays in pixels: 1 pixel a step.
  instance->Assign_Path(m_line, 1, 2, 90, true, kEndStop);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(instance->Adapt_Path());
    EXPECT_NEAR(instance->i_x, 0.0f, 1e-4f);
    EXPECT_NEAR(instance->i_y, -float(step), 1e-4f);
    EXPECT_FLOAT_EQ(instance->m_pPathInfo->path_position, 0.005f * float(step));
    EXPECT_EQ(instance->i_speed, 0.0f);
    EXPECT_EQ(instance->i_hspeed, 0.0f);
    EXPECT_EQ(instance->i_vspeed, 0.0f);
    EXPECT_EQ(instance->i_direction, 90.0f);
  }
}

// A speed of 2 on 100 pixels is 0.02 a step, so 0.99 becomes 1.01 and 0.01 becomes -0.01: each row
// passes its end in one step. Continue at the end puts the position back to 0 and moves the start
// from 10 to 110, so x stays 110; restart jumps back to x 10. Reverse stays at the end and turns
// the speed's sign.
TEST_F(PathFollowingTest, EndActionsAtBothEnds) {
  struct Case {
    const char* name;
    int action;
    float speed;
    float position;  // before the step, next to the end the speed runs into
    int index;       // path index afterwards (0 the line, -1 none)
    float after;     // path position afterwards
    float speedAfter;
    float x;  // instance x afterwards
  } cases[] = {
      {"stop at the end", kEndStop, 2, 0.99f, -1, 1, 2, 110},
      {"stop at the start", kEndStop, -2, 0.01f, -1, 0, -2, 10},
      {"restart at the end", kEndRestart, 2, 0.99f, 0, 0, 2, 10},
      {"restart at the start", kEndRestart, -2, 0.01f, 0, 1, -2, 110},
      {"continue at the end", kEndContinue, 2, 0.99f, 0, 0, 2, 110},
      {"continue at the start", kEndContinue, -2, 0.01f, 0, 1, -2, 10},
      {"reverse at the end", kEndReverse, 2, 0.99f, 0, 1, -2, 110},
      {"reverse at the start", kEndReverse, -2, 0.01f, 0, 0, 2, 10},
      {"unknown action", 7, 2, 0.99f, -1, 1, 2, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInstance* instance = Make(kOther, 0, 0, 100100 + int(&c - cases));
    instance->Assign_Path(m_line, c.speed, 1, 0, false, c.action);
    SPathTimelineInfo* info = instance->m_pPathInfo;
    // Set after Assign_Path, which puts the position at the end the speed starts from.
    info->path_position = c.position;
    EXPECT_TRUE(instance->Adapt_Path());
    EXPECT_EQ(info->path_index, c.index == 0 ? m_line : -1);
    EXPECT_EQ(info->path_position, c.after);
    EXPECT_EQ(info->path_speed, c.speedAfter);
    EXPECT_FLOAT_EQ(instance->i_x, c.x);
    EXPECT_EQ(instance->i_speed, 0.0f);
  }
}

// The position goes 0, 0.5, 1, and the second step reports the end. The start then moves by the
// full 100 pixels and the position returns to 0, so the third step lands at 100 + 50 = 150 without
// a jump.
TEST_F(PathFollowingTest, ContinuingMovesTheStartByTheWholePath) {
  CInstance* instance = Make(kOther);
  instance->Assign_Path(m_line, 50, 1, 0, true, kEndContinue);  // half the path a step
  EXPECT_FALSE(instance->Adapt_Path());
  EXPECT_TRUE(instance->Adapt_Path());
  EXPECT_EQ(instance->m_pPathInfo->path_xstart, 100.0f);
  EXPECT_FLOAT_EQ(instance->i_x, 100.0f);
  EXPECT_FALSE(instance->Adapt_Path());
  EXPECT_FLOAT_EQ(instance->i_x, 150.0f);
  EXPECT_EQ(instance->i_direction, 0.0f);
}

TEST_F(PathFollowingTest, AStillPathReportsNoEnd) {
  CInstance* instance = Make(kOther);
  instance->Assign_Path(m_line, 0, 1, 0, false, kEndRestart);
  // Position 0 is an end only for a path running backwards. With no speed nothing has run into it,
  // so the restart must not fire on every step.
  EXPECT_FALSE(instance->Adapt_Path());  // at position 0 with speed 0
  EXPECT_EQ(instance->m_pPathInfo->path_position, 0.0f);
  instance->Assign_Path(m_line, 0, 0, 0, false, kEndRestart);  // scale 0: no division result to keep
  EXPECT_FALSE(instance->Adapt_Path());
  EXPECT_EQ(instance->m_pPathInfo->path_position, 0.0f);
}

// Point speeds are percentages of the path speed: 4 at 50 percent is 2 pixels a step, which is
// 0.02 of the path and takes x from 10 to 12.
TEST_F(PathFollowingTest, PointSpeedsScaleTheProgress) {
  CPath* line = Path_Data(m_line);
  line->ChangePoint(0, 10, 20, 50);
  line->ChangePoint(1, 110, 20, 50);
  CInstance* instance = Make(kOther);
  instance->Assign_Path(m_line, 4, 1, 0, false, kEndStop);
  instance->Adapt_Path();
  EXPECT_FLOAT_EQ(instance->m_pPathInfo->path_position, 0.02f);
  EXPECT_FLOAT_EQ(instance->i_x, 12.0f);
}

}  // namespace
}  // namespace instance_test
