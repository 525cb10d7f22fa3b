/*
 * Tests the movement, placement and distance built-ins by name through GameBuiltins, plus a few
 * direct QJKZL entries at the end. A typical test puts a moving instance and solid walls at chosen
 * places, calls a built-in with that instance as self and reads its position or speed back. Some
 * tests set the room's size or a sprite first, because the results depend on the room's edges and
 * on the instance's bounding box.
 */
#include <set>

#include "Files/Base/QJRandom.h"
#include "Files/Function/Game/MotionBuiltins.h"
#include "Files/Instance/Room.h"
#include "tests/Files/Function/Game/GameBuiltinTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace commands_test {
namespace {

class MotionBuiltins : public GameBuiltins {};

TEST_F(MotionBuiltins, MoveRandomSnapsInsideTheRoomAndGivesUpAfterAHundredTries) {
  sprite_test::SpriteShape wide;
  // The sprite's box limits are inclusive, so 0 to 31 is 32 units wide, as asserted below.
  wide.bbox = {0, 0, 31, 9};
  sprite_test::PutSprite(1, wide);
  m_room->m_width = 640;
  CInstance* self = Add(kPlain, 100, 100);
  self->SetSpriteIndex(1);
  // The stored box is read directly by the assertion, so it is recomputed after the sprite change.
  self->Compute_BoundingBox(true);
  ASSERT_EQ(self->i_bbox.right - self->i_bbox.left, 32.0f) << "the box is 32 wide";
  // A fixed seed makes the 300 picks the same on each run.
  InitRandom(7);
  std::set<int> xs;
  for (int i = 0; i < 300; ++i) {
    Call("move_random", self, {Real(32), Real(0)});
    xs.insert(int(self->i_x));
  }
  for (int x : xs) {
    SCOPED_TRACE(x);
    EXPECT_EQ(x % 32, 0);
    EXPECT_GE(x, 0);
    // 576 is 640 - 2 * 32. The multiples of 32 from 0 to 576 give 19 possible places, of which
    // more than 10 must turn up.
    EXPECT_LE(x, 576);
  }
  EXPECT_GT(xs.size(), 10u) << "the picks spread over the room";
  EXPECT_TRUE(xs.count(576) == 1 || xs.count(0) == 1);

  // A room covered by a solid wall: nowhere is free, self stays.
  Add(kWall, -10000, -10000)->SetImageScaleX(3000);
  // The wall just added is last in the active list; its box must be recomputed after scaling for
  // it to cover the room.
  CInstance* wall = m_room->m_Active.last();
  wall->SetImageScaleY(3000);
  wall->Compute_BoundingBox(true);
  self->SetPosition(50, 60);
  Call("move_random", self, {Real(0), Real(0)});
  EXPECT_EQ(self->i_x, 50);
  EXPECT_EQ(self->i_y, 60);
}

TEST_F(MotionBuiltins, MoveRandomWithABoxAsWideAsTheRoomKeepsTheLowestX) {
  sprite_test::SpriteShape full;
  // 0 to 639 inclusive is 640 wide, the room's own width, which leaves 640 - 640 = 0 units to pick
  // from.
  full.bbox = {0, 0, 639, 9};
  sprite_test::PutSprite(1, full);
  m_room->m_width = 640;
  CInstance* self = Add(kPlain, 5, 100);
  self->SetSpriteIndex(1);
  self->Compute_BoundingBox(true);
  for (int i = 0; i < 20; ++i) {
    Call("move_random", self, {Real(0), Real(0)});
    EXPECT_EQ(self->i_x, 0.0f);  // the range is empty: the lowest x
  }
}

TEST_F(MotionBuiltins, ContactOutsideAndPlacementTests) {
  CInstance* self = Add(kPlain, 0, 0);
  Add(kWall, 50, 0);
  // A maximum distance of 0 does not hold self in place: it travels 40 units until the wall stops
  // it.
  Call("move_contact_solid", self, {Real(0), Real(0)});
  EXPECT_FLOAT_EQ(self->i_x, 40.0f) << "one unit short of the wall's box at 50";
  // 41 is blocked and 40 is free, which confirms that the contact move ended at the last free
  // whole position.
  EXPECT_EQ(Number("place_free", self, {Real(41), Real(0)}), 0);
  EXPECT_EQ(Number("place_free", self, {Real(40), Real(0)}), 1);
  EXPECT_EQ(Number("place_meeting", self, {Real(45), Real(0), Real(kWall)}), 1);
  EXPECT_EQ(Number("place_meeting", self, {Real(self->i_x), Real(self->i_y), Real(-1)}), 0)
      << "self never meets itself";
  EXPECT_EQ(Number("place_empty", self, {Real(45), Real(0)}), 0);
  EXPECT_EQ(Number("place_empty", self, {Real(45), Real(0), Real(kParent)}), 1) << "empty of the target";

  // Inside the wall, moving up at most 5.
  self->SetPosition(55, 0);
  Call("move_outside_solid", self, {Real(90), Real(5)});
  // Direction 90 is up, where y shrinks. After 5 units self still overlaps the wall, so the limit
  // stopped it, not free space.
  EXPECT_FLOAT_EQ(self->i_y, -5.0f);
  EXPECT_FLOAT_EQ(self->i_x, 55.0f);
}

TEST_F(MotionBuiltins, BounceNegatesTheBlockedComponents) {
  struct Setup {
    const char* what;
    bool wallRight, wallBelow;
    bool advanced;
    float hspeed, vspeed;
  };
  const Setup cases[] = {
      {"wall to the right", true, false, false, -4, 3},
      {"corner", true, true, false, -4, -3},
      {"advanced, nothing in the way", false, false, true, 4, 3},
  };
  for (const Setup& c : cases) {
    SCOPED_TRACE(c.what);
    // Walls from the previous case would block this one too.
    m_room->ClearInstances();
    CInstance* self = Add(kPlain, 100, 100);
    // Self's box reaches to about 110, so one step of hspeed 4 runs into a wall at 112, as vspeed
    // 3 does downwards.
    if (c.wallRight) Add(kWall, 112, 100);
    if (c.wallBelow) Add(kWall, 100, 112);
    // Fills the diagonal as well, so that the corner is closed and both components turn round.
    if (c.wallRight && c.wallBelow) Add(kWall, 112, 112);
    self->SetHspeed(4);
    self->SetVspeed(3);
    Call("move_bounce_solid", self, {Real(c.advanced ? 1 : 0)});
    EXPECT_FLOAT_EQ(self->i_hspeed, c.hspeed);
    EXPECT_FLOAT_EQ(self->i_vspeed, c.vspeed);
  }
}

TEST_F(MotionBuiltins, WrapSnapAndDistances) {
  m_room->m_width = 640;
  m_room->m_height = 480;
  CInstance* self = Add(kPlain, -1, 10);
  // With a margin of 0, leaving on the left adds the room's width: -1 + 640 = 639.
  Call("move_wrap", self, {Real(1), Real(0), Real(0)});
  EXPECT_FLOAT_EQ(self->i_x, 639.0f);
  Call("move_wrap", self, {Real(1), Real(1), Real(0)});
  EXPECT_FLOAT_EQ(self->i_x, 639.0f) << "inside the room nothing changes";

  struct Snapped {
    float x;
    double expected;
  };
  // Small deviations are forgiven: 0.0005 off a multiple of 16 counts as snapped, 0.01 does not.
  // Negative multiples count too, as -48 = -3 * 16. The vertical step of 0 leaves y = 10 out of
  // the test.
  for (const Snapped& s : {Snapped{32.0005f, 1}, Snapped{32.01f, 0}, Snapped{-48, 1}}) {
    SCOPED_TRACE(s.x);
    self->SetPosition(s.x, 10);
    EXPECT_EQ(Number("place_snapped", self, {Real(16), Real(0)}), s.expected);
  }
  self->SetPosition(1e30f, 10);
  EXPECT_EQ(Number("place_snapped", self, {Real(16), Real(0)}), 0) << "a quotient past int saturates";

  self->SetPosition(0, 0);
  // With no wall in the room yet, 1000000 is the answer for "nothing to measure to".
  EXPECT_EQ(Number("distance_to_object", self, {Real(kWall)}), 1000000);
  EXPECT_EQ(Number("distance_to_object", self, {Real(-3)}), 1000000) << "self is no other instance";
  // The point lies inside self's box, so the distance is 0. From the box's corner at (10, 10), the
  // point (13, 14) is 3 and 4 away, which gives 5.
  EXPECT_EQ(Number("distance_to_point", self, {Real(5), Real(5)}), 0);
  EXPECT_DOUBLE_EQ(Number("distance_to_point", self, {Real(13), Real(14)}), 5.0);
  Add(kWall, 13, 14);
  EXPECT_FLOAT_EQ(Number("distance_to_object", self, {Real(kWall)}), 5.0f);
}

TEST_F(MotionBuiltins, MotionSettersAndSnap) {
  CInstance* self = Add(kPlain, 17, 31);
  Call("motion_set", self, {Real(90), Real(4)});
  // Directions turn counter-clockwise while y grows downwards, so 90 degrees gives a negative
  // vspeed.
  EXPECT_FLOAT_EQ(self->i_vspeed, -4.0f);
  Call("motion_add", self, {Real(0), Real(3)});
  EXPECT_FLOAT_EQ(self->i_hspeed, 3.0f);
  // The two motions add as vectors: 3 across and 4 up give the square root of 9 + 16.
  EXPECT_FLOAT_EQ(self->i_speed, 5.0f);
  // Rounds to the nearest multiple, not downwards: 17 becomes 16 but 31 becomes 32.
  Call("move_snap", self, {Real(16), Real(16)});
  EXPECT_EQ(self->i_x, 16.0f);
  EXPECT_EQ(self->i_y, 32.0f);
  // Self now stands at (16, 32), so the target lies straight above and the whole speed goes into
  // vspeed.
  Call("move_towards_point", self, {Real(16), Real(0), Real(2)});
  EXPECT_FLOAT_EQ(self->i_vspeed, -2.0f);
}

TEST_F(MotionBuiltins, ErrorsNameTheCallAndHugeDistancesSaturate) {
  EXPECT_EQ(ErrorOf([&] {
              Call("path_start", nullptr, {Real(0), Real(1), Real(0), Real(0)});
            }),
            "path_start :: function cannot be called from outside the scope of an instance");
  EXPECT_EQ(ErrorOf([&] { Call("path_end", nullptr, {}); }),
            "path_end :: function cannot be called from outside the scope of an instance");
  EXPECT_EQ(ErrorOf([&] {
              Call("move_contact_solid", nullptr, {Real(0), Real(5)});
            }),
            "current self is not an instance");
  // A wall right beside self: a distance past the int range stops at the wall.
  CInstance* self = Add(kPlain, 0, 0);
  Add(kWall, 20, 0);
  // 1e30 does not fit an int; the move must still run forward and stop at the wall.
  Call("move_contact_solid", self, {Real(0), Real(1e30)});
  EXPECT_FLOAT_EQ(self->i_x, 10.0f);
}

TEST_F(MotionBuiltins, DirectEntriesDoWhatTheBuiltInsDo) {
  CInstance* self = Add(kPlain, 17, 31);
  Add(kWall, 40, 0);
  // At x = 35 self's box would reach past the wall's left side at 40 in the same row; its present
  // place at (17, 31) is clear.
  EXPECT_FALSE(QJKZL_place_free(self, 35, 0));
  EXPECT_TRUE(QJKZL_place_free(self, 17, 31));
  QJKZL_move_snap(self, 16, 16);
  EXPECT_EQ(self->i_x, 16.0f);
  EXPECT_EQ(self->i_y, 32.0f);
  QJKZL_motion_set(self, 180, 2);
  EXPECT_FLOAT_EQ(self->i_hspeed, -2.0f);
  QJKZL_motion_set(nullptr, 180, 2);  // no instance: nothing to set
}

}  // namespace
}  // namespace commands_test
