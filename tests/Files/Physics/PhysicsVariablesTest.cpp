// The phy_* variables: body values in pixels, degrees and per-step speeds,
// the setters' checks and the collision arrays.
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Physics/PhysicsVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// The helpers look a variable up by name and go through the general built-in access, so a test
// covers the registration by PhysicsVariables_Install as well as the getter or setter behind it.
class PhysicsVariablesTest : public PhysicsGame {
 protected:
  void SetUp() override {
    PhysicsGame::SetUp();
    INITIALIZE_Variable_BuiltIn();
    ASSERT_TRUE(PhysicsVariables_Install());
  }
  void TearDown() override {
    FINALIZE_Variable_Main();
    PhysicsGame::TearDown();
  }
  // The value read, or its kind when not a number (kind 5: undefined).
  RValue Get(const char* name, CInstance* self, int index = ARRAY_INDEX_NO_INDEX) {
    RValue value;
    RValue_SetUndefined(&value);
    Variable_GetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), index, &value);
    return value;
  }
  // A value of another kind fails the test but doesn't stop it, so the number returned then means
  // nothing. Inside the class this name hides the free Real(), which is why Set() spells out the
  // namespace.
  double Real(const char* name, CInstance* self, int index = ARRAY_INDEX_NO_INDEX) {
    const RValue value = Get(name, self, index);
    EXPECT_EQ(value.Kind(), VALUE_REAL) << name;
    return value.val;
  }
  // The script error of the assignment, or "".
  std::string Set(const char* name, CInstance* self, double number) {
    RValue value = physics_test::Real(number);
    try {
      Variable_SetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NO_INDEX, &value);
    } catch (const QJKZLException& e) {
      return e.message();
    }
    return "";
  }
  std::string GetError(const char* name, CInstance* self, int index) {
    try {
      Get(name, self, index);
    } catch (const QJKZLException& e) {
      return e.message();
    }
    return "";
  }
};

// The number is a switch with its threshold at 0.5, which itself still counts as off.
TEST_F(PhysicsVariablesTest, BulletIsSetAboveOneHalf) {
  CInstance* box = Add(kBox, 100, 100);
  EXPECT_EQ(Set("phy_bullet", box, 0.51), "");
  EXPECT_TRUE(Body(box)->IsBullet());
  EXPECT_EQ(Real("phy_bullet", box), 1);
  EXPECT_EQ(Set("phy_bullet", box, 0.5), "");
  EXPECT_FALSE(Body(box)->IsBullet());
  EXPECT_EQ(Real("phy_bullet", box), 0);
}

TEST_F(PhysicsVariablesTest, SpeedsArePixelsPerStep) {
  CInstance* box = Add(kBox, 100, 100);
  // The body holds metres per second: 3 m/s is 30 px/s at 0.1 m/px, and 0.5 px a step at 60 steps
  // a second.
  Body(box)->SetLinearVelocity(b2Vec2(3, -1.5f));
  EXPECT_FLOAT_EQ(Real("phy_speed_x", box), 0.5f);  // 3 m/s at 0.1 m/px and 60 fps
  EXPECT_FLOAT_EQ(Real("phy_speed_y", box), -0.25f);
  EXPECT_FLOAT_EQ(Real("phy_linear_velocity_x", box), 30);
  EXPECT_FLOAT_EQ(Real("phy_speed", box), std::sqrt(0.25f + 0.0625f));
  // The way back: 2 px a step is 120 px/s, or 12 m/s. Setting one axis must leave the other's 3
  // m/s alone.
  EXPECT_EQ(Set("phy_speed_y", box, 2), "");
  EXPECT_FLOAT_EQ(Body(box)->GetLinearVelocity().y, 12);
  EXPECT_FLOAT_EQ(Body(box)->GetLinearVelocity().x, 3);
  EXPECT_EQ(Set("phy_linear_velocity_x", box, -10), "");
  EXPECT_FLOAT_EQ(Body(box)->GetLinearVelocity().x, -1);
}

TEST_F(PhysicsVariablesTest, PositionRotationAndTypeReadTheBody) {
  CInstance* box = Add(kBox, 100, 50);
  CInstance* ground = Add(kGround, 320, 410);
  EXPECT_FLOAT_EQ(Real("phy_position_x", box), 100);
  EXPECT_FLOAT_EQ(Real("phy_position_y", box), 50);
  // 250 px is 25 m; y has to stay at 5 m, so the setter must keep the body's current y beside the
  // new x.
  EXPECT_EQ(Set("phy_position_x", box, 250), "");
  EXPECT_FLOAT_EQ(Body(box)->GetPosition().x, 25);
  EXPECT_FLOAT_EQ(Body(box)->GetPosition().y, 5);
  EXPECT_EQ(Set("phy_rotation", box, 90), "");
  EXPECT_NEAR(Body(box)->GetAngle(), 3.1415927f / 2, 1e-6f);
  EXPECT_NEAR(Real("phy_rotation", box), 90, 1e-4);
  EXPECT_EQ(Real("phy_dynamic", box), 1);
  EXPECT_EQ(Real("phy_kinematic", box), 0);
  EXPECT_EQ(Real("phy_dynamic", ground), 0);
  // A speed given to a static body makes it kinematic.
  EXPECT_EQ(Set("phy_linear_velocity_x", ground, 5), "");
  EXPECT_EQ(Real("phy_kinematic", ground), 1);
  // The previous position is taken at the start of an update, so the 250 set above shows there
  // after this call.
  Update();
  EXPECT_FLOAT_EQ(Real("phy_position_xprevious", box), 250);
  EXPECT_EQ(Set("phy_active", box, 0), "");
  EXPECT_EQ(Real("phy_active", box), 0);
  EXPECT_EQ(Set("phy_fixed_rotation", box, 1), "");
  EXPECT_EQ(Real("phy_fixed_rotation", box), 1);
  EXPECT_EQ(Set("phy_linear_damping", box, 0.25), "");
  EXPECT_FLOAT_EQ(Real("phy_linear_damping", box), 0.25f);
  EXPECT_EQ(Real("phy_sleeping", box), 0);
}

// The wheel is bound 10 and 20 px off the instance, so its centre of mass isn't the body's origin
// and the two possible inertias differ. With a mass of about 1.571, the parallel axis theorem
// gives 1.571 × 5 + 0.196, about 8.05; an inertia about the centre would read 0.196.
TEST_F(PhysicsVariablesTest, InertiaIsAboutTheBodyOrigin) {
  CInstance* wheel = Add(kA, 100, 100);
  CPhysicsFixture* circle = CPhysicsFixtureFactory::CreateFixture();
  circle->SetCircleShape(0.5f);
  circle->m_density = 2;
  // kA has no physics of its own, so this is the instance's first fixture and gets index 0.
  ASSERT_EQ(World()->CreateBody(circle, wheel, 10, 20, false), 0);  // centre 1 m right, 2 m down
  const float mass = 2 * 3.1415927f * 0.25f;
  EXPECT_NEAR(Real("phy_mass", wheel), mass, 1e-5);
  const float aboutCentre = 0.5f * mass * 0.25f;
  EXPECT_NEAR(Real("phy_inertia", wheel), mass * (1 + 4) + aboutCentre, 1e-4);
  EXPECT_NEAR(Real("phy_com_x", wheel), 110, 1e-4);
  EXPECT_NEAR(Real("phy_com_y", wheel), 120, 1e-4);
}

TEST_F(PhysicsVariablesTest, MissingBodiesReadUndefinedAndSettersRaise) {
  CInstance* plain = Add(kPlain, 10, 10);
  for (const char* name : {"phy_rotation", "phy_mass", "phy_speed_x", "phy_collision_points"})
    EXPECT_EQ(Get(name, plain).Kind(), VALUE_UNDEFINED) << name;
  EXPECT_EQ(Set("phy_rotation", plain, 1),
            "Can not set the physics property for object \"obj_plain\", as physics have not been enabled for "
            "this object.");
  EXPECT_EQ(Set("phy_position_x", plain, 1),
            "Can not set the physics property for object \"obj_plain\", as physics have not been enabled for "
            "this object.");
  CInstance* box = Add(kBox, 100, 100);
  // The world is taken out by hand and the pointer kept, because the box's body still lives in it
  // and the room must have it back before the test ends.
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  EXPECT_EQ(Set("phy_position_x", box, 1),
            "Can not set any physics properties as physics has not been in this room.");
  EXPECT_EQ(Set("phy_speed_y", box, 1),
            "Can not set any physics properties as physics has not been in this room.");
  EXPECT_EQ(Get("phy_position_x", box).Kind(), VALUE_UNDEFINED);
  // The box is 2 × 2 m at density 1, hence 4.
  EXPECT_EQ(Real("phy_mass", box), 4);  // needs no world
  Run_Room = nullptr;
  EXPECT_EQ(Set("phy_position_x", box, 1), "");  // no room: nothing happens
  Run_Room = m_room.get();
  m_room->m_pPhysicsWorld = world;
  // Had one of the setters above written, x would be 0.1 m instead of 10.
  EXPECT_FLOAT_EQ(Body(box)->GetPosition().x, 10);
}

TEST_F(PhysicsVariablesTest, SettersRefuseValuesTheLibraryCannotTake) {
  CInstance* box = Add(kBox, 100, 100);
  ConsoleCapture console;
  const char* names[] = {"phy_position_x",        "phy_rotation",       "phy_angular_velocity", "phy_speed_x",
                         "phy_linear_velocity_y", "phy_linear_damping", "phy_angular_damping"};
  for (const char* name : names) {
    for (double bad : {double(NAN), double(INFINITY), -1e30}) EXPECT_EQ(Set(name, box, bad), "") << name;
  }
  // A damping below zero is refused too, though it is finite and small.
  EXPECT_EQ(Set("phy_angular_damping", box, -1), "");
  // Seven names times three bad values make 21 lines, and the negative damping adds one.
  EXPECT_EQ(console.Count("Physics: "), 22);
  EXPECT_FLOAT_EQ(Body(box)->GetPosition().x, 10);
  EXPECT_EQ(Body(box)->GetAngularDamping(), 0);
  for (int i = 0; i < 3; ++i) Update();  // still steps
}

TEST_F(PhysicsVariablesTest, CollisionArraysReadTheRunningCollision) {
  // The box's lower edge is at 390 + 10 = 400, level with the ground's top at 410 - 10, so the two
  // touch from the start; the five updates let the contact settle before the hook listens.
  CInstance* box = Add(kBox, 100, 390);
  Add(kGround, 320, 410);
  for (int i = 0; i < 5; ++i) Update();
  std::vector<double> seen;
  OnCollision() = [&](CInstance* self, CInstance*) {
    // The ground has a collision event of its own for the same contact; without this check its run
    // would add five more values and break the count below.
    if (self != box) return;
    seen.push_back(Real("phy_collision_points", box));
    seen.push_back(Real("phy_col_normal_y", box, 0));
    seen.push_back(Real("phy_col_normal_x", box, 1));
    seen.push_back(Real("phy_collision_y", box, 1));
    seen.push_back(Get("phy_collision_x", box, 2).Kind());  // past the end: left unset
    // An index below zero raises, unlike one past the last point.
    for (const char* name : {"phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y"})
      EXPECT_EQ(GetError(name, box, -1), std::string("Invalid index passed to ") + name + " -1");
  };
  Update();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], 2);
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(seen[2], 0);
  EXPECT_NEAR(seen[3], 400, 0.5);
  EXPECT_EQ(seen[4], VALUE_UNSET);
  // Outside a collision there are no points.
  EXPECT_EQ(Real("phy_collision_points", box), 0);
}

}  // namespace
}  // namespace physics_test
