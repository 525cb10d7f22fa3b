// A physics room end to end: the world made by the room seam from the
// room's settings, bodies the runner makes for the objects' physics shapes,
// the step's motion phase updating the world, and the phy_* variables read
// in the collision event.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/GameReader/HeaderFields.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsDebugRender.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsVariables.h"
#include "Files/Room/RoomSeams.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

class PhysicsRoomTest : public PhysicsGame {
 protected:
  void SetUp() override {
    PhysicsGame::SetUp();
    INITIALIZE_Variable_BuiltIn();
    ASSERT_TRUE(PhysicsVariables_Install());
    m_speed = g_WadGameSpeed;
  }
  void TearDown() override {
    g_WadGameSpeed = m_speed;
    FINALIZE_Variable_Main();
    PhysicsGame::TearDown();
  }
  double Read(const char* name, CInstance* self, int index = ARRAY_INDEX_NO_INDEX) {
    RValue value;
    RValue_SetUndefined(&value);
    Variable_GetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), index, &value);
    return value.Kind() == VALUE_REAL ? value.val : -999;
  }
  double m_speed = 0;
};

TEST_F(PhysicsRoomTest, ABoxFallsOntoTheGroundAndRestsThere) {
  // The room's own world: 0.1 m/px, gravity (0, 10), the game's speed.
  delete m_room->m_pPhysicsWorld;
  m_room->m_physicsWorld = true;
  m_room->m_physicsGravityX = 0;
  m_room->m_physicsGravityY = 10;
  m_room->m_physicsPixToMeters = 0.1f;
  g_WadGameSpeed = 60;
  m_room->m_pPhysicsWorld = Room_Seams().createPhysicsWorld(m_room.get());
  ASSERT_NE(World(), nullptr);
  EXPECT_EQ(World()->m_updateSpeed, 60);

  CInstance* ground = Add(kGround, 320, 410);  // its top at y 400
  CInstance* box = Add(kBox, 320, 100);        // 20 × 20 px, density 1
  ASSERT_NE(box->PhysicsObject(), nullptr);
  ASSERT_NE(ground->PhysicsObject(), nullptr);
  double boxPoints = -1, boxNormalY = 0, groundNormalY = 0;
  int boxEvents = 0;
  OnCollision() = [&](CInstance* self, CInstance*) {
    if (self == box) {
      ++boxEvents;
      boxPoints = Read("phy_collision_points", box);
      boxNormalY = Read("phy_col_normal_y", box, 0);
    } else {
      groundNormalY = Read("phy_col_normal_y", ground, 0);
    }
  };
  for (int step = 1; step <= 300; ++step) {
    EXPECT_TRUE(HandleInstanceMovement(false));
    if (step == 60) {
      // Each step adds g·dt² to the fall: 1 + 2 + ... + 60 = 1830 of them.
      EXPECT_NEAR(box->i_y, 100 + 10 * (1.0 / 60) * (1.0 / 60) * 1830 / 0.1, 0.01);
      EXPECT_EQ(boxEvents, 0);
    }
  }
  const double gap = 400 - (box->i_y + 10);
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, 0.5);
  EXPECT_NEAR(box->i_x, 320, 0.01);
  EXPECT_GT(boxEvents, 0);
  EXPECT_EQ(boxPoints, 2);
  EXPECT_NEAR(boxNormalY, 1, 1e-4);
  EXPECT_NEAR(groundNormalY, -1, 1e-4);
  EXPECT_EQ(ground->i_y, 410);
}

std::vector<uint32_t> g_triangleColours;
uint32_t g_drawColour = 0;

TEST_F(PhysicsRoomTest, ABoxSwingsFromAPivotOnARevoluteJoint) {
  delete m_room->m_pPhysicsWorld;
  m_room->m_physicsWorld = true;
  m_room->m_physicsGravityX = 0;
  m_room->m_physicsGravityY = 10;
  m_room->m_physicsPixToMeters = 0.1f;
  g_WadGameSpeed = 60;
  m_room->m_pPhysicsWorld = Room_Seams().createPhysicsWorld(m_room.get());
  ASSERT_NE(World(), nullptr);
  Add(kGround, 320, 410);
  // The pivot, instance 1 of the joint: a small static box.
  CInstance* pivot = Add(kA, 200, 100);
  Bind(BoxDefinition(4, 4, 0), pivot);
  CInstance* box = Add(kBox, 280, 100);  // swings down from the pivot's right
  RValue out;
  ASSERT_EQ(Call(F_PhysicsJointRevoluteCreate,
                 {double(pivot->i_id), double(box->i_id), 200, 100, 0, 0, 0, 0, 0, 0, 0}, &out),
            "");
  const int joint = int(out.val);
  double lowest = 0;
  for (int step = 1; step <= 120; ++step) {
    ASSERT_TRUE(HandleInstanceMovement(false));
    lowest = std::max(lowest, double(box->i_y));
    // The box stays 80 px from the pivot.
    ASSERT_NEAR(std::hypot(box->i_x - 200, box->i_y - 100), 80, 0.5) << "step " << step;
  }
  EXPECT_GT(lowest, 170);  // it swung down
  RValue angle;
  ASSERT_EQ(Call(F_PhysicsJointGetValue, {double(joint), 8}, &angle), "");
  EXPECT_NEAR(angle.val, -box->i_imageangle * M_PI / 180, 1e-5);
  EXPECT_GT(std::fabs(angle.val), 0.1);

  // Debug drawing: the ground in the library's static colour, the swinging
  // box in its awake dynamic colour, both through the ×256 rule.
  PhysicsDrawPrimitives recorder;
  recorder.line = [](float, float, float, float) {};
  recorder.triangle = [](float, float, float, float, float, float) {
    g_triangleColours.push_back(g_drawColour);
  };
  recorder.ellipse = [](float, float, float, float, bool) {};
  recorder.rectangle = [](float, float, float, float) {};
  recorder.getColour = []() { return g_drawColour; };
  recorder.setColour = [](uint32_t colour) { g_drawColour = colour; };
  Physics_SetDrawPrimitives(&recorder);
  g_triangleColours.clear();
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {1}), "");
  Physics_SetDrawPrimitives(nullptr);
  const uint32_t ground = 128 | 230 << 8 | 128 << 16, swinging = 230 | 179 << 8 | 179 << 16;
  EXPECT_EQ(std::count(g_triangleColours.begin(), g_triangleColours.end(), ground), 4);  // ground, pivot
  EXPECT_EQ(std::count(g_triangleColours.begin(), g_triangleColours.end(), swinging), 2);
  // Rebuilding the box's body takes the joint.
  box->RebuildPhysicsBody(m_room.get());
  EXPECT_EQ(Call(F_PhysicsJointGetValue, {double(joint), 8}), "A joint does not exist");
}

TEST_F(PhysicsRoomTest, ARoomCopyGetsAnEmptyWorldOfTheSameSettings) {
  World()->SetGravity(1, 2);
  World()->m_iterations = 6;
  Add(kBox, 100, 100);
  CPhysicsWorld* copy = Room_Seams().copyPhysicsWorld(World());
  EXPECT_EQ(copy->Scale(), World()->Scale());
  EXPECT_EQ(copy->m_updateSpeed, World()->m_updateSpeed);
  EXPECT_EQ(copy->m_iterations, 6);
  EXPECT_EQ(copy->World()->GetGravity(), b2Vec2(1, 2));
  EXPECT_EQ(copy->World()->GetBodyCount(), 0);
  delete copy;
}

TEST_F(PhysicsRoomTest, ARoomScaleOfZeroMakesNoWorld) {
  m_room->m_physicsPixToMeters = 0;
  ConsoleCapture console;
  EXPECT_EQ(Room_Seams().createPhysicsWorld(m_room.get()), nullptr);
  EXPECT_EQ(console.Count("Physics: a physics world with a scale of 0 metres per pixel"), 1);
}

}  // namespace
}  // namespace physics_test
