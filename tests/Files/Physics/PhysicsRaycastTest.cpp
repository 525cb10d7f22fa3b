// Ray casts: the nearest hit of a body, hit structs, all hits over several
// instances, the maximum fraction, targets given as arrays, and the
// arguments the library would stop on.
#include <cmath>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// These tests cast rays through the physics_raycast built-in and unpack its result, an array of
// hit structs or undefined when nothing was hit, into plain records. Rays are given in pixels,
// mostly along y 240 from x 0 to 640, so a side at x gives a fraction of x / 640. The fixture
// keeps the last result in m_result, which each cast releases and replaces, so Hits has to be read
// before the next cast.
RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// One hit as plain numbers: the normal has length 1, the hit point is in pixels and the fraction
// is the part of the ray covered. A member missing from the script struct becomes NAN.
struct HitStruct {
  double normalX, normalY, hitpointX, hitpointY, fraction, instance;
};

class PhysicsRaycastTest : public PhysicsGame {
 protected:
  void TearDown() override {
    // The result may hold an array of structs, so it is released before the base fixture takes the
    // rest down.
    FREE_RValue(&m_result);
    PhysicsGame::TearDown();
  }
  // physics_raycast with these arguments (undefined where NaN is given for
  // the optional ones); the script error, or "".
  std::string Raycast(std::vector<RValue> args) {
    FREE_RValue(&m_result);
    // Reset before the call, so that a cast ending in a script error cannot show the hits of the
    // one before.
    RValue_SetUndefined(&m_result);
    try {
      // The true argument count is passed, which lets a test leave the optional arguments out
      // altogether.
      F_PhysicsRaycast(m_result, nullptr, nullptr, int(args.size()), args.data());
    } catch (const QJKZLException& e) {
      return e.message();
    }
    return "";
  }
  std::string Raycast(double x1, double y1, double x2, double y2, RValue targets, bool all = false,
                      double maxFraction = 1) {
    // This form passes all seven arguments, the optional ones included.
    return Raycast({Real(x1), Real(y1), Real(x2), Real(y2), targets, Real(all), Real(maxFraction)});
  }
  // The hits of the result (none when undefined).
  std::vector<HitStruct> Hits() {
    std::vector<HitStruct> hits;
    // No hits come back as undefined and not as an empty array.
    if (m_result.Kind() == VALUE_UNDEFINED) return hits;
    EXPECT_EQ(m_result.Kind(), VALUE_ARRAY);
    // ASSERT cannot be used in a function that returns a value, so the check is repeated to keep
    // from reading the array pointer of another kind of value.
    if (m_result.Kind() != VALUE_ARRAY) return hits;
    for (int i = 0; i < m_result.pRefArray->m_length; ++i) {
      const RValue& element = m_result.pRefArray->m_Array[i];
      EXPECT_EQ(element.Kind(), VALUE_OBJECT);
      QJObjectBase* hit = element.pObj;
      auto member = [&](const char* name) {
        RValue* value = hit->FindValue(name);
        EXPECT_NE(value, nullptr) << name;
        // NAN makes any later comparison on this member fail instead of passing by chance.
        return value != nullptr ? value->val : NAN;
      };
      hits.push_back({member("normalX"), member("normalY"), member("hitpointX"), member("hitpointY"),
                      member("fraction"), member("instance")});
    }
    return hits;
  }
  // A static box of these half extents centred there.
  CInstance* StaticBox(int object, float x, float y, float half) {
    CInstance* instance = Add(object, x, y);
    Bind(BoxDefinition(half, half, 0), instance);
    return instance;
  }

  // Starts as undefined so that the first FREE_RValue has a valid value to release.
  RValue m_result = Undefined();
};

TEST_F(PhysicsRaycastTest, AHitGivesFractionPointNormalAndInstance) {
  CInstance* box = StaticBox(kA, 310, 240, 10);  // left side at x 300
  ASSERT_EQ(Raycast(0, 240, 640, 240, Real(kA)), "");
  const std::vector<HitStruct> hits = Hits();
  ASSERT_EQ(hits.size(), 1u);
  // The side at x 300 on a ray of 640 px: 300 / 640 = 0.46875.
  EXPECT_NEAR(hits[0].fraction, 0.46875, 1e-6);
  EXPECT_NEAR(hits[0].hitpointX, 300, 1e-3);
  EXPECT_NEAR(hits[0].hitpointY, 240, 1e-3);
  // The normal points out of the side that was hit, back towards the start of the ray.
  EXPECT_NEAR(hits[0].normalX, -1, 1e-6);
  EXPECT_NEAR(hits[0].normalY, 0, 1e-6);
  EXPECT_EQ(hits[0].instance, box->i_id);
}

TEST_F(PhysicsRaycastTest, TwoFixturesOfOneBodyGiveOneHitTheNearer) {
  CInstance* box = Add(kA, 310, 240);
  // The farther fixture is bound first: the nearer one still wins.
  World()->CreateBody(BoxDefinition(10, 10, 0), box, 100, 0, false);
  Bind(BoxDefinition(10, 10, 0), box);
  ASSERT_EQ(Raycast(0, 240, 640, 240, Real(kA)), "");
  const std::vector<HitStruct> hits = Hits();
  ASSERT_EQ(hits.size(), 1u);
  // The fixture shifted by 100 px has its left side at x 400 and would give 400 / 640 = 0.625.
  EXPECT_NEAR(hits[0].fraction, 0.46875, 1e-6);
}

TEST_F(PhysicsRaycastTest, AllHitsInVisitingOrderOtherwiseTheNearest) {
  CInstance* far = StaticBox(kA, 330, 240, 20);   // left side 310
  CInstance* near = StaticBox(kA, 310, 240, 10);  // left side 300, overlapping
  ASSERT_EQ(Raycast(0, 240, 640, 240, Real(kA), true), "");
  std::vector<HitStruct> hits = Hits();
  ASSERT_EQ(hits.size(), 2u);
  // With all hits asked for they are not sorted by distance: the instance made first leads, though
  // its 310 / 640 = 0.484 is the larger fraction.
  EXPECT_EQ(hits[0].instance, far->i_id);
  EXPECT_NEAR(hits[0].hitpointX, 310, 1e-3);
  EXPECT_EQ(hits[1].instance, near->i_id);
  ASSERT_EQ(Raycast(0, 240, 640, 240, Real(kA), false), "");
  hits = Hits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].instance, near->i_id);
}

// With a maximum of 0.5 the box at 0.46875 is hit and the one at 0.625 is not. The reversed ray
// meets the second box from the right, at x 420.
TEST_F(PhysicsRaycastTest, TheMaximumFractionAndTheOptionalArguments) {
  StaticBox(kA, 310, 240, 10);  // at 0.46875
  StaticBox(kB, 410, 240, 10);  // at 0.625
  struct Case {
    std::vector<RValue> args;
    size_t hits;
  } cases[] = {
      {{Real(0), Real(240), Real(640), Real(240), Real(kB), Real(0), Real(0.5)}, 0},
      {{Real(0), Real(240), Real(640), Real(240), Real(kA), Real(0), Real(0.5)}, 1},
      {{Real(0), Real(240), Real(640), Real(240), Real(kB)}, 1},
      {{Real(0), Real(240), Real(640), Real(240), Real(kB), Undefined(), Undefined()},
       1},  // undefined: defaults
      {{Real(640), Real(240), Real(0), Real(240), Real(kB)}, 1},
      {{Real(0), Real(100), Real(640), Real(100), Real(kA)}, 0},  // misses
  };
  for (Case& c : cases) {
    ASSERT_EQ(Raycast(c.args), "");
    EXPECT_EQ(Hits().size(), c.hits);
    if (c.hits == 0) {
      // Hits gives none for an empty array too, so the kind is checked to tell it from undefined.
      EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED);
    }
  }
}

TEST_F(PhysicsRaycastTest, TargetsGivenAsAnArray) {
  // The farther of the two, with its side at x 400, but its object comes first in the array and so
  // its hit comes first.
  CInstance* a = StaticBox(kA, 410, 240, 10);
  CInstance* b = StaticBox(kB, 310, 240, 10);
  RValue targets;
  RValue_SetUndefined(&targets);
  ARRAY_MakeNewArray(&targets, nullptr);
  RValue kind = Real(kA);
  SET_RValue_Array(&targets, &kind, nullptr, 0);
  kind = Real(kB);
  SET_RValue_Array(&targets, &kind, nullptr, 1);
  ASSERT_EQ(Raycast(0, 240, 640, 240, targets, true), "");
  std::vector<HitStruct> hits = Hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].instance, a->i_id);  // the array's order
  EXPECT_EQ(hits[1].instance, b->i_id);
  RValue empty;
  RValue_SetUndefined(&empty);
  ARRAY_MakeNewArray(&empty, nullptr);
  ASSERT_EQ(Raycast(0, 240, 640, 240, empty, true), "");
  // An array without targets is no error and gives the same undefined as a miss.
  EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED);
  // The fixture releases only m_result, so arrays made in a test are released by the test.
  FREE_RValue(&targets);
  FREE_RValue(&empty);
}

TEST_F(PhysicsRaycastTest, ErrorsAndArgumentsTheLibraryWouldStopOn) {
  StaticBox(kA, 310, 240, 10);
  EXPECT_EQ(Raycast({Real(0), Real(240), Real(640), Real(240)}),
            "physics_raycast() :: must have at least 5 parameters");
  ConsoleCapture console;
  const double bad[] = {NAN, -0.5, INFINITY};
  for (double fraction : bad) {
    ASSERT_EQ(Raycast(0, 240, 640, 240, Real(kA), false, fraction), "") << fraction;
    EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED) << fraction;
  }
  // The two messages start differently: this one is for NAN and INFINITY, which are not finite,
  // the next for the negative fraction.
  EXPECT_EQ(console.Count("Physics: ray fraction"), 2);
  EXPECT_EQ(console.Count("Physics: a ray fraction of -0.5"), 1);
  ASSERT_EQ(Raycast(NAN, 240, 640, 240, Real(kA)), "");
  EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED);
  // Box2D asserts that a ray has a length. The point lies on the box's left side, and there is
  // still no hit.
  ASSERT_EQ(Raycast(300, 240, 300, 240, Real(kA)), "");  // no length
  EXPECT_EQ(m_result.Kind(), VALUE_UNDEFINED);
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  // The world itself stays alive and is put back below, after the error has been checked.
  m_room->m_pPhysicsWorld = nullptr;
  EXPECT_EQ(Raycast(0, 240, 640, 240, Real(kA)),
            "physics_raycast() The current room does not have a physics world representation");
  m_room->m_pPhysicsWorld = world;
}

}  // namespace
}  // namespace physics_test
