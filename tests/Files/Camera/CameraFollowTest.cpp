// The per-step camera update: following a target with borders, the room's
// edges and speed limits, finding the target, and the update script taking
// over.
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

using CameraFollow = CameraWorld;

// A new camera's speeds are 0, which freezes it.
CCamera* Unlimited(CCamera* camera) {
  // A negative speed lifts the limit on that axis.
  camera->SetViewSpeedX(-1);
  camera->SetViewSpeedY(-1);
  return camera;
}

// One row is a single update: the view and target before it, and the view's corner expected after
// it. Pairs hold x first, then y.
struct FollowCase {
  const char* what;
  float viewX, viewY;  // the view before the step (200 x 100)
  // The distance the target should keep from the view's edges.
  float border[2];
  // The longest move in one step: -1 for no limit, 0 for no move at all.
  float speed[2];
  float instanceX, instanceY;
  int roomWidth, roomHeight;
  float expectedX, expectedY;
};

// The view moves just far enough to bring the floored target back inside its borders. A target at
// x 250.7 with no border gives 250 - 200 = 50, and one at 190 with border 32 gives 190 + 32 - 200
// = 22. The room then clamps it: at 990 with border 100 the wanted 890 becomes 1000 - 200 = 800. A
// room 100 wide gives 100 - 200 = -100.
TEST_F(CameraFollow, TheViewFollowsItsTargetInstance) {
  const FollowCase cases[] = {
      {"inside the view: stays", 0, 0, {0, 0}, {-1, -1}, 120.5f, 60.5f, 1000, 1000, 0, 0},
      {"crossing the right edge: floored x on the edge",
       0,
       0,
       {0, 0},
       {-1, -1},
       250.7f,
       50,
       1000,
       1000,
       50,
       0},
      {"crossing the left edge", 300, 0, {0, 0}, {-1, -1}, 299.5f, 50, 1000, 1000, 299, 0},
      {"crossing the bottom edge", 0, 0, {0, 0}, {-1, -1}, 10, 130.2f, 1000, 1000, 0, 30},
      {"borders keep a distance", 0, 0, {32, 20}, {-1, -1}, 190, 90, 1000, 1000, 22, 10},
      {"borders of half the view centre", 0, 0, {100, 50}, {-1, -1}, 500.9f, 400.2f, 1000, 1000, 400, 350},
      {"never past the room's start", 300, 300, {100, 50}, {-1, -1}, 20, 10, 1000, 1000, 0, 0},
      {"never past the room's end", 0, 0, {100, 50}, {-1, -1}, 990, 990, 1000, 1000, 800, 900},
      {"a view larger than the room goes negative", 0, 0, {0, 0}, {-1, -1}, 50, 40, 100, 80, -100, -20},
      {"speed 0 freezes", 0, 0, {0, 0}, {0, 0}, 500, 500, 1000, 1000, 0, 0},
      {"a speed limits the move", 0, 0, {0, 0}, {10, 3}, 500, 500, 1000, 1000, 10, 3},
      {"a move within the speed is whole", 0, 0, {0, 0}, {100, 100}, 250, 110, 1000, 1000, 50, 10},
  };
  // One instance serves all rows; each row overwrites its position and the room's size.
  CInstance* target = Place(0, 0, 100001);
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_room->m_width = c.roomWidth;
    m_room->m_height = c.roomHeight;
    target->i_x = c.instanceX;
    target->i_y = c.instanceY;
    // A new camera for each row keeps one row's view, borders and speeds out of the next. It is
    // destroyed at the end of the row.
    CCamera* camera = Camera(c.viewX, c.viewY, 200, 100);
    camera->SetViewBorderX(c.border[0]);
    camera->SetViewBorderY(c.border[1]);
    camera->SetViewSpeedX(c.speed[0]);
    camera->SetViewSpeedY(c.speed[1]);
    camera->SetTargetInstance(100001);
    camera->CameraUpdate();
    EXPECT_EQ(camera->GetViewX(), c.expectedX);
    EXPECT_EQ(camera->GetViewY(), c.expectedY);
    // Rebuilt around the new centre.
    EXPECT_NEAR(camera->GetCamPos().x, c.expectedX + 100, 1e-2);
    // 100 and 50 are half the view's width and height, which lead from its corner to its centre.
    EXPECT_NEAR(camera->GetCamPos().y, c.expectedY + 50, 1e-2);
    g_CM.DestroyCamera(camera->GetID());
  }
}

TEST_F(CameraFollow, AnObjectTargetFollowsItsFirstLiveInstance) {
  // Placed before the live instance, so the test depends on the flag being checked and not just on
  // the order of creation.
  CInstance* deactivated = Place(600, 600, 100001);
  deactivated->i_flags |= INSTANCE_DEACTIVATED;
  Place(500, 300, 100002);
  CCamera* camera = Unlimited(Camera(0, 0, 200, 100));
  camera->SetViewBorderX(100);
  camera->SetViewBorderY(50);
  // The target may be an object index instead of an instance id. With borders of half the view the
  // found instance ends up centred: 500 - 100 = 400 and 300 - 50 = 250.
  camera->SetTargetInstance(m_object);
  camera->CameraUpdate();
  EXPECT_EQ(camera->GetViewX(), 400);
  EXPECT_EQ(camera->GetViewY(), 250);
}

TEST_F(CameraFollow, ATargetThatCannotBeFollowedLeavesTheViewButRebuildsADirtyOne) {
  struct Case {
    const char* what;
    int target;
    uint32_t flags;
  };
  const Case cases[] = {
      {"no target", -1, 0},
      {"an unknown instance", 100009, 0},
      {"a marked instance", 100001, INSTANCE_MARKED},
      {"a deactivated instance", 100001, INSTANCE_DEACTIVATED},
      {"a destroyed instance", 100001, INSTANCE_DESTROYED},
      {"an object without instances", m_object + 1, 0},
  };
  CInstance* instance = Place(700, 700, 100001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigned, not or-ed in, so the flag of the row before does not linger.
    instance->i_flags = INSTANCE_VISIBLE | c.flags;
    CCamera* camera = Camera(0, 0, 200, 100);
    camera->SetTargetInstance(c.target);
    camera->SetViewX(5);
    // Marks the camera for a rebuild, which the update must carry out even though it has nothing
    // to follow.
    camera->SetViewDirty();
    camera->CameraUpdate();
    EXPECT_EQ(camera->GetViewX(), 5);
    EXPECT_FALSE(camera->IsViewDirty());
    // 5 + 100: the camera's position was rebuilt from the x set by hand.
    EXPECT_NEAR(camera->GetCamPos().x, 105, 1e-2);
    g_CM.DestroyCamera(camera->GetID());
  }
}

TEST_F(CameraFollow, AnUpdateScriptReplacesFollowingButMinusOneDoesNot) {
  Place(500, 500, 100001);
  g_CM.StartRoom();
  CCamera* camera = Unlimited(Camera(0, 0, 200, 100));
  camera->SetTargetInstance(100001);
  const RValue script = Real(m_script);
  camera->SetUpdateScript(&script);
  camera->CameraUpdate();
  EXPECT_EQ(ScriptCalls().size(), 1u);
  // The target at 500 lies outside the view, so a view still at 0 shows that following was skipped
  // while the script ran.
  EXPECT_EQ(camera->GetViewX(), 0);

  // Setting -1 removes the script. The next update leaves the call count at 1 and follows again,
  // moving the view to 500 - 200 = 300.
  const RValue none = Real(-1);
  camera->SetUpdateScript(&none);
  camera->CameraUpdate();
  EXPECT_EQ(ScriptCalls().size(), 1u);
  EXPECT_EQ(camera->GetViewX(), 300);
}

}  // namespace
}  // namespace camera_test
