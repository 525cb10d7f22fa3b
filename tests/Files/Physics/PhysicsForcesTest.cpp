// Pushing bodies and changing them: forces, impulses and torques by body
// type, mass data, the material of single fixtures, removing fixtures and
// the overlap test.
#include <cmath>

#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsVariables.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Pushes and alters bodies through the script built-ins and the phy_ variables, then reads the
// effect from the Box2D body, from the variables or from the built-in's result. Scripts work in
// pixels and the library in metres, at 0.1 m per pixel, so the expected numbers convert between
// the two. The built-in variable table has to exist before the physics variables are installed
// into it, and it is released before the base fixture is torn down. One Update advances the world
// by a sixtieth of a second.
class PhysicsForcesTest : public PhysicsGame {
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
  double Variable(const char* name, CInstance* self) {
    RValue value;
    // Starts out undefined, so the check for a real number fails if the getter writes nothing.
    RValue_SetUndefined(&value);
    Variable_GetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NO_INDEX, &value);
    EXPECT_EQ(value.Kind(), VALUE_REAL) << name;
    return value.val;
  }
  // Turns a thrown script error into its text and success into an empty string, the same
  // convention as Call.
  std::string SetVariable(const char* name, CInstance* self, double number) {
    RValue value = Real(number);
    try {
      Variable_SetBuiltIn_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NO_INDEX, &value);
    } catch (const QJKZLException& e) {
      return e.message();
    }
    return "";
  }
};

TEST_F(PhysicsForcesTest, AnImpulseAtTheCentreOfABoxOfMassFour) {
  CInstance* box = Add(kBox, 100, 100);  // 20 × 20 px, density 1, 0.1 m/px
  // 20 by 20 px is 2 by 2 m, so density 1 gives a mass of 4.
  EXPECT_DOUBLE_EQ(Variable("phy_mass", box), 4);
  ASSERT_EQ(Call(F_PhysicsApplyImpulse, {100, 100, 8, 0}, nullptr, box), "");
  // An impulse of 8 on mass 4 is 2 m/s, or 20 px per second; phy_speed_x gives the same per step,
  // 20 / 60. No Update is needed, as an impulse changes the velocity at once.
  EXPECT_NEAR(Variable("phy_linear_velocity_x", box), 20, 1e-4);
  EXPECT_NEAR(Variable("phy_speed_x", box), 1.0 / 3.0, 1e-4);
  EXPECT_NEAR(Body(box)->GetAngularVelocity(), 0, 1e-6);
}

TEST_F(PhysicsForcesTest, OnlyDynamicBodiesArePushedAndWoken) {
  struct Push {
    const char* name;
    Builtin builtin;
    std::vector<double> args;
  };
  // The points lie 10 px above the centre, so the forces and impulses turn the body as well as
  // move it.
  const Push pushes[] = {
      {"force", F_PhysicsApplyForce, {100, 90, 50, 0}},
      {"impulse", F_PhysicsApplyImpulse, {100, 90, 5, 0}},
      {"local force", F_PhysicsApplyLocalForce, {0, -10, 50, 0}},
      {"local impulse", F_PhysicsApplyLocalImpulse, {0, -10, 5, 0}},
      {"torque", F_PhysicsApplyTorque, {50}},
      {"angular impulse", F_PhysicsApplyAngularImpulse, {5}},
  };
  const b2BodyType types[] = {b2_staticBody, b2_kinematicBody, b2_dynamicBody};
  for (const Push& push : pushes) {
    for (b2BodyType type : types) {
      CInstance* instance = Add(kA, 100, 100);
      Bind(BoxDefinition(10, 10, 1), instance);
      b2Body* body = Body(instance);
      body->SetType(type);
      // Has to follow SetType, which wakes the body in Box2D; the other way round, the check for
      // staying asleep would start from an awake body.
      body->SetAwake(false);
      std::vector<RValue> args;
      for (double a : push.args) args.push_back(Real(a));
      RValue result;
      RValue_SetUndefined(&result);  // the built-in releases what it held
      push.builtin(result, instance, instance, int(args.size()), args.data());
      // Forces and torques become velocity only during a step, unlike impulses.
      Update();
      // Either kind of motion counts, because a torque or an angular impulse at most spins the
      // body.
      const bool moved = body->GetLinearVelocity().LengthSquared() > 0 || body->GetAngularVelocity() != 0;
      const bool dynamic = type == b2_dynamicBody;
      EXPECT_EQ(moved, dynamic) << push.name << " type " << type;
      EXPECT_EQ(body->IsAwake(), dynamic) << push.name << " type " << type;
    }
  }
}

TEST_F(PhysicsForcesTest, ALocalImpulseTurnsWithTheBody) {
  CInstance* box = Add(kBox, 100, 100);
  // A quarter turn takes the body's x axis to (0, 1), so the impulse of 8 on mass 4 shows up as 2
  // m/s in y.
  Body(box)->SetTransform(Body(box)->GetPosition(), kPhysicsPi / 2);
  // Along the body's x axis, which now points down the room.
  ASSERT_EQ(Call(F_PhysicsApplyLocalImpulse, {0, 0, 8, 0}, nullptr, box), "");
  EXPECT_NEAR(Body(box)->GetLinearVelocity().x, 0, 1e-5);
  EXPECT_NEAR(Body(box)->GetLinearVelocity().y, 2, 1e-5);
}

TEST_F(PhysicsForcesTest, AVelocityMakesAStaticBodyKinematicAndMoving) {
  CInstance* ground = Add(kGround, 320, 400);
  ASSERT_EQ(Body(ground)->GetType(), b2_staticBody);
  EXPECT_EQ(SetVariable("phy_linear_velocity_x", ground, 60), "");
  // Box2D ignores a velocity set on a static body, so the type has to change for the ground to
  // move at all.
  EXPECT_EQ(Body(ground)->GetType(), b2_kinematicBody);
  Update();
  // 60 px per second over one step of 1/60 s is 1 px.
  EXPECT_NEAR(ground->i_x, 321, 1e-3);
}

TEST_F(PhysicsForcesTest, ErrorsName) {
  CInstance* plain = Add(kPlain, 10, 10);
  const std::string noBody = "The instance does not have an associated physics representation";
  struct Case {
    Builtin builtin;
    std::string want;
  } cases[] = {
      {F_PhysicsApplyForce, noBody},     {F_PhysicsApplyImpulse, noBody}, {F_PhysicsApplyTorque, noBody},
      {F_PhysicsMassProperties, noBody}, {F_PhysicsGetFriction, noBody},  {F_PhysicsSetDensity, noBody},
      {F_PhysicsTestOverlap, noBody},
  };
  // The same four zeros serve every built-in, whatever it takes, as the missing body is reported
  // in each case.
  for (const Case& c : cases) EXPECT_EQ(Call(c.builtin, {0, 0, 0, 0}, nullptr, plain), c.want);
  // A body but no world.
  CInstance* box = Add(kBox, 100, 100);
  // The box keeps its body, so what is reported from here on concerns the room's world alone. The
  // pointer is restored after the last check.
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  const std::string noWorld = "The current room does not have a physics world representation";
  EXPECT_EQ(Call(F_PhysicsApplyImpulse, {0, 0, 1, 0}, nullptr, box), noWorld);
  EXPECT_EQ(Call(F_PhysicsMassProperties, {1, 0, 0, 1}, nullptr, box), noWorld);
  EXPECT_EQ(Call(F_PhysicsApplyTorque, {1}, nullptr, box), "");  // needs no world
  EXPECT_EQ(Call(F_PhysicsRemoveFixture, {double(kBox), 0}, nullptr, box),
            "Cannot bind a fixture if no physics world exists for the current room");
  m_room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsForcesTest, MassDataIsSetOrRefusedWhenTheInertiaIsNotAboveMassTimesDistanceSquared) {
  CInstance* box = Add(kBox, 100, 100);
  ASSERT_EQ(Call(F_PhysicsMassProperties, {2, 0, 0, 10}, nullptr, box), "");
  EXPECT_FLOAT_EQ(Body(box)->GetMass(), 2);
  EXPECT_FLOAT_EQ(Body(box)->GetInertia(), 10);
  // 1 m from the origin, mass 2: the inertia must be above 2.
  ConsoleCapture console;
  // 10 px is 1 m, and mass times distance squared is 2. An inertia of 2 would leave 0 about the
  // centre of mass, so it is refused and the earlier 10 stays; 2.5 leaves 0.5 and is accepted.
  EXPECT_EQ(Call(F_PhysicsMassProperties, {2, 10, 0, 2}, nullptr, box), "");
  EXPECT_EQ(console.Count("Physics: mass 2 with inertia 2"), 1);
  EXPECT_FLOAT_EQ(Body(box)->GetInertia(), 10);
  EXPECT_EQ(Call(F_PhysicsMassProperties, {2, 10, 0, 2.5}, nullptr, box), "");
  EXPECT_FLOAT_EQ(Body(box)->GetLocalCenter().x, 1);
  Physics_SetDebugMode(true);
  // In debug mode the refusal comes back as a script error instead of console text.
  EXPECT_NE(Call(F_PhysicsMassProperties, {NAN, 0, 0, 1}, nullptr, box).find("Physics: mass"),
            std::string::npos);
}

TEST_F(PhysicsForcesTest, TheMaterialOfOneFixture) {
  CInstance* box = Add(kBox, 100, 100);
  RValue out;
  // Density comes last because the mass is checked after the loop: 4 square metres at density 2
  // make 8.
  struct Case {
    Builtin set, get;
    double written, read;
  } cases[] = {
      {F_PhysicsSetFriction, F_PhysicsGetFriction, 0.75, 0.75},
      {F_PhysicsSetFriction, F_PhysicsGetFriction, -1, 0},  // negative friction is none
      {F_PhysicsSetRestitution, F_PhysicsGetRestitution, 0.5, 0.5},
      {F_PhysicsSetDensity, F_PhysicsGetDensity, 2, 2},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Call(c.set, {0, c.written}, &out, box), "");
    EXPECT_EQ(out.val, 0);
    ASSERT_EQ(Call(c.get, {0}, &out, box), "");
    EXPECT_FLOAT_EQ(out.val, c.read);
    // An unknown index reads 0 and is not written.
    ASSERT_EQ(Call(c.set, {7, c.written}, &out, box), "");
    ASSERT_EQ(Call(c.get, {7}, &out, box), "");
    EXPECT_EQ(out.val, 0);
  }
  EXPECT_FLOAT_EQ(Body(box)->GetMass(), 8);  // the density change recomputed the mass
  ConsoleCapture console;
  ASSERT_EQ(Call(F_PhysicsSetDensity, {0, -1}, &out, box), "");
  EXPECT_EQ(console.Count("Physics: a density of -1"), 1);
  // The refused density left both the fixture and the mass as they were.
  EXPECT_FLOAT_EQ(Body(box)->GetMass(), 8);
}

TEST_F(PhysicsForcesTest, RemovingAFixtureAnswersForTheLastInstanceTried) {
  CInstance* first = Add(kA, 100, 100);
  CInstance* second = Add(kA, 200, 100);
  Bind(BoxDefinition(10, 10, 1), first);
  Bind(BoxDefinition(5, 5, 1), first);
  Bind(BoxDefinition(10, 10, 1), second);
  RValue out;
  // The object index reaches both instances in turn. The first one does lose its fixture 1, but
  // the second overwrites the result with its own 0.
  ASSERT_EQ(Call(F_PhysicsRemoveFixture, {double(kA), 1}, &out), "");
  EXPECT_EQ(out.val, 0);  // the second instance has no fixture 1
  EXPECT_EQ(first->PhysicsObject()->Fixture(1), nullptr);
  EXPECT_NE(first->PhysicsObject()->Fixture(0), nullptr);
  // The removed 10 by 10 px box had a mass of 1, so the total goes from 5 to 4.
  EXPECT_FLOAT_EQ(Body(first)->GetMass(), 4);
  ASSERT_EQ(Call(F_PhysicsRemoveFixture, {double(kA), 0}, &out), "");
  EXPECT_EQ(out.val, 1);
  EXPECT_EQ(Body(second)->GetFixtureList(), nullptr);
  ASSERT_EQ(Call(F_PhysicsRemoveFixture, {double(kPlain), 0}, &out), "");
  EXPECT_EQ(out.val, -1);  // nobody tried
}

TEST_F(PhysicsForcesTest, RemovingAFixtureDuringItsCollisionLeavesNothingStale) {
  CInstance* ground = Add(kGround, 320, 400);
  CInstance* box = Add(kBox, 100, 380);
  int removed = 0;
  OnCollision() = [&](CInstance* self, CInstance*) {
    // Both sides of a collision may get the event, so only the box's counts. The counter moves
    // only when self is the box, and after the first time the handler does nothing, as the fixture
    // is already gone.
    if (self != box || removed++ > 0) return;
    RValue out;
    EXPECT_EQ(Call(F_PhysicsRemoveFixture, {double(ground->i_id), 0}, &out), "");
    EXPECT_EQ(out.val, 1);
  };
  // The updates after the removal step the world without the ground's fixture, where a contact
  // still pointing to it would be used.
  for (int i = 0; i < 10; ++i) Update();
  EXPECT_EQ(removed > 0, true);
  EXPECT_EQ(Body(ground)->GetFixtureList(), nullptr);
}

TEST_F(PhysicsForcesTest, OverlapTakesDegreesWithoutTheImageAngleSignChange) {
  // A body whose only fixture sits 20 px right of its origin.
  CInstance* self = Add(kA, 100, 100);
  // Calls the world directly instead of Bind in order to give the fixture its offset of 20 px.
  ASSERT_EQ(World()->CreateBody(BoxDefinition(5, 5, 1), self, 20, 0, false), 0);
  CInstance* below = Add(kB, 100, 120);
  Bind(BoxDefinition(5, 5, 0), below);
  RValue out;
  // The target is centred on (100, 120). From (80, 120) at 0 degrees the offset puts the fixture
  // right on it; from (100, 100) it lands at (120, 100) and misses. Turned by +90 it lands at
  // (100, 120) and hits, by -90 at (100, 80) and misses.
  struct Case {
    double x, y, degrees;
    int target;
    bool want;
  } cases[] = {
      {100, 100, 0, kB, false},   {80, 120, 0, kB, true},
      {100, 100, 90, kB, true},  // +90° turns the offset down the room (y grows downwards)
      {100, 100, -90, kB, false}, {80, 120, 0, kPlain, false},  // no body
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Call(F_PhysicsTestOverlap, {c.x, c.y, c.degrees, double(c.target)}, &out, self), "");
    EXPECT_EQ(out.val != 0, c.want) << c.x << " " << c.y << " " << c.degrees;
  }
}

}  // namespace
}  // namespace physics_test
