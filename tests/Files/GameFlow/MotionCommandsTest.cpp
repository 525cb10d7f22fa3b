/*
 * Checks the motion commands by placing instances at known coordinates, calling a command and
 * comparing the resulting position or speed. Obstacles are further instances, and some tests add
 * them between calls, so the order of the Add calls decides what can block a given move. Vertical
 * coordinates grow downward, so upward motion has a negative vertical speed. The last test also
 * passes a struct as self and queries the motion planners.
 */
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/GameFlow/MotionCommands.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

namespace commands_test {
namespace {

using MotionCommands = CommandsGame;

TEST_F(MotionCommands, SnapRoundsHalfwayToEvenMultiplesAndZeroLeavesTheAxis) {
  struct Case {
    float x, hsnap, expected;
  };
  // Halves go to the even multiple: 24 / 16 = 1.5 and 40 / 16 = 2.5 both become 2, so both land on
  // 32. A zero or negative snap leaves the coordinate as it was.
  const Case cases[] = {{24, 16, 32}, {40, 16, 32}, {24, 0, 24}, {23, 16, 16}, {-24, 16, -32}, {7, -4, 7}};
  CInstance* self = Add(kParent, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " snap " << c.hsnap);
    self->SetPosition(c.x, c.x);
    Command_Snap(self, c.hsnap, c.hsnap);
    EXPECT_EQ(self->i_x, c.expected);
    EXPECT_EQ(self->i_y, c.expected);
  }
}

TEST_F(MotionCommands, TowardsPointsTheMotionAtTheTarget) {
  CInstance* self = Add(kParent, 10, 10);
  Command_MoveTowards(self, 10, 0, 4);
  EXPECT_FLOAT_EQ(self->i_direction, 90);
  EXPECT_NEAR(self->i_hspeed, 0, 1e-5);
  EXPECT_FLOAT_EQ(self->i_vspeed, -4);
}

TEST_F(MotionCommands, ContactStepsAreLimitedAndStopBeforeTheWall) {
  CInstance* self = Add(kParent, 0, 0);
  Command_MoveContact(self, 0, 0, false);
  EXPECT_FLOAT_EQ(self->i_x, 1000);  // nothing in the way: the limit
  self->SetPosition(0, 0);
  // The limit is rounded half to even: 2.5 allows 2 steps, and 3.5 below allows 4, taking x from 2
  // to 6.
  Command_MoveContact(self, 0, 2.5f, false);
  EXPECT_FLOAT_EQ(self->i_x, 2);
  Command_MoveContact(self, 0, 3.5f, false);
  EXPECT_FLOAT_EQ(self->i_x, 6);
  // A plain instance stops only the "all" form.
  Add(kPlain, 30, 0);
  self->SetPosition(0, 0);
  Command_MoveContact(self, 0, 100, false);
  EXPECT_FLOAT_EQ(self->i_x, 100);
  self->SetPosition(0, 0);
  Command_MoveContact(self, 0, 100, true);
  // The place reached is empty while one pixel further is not, which pins the stop to the last
  // free step.
  EXPECT_TRUE(Command_IsEmpty(self, self->i_x, 0, kTargetAll));
  EXPECT_FALSE(Command_IsEmpty(self, self->i_x + 1, 0, kTargetAll));
  EXPECT_LT(self->i_x, 30);
  // Started inside a solid: no move.
  Add(kWall, 205, 0);
  self->SetPosition(200, 0);
  Command_MoveContact(self, 0, 0, false);
  EXPECT_FLOAT_EQ(self->i_x, 200);
}

TEST_F(MotionCommands, OutsideMovesOnlyWhileInContact) {
  CInstance* self = Add(kParent, 0, 0);
  Command_MoveOutside(self, 180, 0, false);
  EXPECT_FLOAT_EQ(self->i_x, 0);  // free already
  Add(kWall, 5, 0);
  // Direction 180 moves left, away from the wall at x = 5. The move ends at the first free x, as
  // one pixel back to the right is still blocked.
  Command_MoveOutside(self, 180, 0, false);
  EXPECT_TRUE(Command_IsFree(self, self->i_x, 0));
  EXPECT_FALSE(Command_IsFree(self, self->i_x + 1, 0));
  self->SetPosition(0, 0);
  Command_MoveOutside(self, 180, 2, false);
  EXPECT_FLOAT_EQ(self->i_x, -2);  // the limit
}

TEST_F(MotionCommands, BounceReversesTheBlockedComponents) {
  // A floor under the instance and a wall to its right.
  for (float x = -40; x <= 40; x += 10) Add(kWall, x, 11);
  for (float y = -40; y <= 0; y += 10) Add(kWall, 11, y);
  struct Case {
    const char* what;
    float hspeed, vspeed, expectedH, expectedV;
  };
  // All four cases end at -3, -3, the heading away from both floor and wall; the starting signs
  // decide which components have to flip.
  const Case cases[] = {
      {"corner", 3, 3, -3, -3},
      {"along the floor", -3, 3, -3, -3},
      {"into the wall only", 3, -3, -3, -3},  // up-right: the diagonal place is blocked too
      {"away from both", -3, -3, -3, -3},
  };
  CInstance* self = Add(kParent, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    self->SetPosition(0, 0);
    self->SetHspeed(c.hspeed);
    self->SetVspeed(c.vspeed);
    Command_Bounce(self, false, false);
    EXPECT_FLOAT_EQ(self->i_hspeed, c.expectedH);
    EXPECT_FLOAT_EQ(self->i_vspeed, c.expectedV);
  }
}

TEST_F(MotionCommands, BounceAlongAWallReversesOnlyTheBlockedAxis) {
  for (float x = -40; x <= 40; x += 10) Add(kWall, x, 11);  // floor only
  CInstance* self = Add(kParent, 0, 0);
  self->SetHspeed(3);
  self->SetVspeed(3);
  Command_Bounce(self, false, false);
  // With no wall to the right the horizontal speed of 3 survives, and only the vertical one flips.
  EXPECT_FLOAT_EQ(self->i_hspeed, 3);
  EXPECT_FLOAT_EQ(self->i_vspeed, -3);
  // Nothing in the way: no change, precise or not.
  self->SetPosition(0, -100);
  Command_Bounce(self, false, false);
  EXPECT_FLOAT_EQ(self->i_vspeed, -3);
  const float direction = self->i_direction;
  Command_Bounce(self, true, false);
  EXPECT_FLOAT_EQ(self->i_direction, direction);
}

TEST_F(MotionCommands, WrapEntersOnTheOtherSide) {
  m_room->m_width = 100;
  m_room->m_height = 50;
  Sprite_Data(kBoxSprite)->i_width = 10;
  Sprite_Data(kBoxSprite)->i_height = 8;
  CInstance* self = Add(kParent, -1, 60);
  self->SetHspeed(-2);
  self->SetVspeed(2);
  Command_Wrap(self, true, true);
  // The jump is the room size plus the sprite size: x goes from -1 to 109 and y from 60 to 2.
  EXPECT_FLOAT_EQ(self->i_x, -1 + 100 + 10);
  EXPECT_FLOAT_EQ(self->i_y, 60 - 50 - 8);
  self->SetPosition(150, 20);
  Command_Wrap(self, false, true);
  EXPECT_FLOAT_EQ(self->i_x, 150);  // horizontal not asked
}

TEST_F(MotionCommands, AStructCannotMoveAndThePlannersSeeTheRoom) {
  // A struct can be a script's self too, so each command has to raise the error instead of
  // treating it as an instance.
  QJObjectBase* shape = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  for (auto command : std::initializer_list<std::function<void()>>{
           [&] { Command_Snap(shape, 16, 16); }, [&] { Command_MoveTowards(shape, 1, 1, 1); },
           [&] { Command_MoveContact(shape, 0, 0, true); }, [&] { Command_MoveOutside(shape, 0, 0, true); },
           [&] { Command_Bounce(shape, true, false); }, [&] { Command_Wrap(shape, true, true); }}) {
    EXPECT_EQ(ErrorOf(command), "current self is not an instance");
  }
  CInstance* self = Add(kParent, 0, 0);
  Add(kWall, 50, 0);
  // The wall at x = 50 blocks x = 45 but not x = 30. The third call names the wall's object
  // instead of all obstacles and gets the same answer as the first.
  EXPECT_FALSE(Motion_PlaceFree(self, 45, 0, kMotionObstacleAll, false));
  EXPECT_TRUE(Motion_PlaceFree(self, 30, 0, kMotionObstacleAll, false));
  EXPECT_FALSE(Motion_PlaceFree(self, 45, 0, kWall, false));
}

}  // namespace
}  // namespace commands_test
