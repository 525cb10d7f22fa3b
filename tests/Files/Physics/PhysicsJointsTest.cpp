// Joints: ids, the nine constructors and what the library would stop on,
// the value codes per kind, motors, the rope and the rigid distance joint
// in motion, gears, and the lifetimes of joints and their ids.
#include <cmath>
#include <cstdlib>

#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsJoint.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// These tests drive the joint built-ins as a script would, with ids and numbers as real arguments,
// then check the outcome through the built-ins, the joint factory and the Box2D objects. The
// fixture hangs a dynamic box 50 px below a static anchor, and Make ties the two with a joint of a
// chosen kind. Positions go in and come back in pixels while Box2D holds metres, at 0.1 metres per
// pixel. Joint ids come from a counter shared by the whole process, so tests compare ids with
// earlier ones and look joints up again after a deletion.
class PhysicsJointsTest : public PhysicsGame {
 protected:
  void SetUp() override {
    PhysicsGame::SetUp();
    m_anchor = Add(kA, 320, 100);
    // Density 0 makes this body static, so it holds still while the box below, of density 1, falls
    // and swings.
    Bind(BoxDefinition(10, 10, 0), m_anchor);
    m_box = Add(kA, 320, 150);
    Bind(BoxDefinition(10, 10, 1), m_box);
  }
  double Id(CInstance* i) const { return double(i->i_id); }
  // A joint of each kind between the anchor and the box; its id.
  int Make(int kind) {
    // The built-in writes the new joint's id here as a real. The numbers passed below are what the
    // value code table later reads back, so changing one changes the expectations there.
    RValue out;
    const double a = Id(m_anchor), b = Id(m_box);
    std::string error;
    switch (kind) {
      case kJointDistance:
        error = Call(F_PhysicsJointDistanceCreate, {a, b, 320, 100, 320, 150, 0}, &out);
        break;
      case kJointRope:
        error = Call(F_PhysicsJointRopeCreate, {a, b, 320, 100, 320, 150, 50, 0}, &out);
        break;
      case kJointRevolute:
        // The limits are -30 and 45 degrees with the limit switch on, read back through codes 19,
        // 20 and 21.
        error = Call(F_PhysicsJointRevoluteCreate, {a, b, 320, 100, -30, 45, 1, 10, 2, 0, 0}, &out);
        break;
      case kJointPrismatic:
        error = Call(F_PhysicsJointPrismaticCreate, {a, b, 320, 150, 0, 1, -10, 20, 1, 10, 2, 0, 0}, &out);
        break;
      case kJointPulley:
        // The ground points are (300, 50) and (340, 50), and the zero offsets attach the ropes at
        // the body centres. The first length is therefore √(20² + 50²) = 53.8516 px and the second
        // √(20² + 100²) = 101.9804 px.
        error = Call(F_PhysicsJointPulleyCreate, {a, b, 300, 50, 340, 50, 0, 0, 0, 0, 1, 0}, &out);
        break;
      case kJointWheel:
        error = Call(F_PhysicsJointWheelCreate, {a, b, 320, 150, 0, 1, 0, 10, 2, 4, 0.7, 0}, &out);
        break;
      case kJointWeld:
        // The reference angle goes in as 30 degrees, and code 8 gives it back in radians with the
        // sign turned: -30 · π / 180.
        error = Call(F_PhysicsJointWeldCreate, {a, b, 320, 125, 30, 4, 0.7, 0}, &out);
        break;
      case kJointFriction:
        // The 3 is read back through code 24 and the 4 through code 23, the reverse of their order
        // here.
        error = Call(F_PhysicsJointFrictionCreate, {a, b, 320, 125, 3, 4, 0}, &out);
        break;
      default:
        ADD_FAILURE() << "kind " << kind;
    }
    // Not fatal, because a function that returns a value cannot use ASSERT; a failed call still
    // goes on to the return.
    EXPECT_EQ(error, "") << "kind " << kind;
    return int(out.val);
  }
  double Get(int joint, int code) {
    RValue out;
    EXPECT_EQ(Call(F_PhysicsJointGetValue, {double(joint), double(code)}, &out), "");
    return out.val;
  }
  void Set(int joint, int code, double value) {
    EXPECT_EQ(Call(F_PhysicsJointSetValue, {double(joint), double(code), value}), "");
  }
  // In metres, straight from the bodies: the 50 px between anchor and box at the start are 5 here.
  float Distance() const {
    return b2Distance(m_anchor->PhysicsObject()->m_body->GetPosition(),
                      m_box->PhysicsObject()->m_body->GetPosition());
  }

  CInstance* m_anchor = nullptr;
  CInstance* m_box = nullptr;
};

TEST(PhysicsJointIds, TheFirstJointOfARunIsOne) {
  // The threadsafe style runs the test binary again for the child instead of only forking, so the
  // id counter does not carry over joints made by tests that ran earlier. The child hands the id
  // back as its exit code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: no joint was made before.
  EXPECT_EXIT(
      {
        CPhysicsWorld wrapper(0.1f, 60);
        b2BodyDef definition;
        b2Body* a = wrapper.World()->CreateBody(&definition);
        b2Body* b = wrapper.World()->CreateBody(&definition);
        b2DistanceJointDef joint;
        joint.Initialize(a, b, b2Vec2(0, 0), b2Vec2(1, 0));
        std::_Exit(CPhysicsJointFactory::CreateJoint(&wrapper, &joint, kJointDistance)->m_id);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(PhysicsJointsTest, EveryKindIsMadeWithTheNextIdAndWakesBothBodies) {
  const int kinds[] = {kJointDistance, kJointRope,  kJointRevolute, kJointPrismatic,
                       kJointPulley,   kJointWheel, kJointWeld,     kJointFriction};
  // Tests that ran before in this process have moved the counter on, so the ids are checked
  // against its present value and not against fixed numbers.
  int last = CPhysicsJointFactory::ms_LastJointID;
  for (int kind : kinds) {
    // Put to sleep before each constructor, so an awake box afterwards can only be the
    // constructor's doing.
    m_box->PhysicsObject()->m_body->SetAwake(false);
    const int id = Make(kind);
    EXPECT_EQ(id, last + 1) << kind;
    last = id;
    const CPhysicsJoint* joint = CPhysicsJointFactory::FindJoint(id);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->m_kind, kind);
    EXPECT_TRUE(m_box->PhysicsObject()->m_body->IsAwake()) << kind;
  }
  // Nothing was deleted in the loop, so all eight now act on the same pair of bodies.
  EXPECT_EQ(World()->World()->GetJointCount(), 8);
  for (int i = 0; i < 30; ++i) Update();  // all of them together in motion
}

// Writing and reading use different units for some codes: a length written as 3 metres reads back
// as 30 pixels. A write to a code the kind does not take is ignored without an error, so code 7 on
// a distance joint still reads 0 and a pulley keeps its 53.8516.
TEST_F(PhysicsJointsTest, ValueCodesPerKind) {
  struct Case {
    int kind, code;
    double written;  // NAN: read only
    double read;
  } cases[] = {
      {kJointDistance, 0, NAN, 320},    {kJointDistance, 1, NAN, 100},
      {kJointDistance, 3, NAN, 150},    {kJointDistance, 15, NAN, 50},
      {kJointDistance, 15, 3, 30},      {kJointDistance, 18, 4, 4},
      {kJointDistance, 17, 0.5, 0.5},   {kJointDistance, 7, 2, 0},
      {kJointDistance, 22, 3, 0},       {kJointRope, 22, NAN, 50},
      {kJointRope, 22, 3, 30},          {kJointRope, 15, 3, 0},
      {kJointRope, 18, 4, 0},           {kJointRevolute, 19, NAN, -30},
      {kJointRevolute, 20, NAN, 45},    {kJointRevolute, 19, 10, 10},
      {kJointRevolute, 20, 60, 60},     {kJointRevolute, 21, NAN, 1},
      {kJointRevolute, 7, 3, 3},        {kJointRevolute, 10, 7, 7},
      {kJointRevolute, 8, NAN, 0},      {kJointRevolute, 14, 5, 0},
      {kJointPrismatic, 7, 3, 3},       {kJointPrismatic, 14, 6, 6},
      {kJointPrismatic, 11, NAN, 0},    {kJointPrismatic, 10, 7, 0},
      {kJointPulley, 15, NAN, 53.8516}, {kJointPulley, 16, NAN, 101.9804},
      {kJointPulley, 15, 3, 53.8516},   {kJointWheel, 18, NAN, 4},
      {kJointWheel, 17, NAN, 0.7},      {kJointWheel, 10, 8, 8},
      {kJointWheel, 7, 1, 1},           {kJointWeld, 8, NAN, -30 * M_PI / 180},
      {kJointWeld, 18, 0, 0},           {kJointWeld, 7, 3, 0},
      {kJointFriction, 23, NAN, 4},     {kJointFriction, 24, NAN, 3},
      {kJointFriction, 24, 9, 9},       {kJointFriction, 23, 2, 2},
      {kJointFriction, 25, NAN, 0},     {kJointFriction, -1, NAN, 0},
  };
  for (const Case& c : cases) {
    // A fresh joint for each row, deleted at the end of it, so that no row sees a value written by
    // an earlier one.
    const int joint = Make(c.kind);
    // NAN compares unequal even to itself, so the read only mark has to be tested with isnan.
    if (!std::isnan(c.written)) Set(joint, c.code, c.written);
    EXPECT_NEAR(Get(joint, c.code), c.read, 1e-4) << "kind " << c.kind << " code " << c.code;
    Call(F_PhysicsJointDelete, {double(joint)});
  }
}

TEST_F(PhysicsJointsTest, TheLimitSwitchIsOnAboveOneHalfAndLimitsNeverCross) {
  const int joint = Make(kJointRevolute);
  // Exactly one half still counts as off; the switch needs a value above it.
  Set(joint, 21, 0.5);
  EXPECT_EQ(Get(joint, 21), 0);
  Set(joint, 21, 0.6);
  EXPECT_EQ(Get(joint, 21), 1);
  // A limit written past the other moves both.
  Set(joint, 19, 90);
  // The limits were -30 and 45. Writing 90 to the lower one would put it above the upper one,
  // which Box2D asserts against, so the upper one follows to 90.
  EXPECT_NEAR(Get(joint, 19), 90, 1e-4);
  EXPECT_NEAR(Get(joint, 20), 90, 1e-4);
  Set(joint, 20, -20);
  // The same the other way round: an upper limit of -20 lies below the lower limit of 90 and pulls
  // it down.
  EXPECT_NEAR(Get(joint, 19), -20, 1e-4);
  EXPECT_NEAR(Get(joint, 20), -20, 1e-4);
  // The constructor orders them.
  RValue out;
  ASSERT_EQ(
      Call(F_PhysicsJointRevoluteCreate, {Id(m_anchor), Id(m_box), 320, 100, 45, -30, 1, 0, 0, 0, 0}, &out),
      "");
  EXPECT_NEAR(Get(int(out.val), 19), -30, 1e-4);
  EXPECT_NEAR(Get(int(out.val), 20), 45, 1e-4);
}

TEST_F(PhysicsJointsTest, ARigidDistanceWrittenThreeMetresHoldsTheBodiesThere) {
  const int joint = Make(kJointDistance);
  // The joint was made 5 metres long, so the bodies have to be pulled together, not merely held
  // where they are.
  Set(joint, 15, 3);
  EXPECT_NEAR(Get(joint, 15), 30, 1e-4);
  for (int i = 0; i < 240; ++i) Update();
  EXPECT_NEAR(Distance(), 3, 0.02);
  // As a spring, then rigid again at its length.
  Set(joint, 18, 2);
  Set(joint, 17, 1);
  // The cast is right only because Make built a distance joint; m_joint itself is the library's
  // base type.
  auto* distance = static_cast<b2DistanceJoint*>(CPhysicsJointFactory::FindJoint(joint)->m_joint);
  EXPECT_GT(distance->GetStiffness(), 0);
  // Box2D treats a distance joint with equal minimum and maximum lengths as rigid whatever its
  // stiffness, so a spring needs a gap between them.
  EXPECT_LT(distance->GetMinLength(), distance->GetMaxLength());
  Set(joint, 18, 0);
  EXPECT_EQ(distance->GetStiffness(), 0);
  // Code 18 at 0 closes the gap again, at the 3 metres written above and not at the 5 the joint
  // was made with.
  EXPECT_FLOAT_EQ(distance->GetMinLength(), 3);
  EXPECT_FLOAT_EQ(distance->GetMaxLength(), 3);
}

TEST_F(PhysicsJointsTest, ABodyOnARopeNeverFallsFartherThanTheRope) {
  // 30 px below the anchor on a 50 px rope.
  m_box->PhysicsObject()->m_body->SetTransform(b2Vec2(32, 13), 0);
  RValue out;
  ASSERT_EQ(Call(F_PhysicsJointRopeCreate, {Id(m_anchor), Id(m_box), 320, 100, 320, 130, 50, 0}, &out), "");
  const int joint = int(out.val);
  // The rope reports its greatest length, not the 30 px that separate the bodies now.
  EXPECT_NEAR(Get(joint, 22), 50, 1e-4);
  float farthest = 0;
  for (int i = 0; i < 180; ++i) {
    Update();
    // The box hangs straight below the anchor at the same x, so the vertical distance alone is the
    // length in use.
    farthest = std::max(farthest, std::fabs(m_box->i_y - 100.0f));
  }
  // Half a pixel, 0.05 metres, is left for the solver, which lets a joint stretch a little.
  EXPECT_LE(farthest, 50.5f);
  EXPECT_GT(farthest, 49.0f);  // it did fall to the rope's end
}

TEST_F(PhysicsJointsTest, GearsJoinRevoluteAndPrismaticJointsOnly) {
  CInstance* wheel = Add(kA, 400, 150);
  Bind(BoxDefinition(10, 10, 1), wheel);
  const int revolute = Make(kJointRevolute);
  const int distance = Make(kJointDistance);
  RValue out;
  // The gear needs two joints that each move a different body against the anchor: the first turns
  // the box, this one the wheel.
  ASSERT_EQ(
      Call(F_PhysicsJointRevoluteCreate, {Id(m_anchor), Id(wheel), 400, 150, 0, 0, 0, 0, 0, 0, 0}, &out), "");
  const int second = int(out.val);
  m_box->PhysicsObject()->m_body->SetAwake(false);
  ASSERT_EQ(
      Call(F_PhysicsJointGearCreate, {Id(m_box), Id(wheel), double(revolute), double(distance), 1}, &out),
      "");
  // A joint of the wrong kind gives -1 and no script error, while an id that belongs to no joint,
  // further down, is an error.
  EXPECT_EQ(out.val, -1);
  EXPECT_FALSE(m_box->PhysicsObject()->m_body->IsAwake());  // refused before waking anyone
  ASSERT_EQ(Call(F_PhysicsJointGearCreate, {Id(m_box), Id(wheel), double(revolute), double(second), 2}, &out),
            "");
  const int gear = int(out.val);
  EXPECT_GT(gear, second);
  EXPECT_EQ(CPhysicsJointFactory::FindJoint(gear)->m_kind, kJointGear);
  // The same joint twice would join a body to itself.
  ConsoleCapture console;
  ASSERT_EQ(
      Call(F_PhysicsJointGearCreate, {Id(m_box), Id(wheel), double(revolute), double(revolute), 1}, &out),
      "");
  EXPECT_EQ(out.val, -1);
  EXPECT_EQ(Call(F_PhysicsJointGearCreate, {Id(m_box), Id(wheel), 99999, double(second), 1}, &out),
            "A joint does not exist");
  // Deleting a joint a gear is built on takes the gear first.
  ASSERT_EQ(Call(F_PhysicsJointDelete, {double(revolute)}), "");
  // A Box2D gear keeps pointers to the two joints it was made from, so it must be destroyed before
  // either of them.
  EXPECT_EQ(CPhysicsJointFactory::FindJoint(gear), nullptr);
  // Stepping the world would reach the deleted joint if the gear were still in it.
  for (int i = 0; i < 10; ++i) Update();
}

TEST_F(PhysicsJointsTest, MotorsOfRevolutePrismaticAndWheelJointsOnly) {
  struct Case {
    int kind;
    bool has;
  } cases[] = {{kJointRevolute, true}, {kJointPrismatic, true}, {kJointWheel, true},
               {kJointWeld, false},    {kJointDistance, false}, {kJointFriction, false}};
  for (const Case& c : cases) {
    const int id = Make(c.kind);
    b2Body* body = m_box->PhysicsObject()->m_body;
    // With the box asleep, its state after the call shows whether the call acted on the joint.
    // Kinds without a motor must leave it asleep and still report no error.
    body->SetAwake(false);
    ASSERT_EQ(Call(F_PhysicsJointEnableMotor, {double(id), 1}), "");
    b2Joint* joint = CPhysicsJointFactory::FindJoint(id)->m_joint;
    bool on = false;
    // The base joint type has no motor query, so each cast is made only once the kind is known to
    // match.
    if (c.kind == kJointRevolute) on = static_cast<b2RevoluteJoint*>(joint)->IsMotorEnabled();
    if (c.kind == kJointPrismatic) on = static_cast<b2PrismaticJoint*>(joint)->IsMotorEnabled();
    if (c.kind == kJointWheel) on = static_cast<b2WheelJoint*>(joint)->IsMotorEnabled();
    EXPECT_EQ(on, c.has) << c.kind;
    EXPECT_EQ(body->IsAwake(), c.has) << c.kind;
    Call(F_PhysicsJointDelete, {double(id)});
  }
}

TEST_F(PhysicsJointsTest, ErrorsName) {
  // An instance without a physics body, for the errors that name the built-in.
  CInstance* plain = Add(kPlain, 10, 10);
  struct Case {
    Builtin builtin;
    std::vector<double> args;
    std::string want;
  } cases[] = {
      {F_PhysicsJointDistanceCreate,
       {double(kKindCount + kFirstKind - 1), Id(m_box)},
       "Unable to find instance: 39"},
      {F_PhysicsJointDistanceCreate, {Id(m_box), 123456}, "Unable to find instance: 123456"},
      {F_PhysicsJointRopeCreate,
       {Id(m_anchor), Id(plain)},
       "physics_rope_distance_create: An instance does not have an associated physics representation"},
      {F_PhysicsJointWeldCreate,
       {Id(plain), Id(m_box)},
       "physics_joint_weld_create: An instance does not have an associated physics representation"},
      {F_PhysicsJointGearCreate,
       {Id(plain), Id(m_box), 1, 1, 1},
       "physics_joint_gear_create: An instance does not have an associated physics representation"},
      {F_PhysicsJointGetValue, {987654, 0}, "A joint does not exist"},
      {F_PhysicsJointSetValue, {987654, 0, 0}, "A joint does not exist"},
      {F_PhysicsJointEnableMotor, {987654, 1}, "A joint does not exist"},
      {F_PhysicsJointDelete, {987654}, ""},  // ignored
  };
  for (const Case& c : cases) {
    // The rows give only the arguments that matter. The rest are filled with zeros up to 13, the
    // length of the longest list, the prismatic constructor's.
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(Real(a));
    while (args.size() < 13) args.push_back(Real(0));
    RValue result;
    RValue_SetUndefined(&result);  // the built-in releases what it held
    std::string error;
    try {
      c.builtin(result, nullptr, nullptr, int(args.size()), args.data());
    } catch (const QJKZLException& e) {
      error = e.message();
    }
    EXPECT_EQ(error, c.want);
  }
  // Without a world.
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  // Only the room's pointer is cleared; the world and its bodies live on, and the pointer must be
  // put back before the test ends.
  m_room->m_pPhysicsWorld = nullptr;
  const std::string noWorld = "The current room does not have a physics world representation";
  EXPECT_EQ(Call(F_PhysicsJointDistanceCreate, {Id(m_anchor), Id(m_box), 0, 0, 0, 0, 0}), noWorld);
  // The second instance has no body, yet the missing world is what gets reported, so the world is
  // checked first.
  EXPECT_EQ(Call(F_PhysicsJointRopeCreate, {Id(m_anchor), Id(plain), 0, 0, 0, 0, 0, 0}), noWorld);
  // With a world an unknown id is ignored here; without one even deleting is an error.
  EXPECT_EQ(Call(F_PhysicsJointDelete, {1}), noWorld);
  m_room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsJointsTest, ValuesTheLibraryWouldStopOnAreRefused) {
  const double a = Id(m_anchor), b = Id(m_box);
  ConsoleCapture console;
  // The pulley ratio of 1e-8 is positive but still below the float epsilon of about 1.2e-7 that
  // Box2D requires it to exceed.
  struct Case {
    Builtin builtin;
    std::vector<double> args;
  } cases[] = {
      {F_PhysicsJointDistanceCreate, {a, a, 320, 100, 320, 150, 0}},  // with itself
      {F_PhysicsJointPulleyCreate, {a, b, 300, 50, 340, 50, 0, 0, 0, 0, 1e-8, 0}},
      {F_PhysicsJointPulleyCreate, {a, b, 300, 50, 340, 50, 0, 0, 0, 0, -1, 0}},
      {F_PhysicsJointFrictionCreate, {a, b, 320, 125, -1, 4, 0}},
      {F_PhysicsJointFrictionCreate, {a, b, 320, 125, 3, NAN, 0}},
      {F_PhysicsJointPrismaticCreate, {a, b, 320, 150, 0, 0, -10, 20, 1, 10, 2, 0, 0}},  // zero axis
      {F_PhysicsJointWheelCreate, {a, b, 320, 150, 0, 0, 0, 10, 2, 4, 0.7, 0}},
      {F_PhysicsJointRevoluteCreate, {a, b, INFINITY, 100, 0, 0, 0, 0, 0, 0, 0}},
      {F_PhysicsJointRevoluteCreate, {a, b, 320, 100, NAN, 0, 1, 0, 0, 0, 0}},
  };
  const int before = CPhysicsJointFactory::Count();
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (double v : c.args) args.push_back(Real(v));
    RValue result;
    RValue_SetUndefined(&result);  // the built-in releases what it held
    // Nothing is caught here: a refusal has to come back as -1, and a script error would fail the
    // test.
    c.builtin(result, nullptr, nullptr, int(args.size()), args.data());
    EXPECT_EQ(result.val, -1);
  }
  // A refused constructor must not leave an entry behind in the factory.
  EXPECT_EQ(CPhysicsJointFactory::Count(), before);
  EXPECT_EQ(console.Count("Physics: "), int(std::size(cases)));
  // Writes: a negative friction maximum, a limit that is not a number.
  const int friction = Make(kJointFriction);
  Set(friction, 24, -5);
  // The refused write leaves the 3 that Make passed in.
  EXPECT_EQ(Get(friction, 24), 3);
  const int revolute = Make(kJointRevolute);
  Set(revolute, 19, NAN);
  EXPECT_NEAR(Get(revolute, 19), -30, 1e-4);
  Physics_SetDebugMode(true);
  // In debug mode the same refusal becomes a script error. Set expects no error, so the built-in
  // is called directly.
  EXPECT_NE(Call(F_PhysicsJointSetValue, {double(friction), 23, -1}).find("Physics: "), std::string::npos);
}

TEST_F(PhysicsJointsTest, JointsGoWithTheirBodiesAndTheirWorld) {
  CInstance* box = Add(kBox, 200, 150);
  RValue out;
  ASSERT_EQ(Call(F_PhysicsJointDistanceCreate, {Id(m_anchor), Id(box), 320, 100, 200, 150, 0}, &out), "");
  const int joint = int(out.val);
  // An object change builds the body again: the library took the joint.
  box->RebuildPhysicsBody(m_room.get());
  ASSERT_NE(box->PhysicsObject(), nullptr);
  EXPECT_EQ(Call(F_PhysicsJointGetValue, {double(joint), 0}), "A joint does not exist");
  // The joint has to be gone from the library's own list as well as from the factory.
  EXPECT_EQ(World()->World()->GetJointCount(), 0);
  // A gear between other bodies built on a joint of a body that goes.
  CInstance* wheel = Add(kA, 400, 150);
  Bind(BoxDefinition(10, 10, 1), wheel);
  const int revolute = Make(kJointRevolute);
  ASSERT_EQ(Call(F_PhysicsJointRevoluteCreate, {Id(box), Id(wheel), 400, 150, 0, 0, 0, 0, 0, 0, 0}, &out),
            "");
  const int second = int(out.val);
  // The gear acts on the box and the wheel, but its first joint also hangs on the anchor.
  // Destroying the anchor must therefore take a gear that is not attached to the anchor itself.
  ASSERT_EQ(Call(F_PhysicsJointGearCreate, {Id(m_box), Id(wheel), double(revolute), double(second), 1}, &out),
            "");
  const int gear = int(out.val);
  ASSERT_GT(gear, 0);
  m_anchor->DestroyPhysicsBody(m_room.get());  // the revolute joint's first body
  EXPECT_EQ(CPhysicsJointFactory::FindJoint(revolute), nullptr);
  EXPECT_EQ(CPhysicsJointFactory::FindJoint(gear), nullptr);
  // This joint ties the other box to the wheel and has no part in the anchor, so it outlives both.
  EXPECT_NE(CPhysicsJointFactory::FindJoint(second), nullptr);
  for (int i = 0; i < 10; ++i) Update();
  // The world takes the rest.
  const int before = CPhysicsJointFactory::Count();
  delete m_room->m_pPhysicsWorld;
  // Cleared at once so that the room does not keep a pointer to the deleted world.
  m_room->m_pPhysicsWorld = nullptr;
  // Only the second revolute joint was left in this world, so the count drops by exactly one.
  EXPECT_EQ(CPhysicsJointFactory::Count(), before - 1);
  EXPECT_EQ(CPhysicsJointFactory::FindJoint(second), nullptr);
}

}  // namespace
}  // namespace physics_test
