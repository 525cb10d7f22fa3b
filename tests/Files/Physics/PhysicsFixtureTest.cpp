// Fixture definitions: ids, defaults, shapes and points, and the values a
// binding refuses because the library would stop on them.
#include <cmath>

#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Follows fixture definitions from creation to binding. Most tests create one through the script
// built-ins, change it by id and read the result through the pointer the factory finds for that
// id. Call hands back the error text, with an empty string for success, while a direct Bind may
// throw instead. The later tests build definitions directly in metres and bind them: a table of
// unusable ones must leave no body behind, and a closed chain has to hold a moving box.
const char kShapeMessage[] =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

using PhysicsFixtureTest = PhysicsGame;

// Each call adds a definition to the factory, whose ids go on counting across tests, so callers
// compare ids with each other and not with fixed numbers.
int NewId() {
  RValue id;
  EXPECT_EQ(Call(F_PhysicsFixtureCreate, &id), "");
  return int(id.val);
}

// A plain TEST without the game fixture, so no set-up code runs before the first definition is
// made. The id travels out of the child process as its exit code.
TEST(PhysicsFixtureIds, TheFirstDefinitionOfARunIsOne) {
  // In this style the child runs the test program again from its start instead of continuing a
  // fork of the parent, whose id counter may already have moved on.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: no definition was made before.
  EXPECT_EXIT(std::_Exit(CPhysicsFixtureFactory::CreateFixture()->Id()), ::testing::ExitedWithCode(1), "");
}

TEST_F(PhysicsFixtureTest, IdsCountUpAndAreNeverReused) {
  const int first = NewId();
  const int second = NewId();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Call(F_PhysicsFixtureDelete, {double(first)}), "");
  EXPECT_EQ(CPhysicsFixtureFactory::FindFixture(first), nullptr);
  // With ids 5 and 6 handed out and 5 deleted, the next is 7: a script that still holds 5 never
  // reaches a different definition through it.
  EXPECT_EQ(NewId(), second + 1);
  EXPECT_EQ(Call(F_PhysicsFixtureDelete, {double(first)}), "");  // unknown: ignored
}

TEST_F(PhysicsFixtureTest, ANewDefinitionHasTheLibraryDefaults) {
  // The friction of 0.2, category 1, mask 0xFFFF and group 0 expected below are those of Box2D's
  // own fixture and filter definitions.
  const CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(NewId());
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->Shape(), PhysicsShapeKind::kNone);
  EXPECT_FLOAT_EQ(definition->m_friction, 0.2f);
  EXPECT_EQ(definition->m_restitution, 0);
  EXPECT_EQ(definition->m_density, 0);
  EXPECT_EQ(definition->m_category, 1u);
  EXPECT_EQ(definition->m_mask, 0xFFFFu);
  EXPECT_EQ(definition->m_group, 0);
  EXPECT_TRUE(definition->m_awake);
  EXPECT_FALSE(definition->m_kinematic);
  EXPECT_FALSE(definition->m_sensor);
  EXPECT_EQ(definition->m_linearDamping, 0);
  EXPECT_EQ(definition->m_angularDamping, 0);
}

TEST_F(PhysicsFixtureTest, SettersStoreTheirValues) {
  const double id = NewId();
  // Looked up once and read after every setter, so the built-ins must change this same object in
  // place.
  const CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(int(id));
  struct Case {
    Builtin builtin;
    double value;
    float want;
    // A pointer to member lets one loop read a different field for each row. The friction row with
    // -1 follows the one with 0.7, so a setter that merely ignored negative values would leave 0.7
    // and fail.
    float CPhysicsFixture::*field;
  } cases[] = {
      {F_PhysicsFixtureSetFriction, 0.7, 0.7f, &CPhysicsFixture::m_friction},
      {F_PhysicsFixtureSetFriction, -1, 0.0f, &CPhysicsFixture::m_friction},
      {F_PhysicsFixtureSetDensity, 2.5, 2.5f, &CPhysicsFixture::m_density},
      {F_PhysicsFixtureSetRestitution, 0.3, 0.3f, &CPhysicsFixture::m_restitution},
      {F_PhysicsFixtureSetLinearDamping, 0.4, 0.4f, &CPhysicsFixture::m_linearDamping},
      {F_PhysicsFixtureSetAngularDamping, 0.6, 0.6f, &CPhysicsFixture::m_angularDamping},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.builtin, {id, c.value}), "");
    EXPECT_FLOAT_EQ(definition->*c.field, c.want) << c.value;
  }
  const struct {
    double group;
    // Groups keep the low 16 bits as a signed number: 70000 - 65536 is 4464, 65535 becomes -1 and
    // 32768 becomes -32768.
    int16_t want;
  } groups[] = {{70000, 4464}, {-3, -3}, {65535, -1}, {32768, -32768}};
  for (const auto& g : groups) {
    EXPECT_EQ(Call(F_PhysicsFixtureSetCollisionGroup, {id, g.group}), "");
    EXPECT_EQ(definition->m_group, g.want) << g.group;
  }
  EXPECT_EQ(Call(F_PhysicsFixtureSetSensor, {id, 1}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureSetAwake, {id, 0}), "");
  // Takes the id alone: there is no value argument to switch the flag off again.
  EXPECT_EQ(Call(F_PhysicsFixtureSetKinematic, {id}), "");
  EXPECT_TRUE(definition->m_sensor);
  EXPECT_FALSE(definition->m_awake);
  EXPECT_TRUE(definition->m_kinematic);
}

TEST_F(PhysicsFixtureTest, UnknownIdsAndMissingWorldsRaise) {
  const std::string unknown = "The physics fixture does not exist";
  EXPECT_EQ(Call(F_PhysicsFixtureSetDensity, {99999, 1}), unknown);
  EXPECT_EQ(Call(F_PhysicsFixtureSetPolygonShape, {99999}), unknown);
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {99999, 1, 1}), unknown);
  const double id = NewId();
  // The world is taken away only for the checks that follow and restored at the end; they are
  // EXPECT, so a mismatch still reaches the restoring line.
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  const std::string noWorld = "The current room does not have a physics world representation";
  EXPECT_EQ(Call(F_PhysicsFixtureSetCircleShape, {id, 5}), noWorld);
  EXPECT_EQ(Call(F_PhysicsFixtureSetBoxShape, {id, 5, 5}), noWorld);
  EXPECT_EQ(Call(F_PhysicsFixtureSetEdgeShape, {id, 0, 0, 5, 5}), noWorld);
  EXPECT_EQ(Call(F_PhysicsFixtureSetPolygonShape, {id}), "");  // needs no world
  // The polygon shape is set by now, so a missing shape cannot be what is reported here.
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 1, 1}), noWorld);
  m_room->m_pPhysicsWorld = world;
}

TEST_F(PhysicsFixtureTest, LengthsAreScaledIntoMetres) {
  const double id = NewId();
  const CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(int(id));
  EXPECT_EQ(Call(F_PhysicsFixtureSetEdgeShape, {id, 10, 20, 30, 40}), "");
  ASSERT_EQ(definition->Points().size(), 2u);
  // At 0.1 m per pixel the end point (30, 40) is stored as (3, 4).
  EXPECT_FLOAT_EQ(definition->Points()[1].x, 3);
  EXPECT_FLOAT_EQ(definition->Points()[1].y, 4);
  EXPECT_EQ(Call(F_PhysicsFixtureSetChainShape, {id, 0}), "");
  EXPECT_TRUE(definition->Points().empty());  // a new shape drops the points
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 50, -10}), "");
  EXPECT_FLOAT_EQ(definition->Points()[0].x, 5);
  EXPECT_FLOAT_EQ(definition->Points()[0].y, -1);
}

TEST_F(PhysicsFixtureTest, PointsGoOnlyToPolygonsOfUpToEightClockwisePointsAndChains) {
  const double id = NewId();
  const CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(int(id));
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 0, 0}),
            "physics_fixture_add_point called without shape having been set");
  EXPECT_EQ(Call(F_PhysicsFixtureSetPolygonShape, {id}), "");
  // A regular octagon, clockwise on screen (y grows downwards).
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees starting at (100, 0); the next point is about (70.7, 70.7), to the right
    // and further down the screen.
    const double a = i * M_PI / 4;
    EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 100 * std::cos(a), 100 * std::sin(a)}), "") << i;
  }
  // The ninth point is refused before it is stored, so the count stays at 8. A point in the wrong
  // order is treated differently: it raises an error but remains in the list.
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 50, 50}), kShapeMessage);
  EXPECT_EQ(definition->Points().size(), 8u);
  // Circles, boxes and edges take no points.
  const double shapes[][5] = {{id, 5}, {id, 5, 5}, {id, 0, 0, 5, 5}};
  EXPECT_EQ(Call(F_PhysicsFixtureSetCircleShape, {shapes[0][0], shapes[0][1]}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 1, 1}), kShapeMessage);
  EXPECT_EQ(Call(F_PhysicsFixtureSetBoxShape, {id, 5, 5}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 1, 1}), kShapeMessage);
  EXPECT_EQ(Call(F_PhysicsFixtureSetEdgeShape, {id, 0, 0, 5, 5}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 1, 1}), kShapeMessage);
  // Chains take any number.
  EXPECT_EQ(Call(F_PhysicsFixtureSetChainShape, {id, 1}), "");
  // Forty points, well past the polygon limit of 8. The x step of 10 px, or 1 m, keeps neighbours
  // well apart.
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, double(i * 10), double(i % 2)}), "");
  EXPECT_EQ(definition->Points().size(), 40u);
}

TEST_F(PhysicsFixtureTest, AnAntiClockwisePolygonFailsAtItsThirdPointWhichStays) {
  const double id = NewId();
  const CPhysicsFixture* definition = CPhysicsFixtureFactory::FindFixture(int(id));
  EXPECT_EQ(Call(F_PhysicsFixtureSetPolygonShape, {id}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 0, 0}), "");
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 10, 10}), "");
  // Three points are the fewest that show a direction. With y downwards, the edges (10, 10) and
  // (0, -10) have a cross product of -100, anti-clockwise; the clockwise square below starts with
  // (10, 0) and (0, 10), which give +100.
  EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, 10, 0}), "ERROR: The polygon shape for fixture " +
                                                             std::to_string(int(id)) +
                                                             " is concave or ordered anti-clockwise");
  EXPECT_EQ(definition->Points().size(), 3u);
  // Clockwise on screen passes.
  EXPECT_EQ(Call(F_PhysicsFixtureSetPolygonShape, {id}), "");
  // Setting the polygon shape again dropped the three earlier points, so the order is judged
  // afresh.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
    EXPECT_EQ(Call(F_PhysicsFixtureAddPoint, {id, x, y}), "");
}

// A definition that a binding refuses, with what is reported.
struct Refusal {
  const char* name;
  // A plain function pointer, which the table's lambdas convert to because they capture nothing.
  // They work on the definition itself and can store values, such as a NaN density, without
  // passing through a built-in.
  void (*make)(CPhysicsFixture* definition);
  const char* report;  // console text (physics_debug off), or the script error
  // True for refusals that throw even with physics_debug off: too few points, or no shape at all.
  // The others only print and make the binding return -1.
  bool scriptError;
};

// Console texts are given only as far as needed to tell the cases apart. The tiny box has extents
// above 0, but its corners lie 0.0002 m apart and count as one point, so it fails as a polygon and
// not for its extents.
const Refusal kRefusals[] = {
    {"zero box", [](CPhysicsFixture* d) { d->SetBoxShape(0, 1); }, "Physics: box half extents of 0 and 1",
     false},
    {"negative box", [](CPhysicsFixture* d) { d->SetBoxShape(-1, -1); }, "Physics: box half extents of -1",
     false},
    {"tiny box", [](CPhysicsFixture* d) { d->SetBoxShape(1e-4f, 1e-4f); },
     "Physics: a polygon with fewer than 3 distinct", false},
    {"nan box", [](CPhysicsFixture* d) { d->SetBoxShape(NAN, 1); }, "Physics: box half extents (nan, 1)",
     false},
    {"zero circle", [](CPhysicsFixture* d) { d->SetCircleShape(0); }, "Physics: a circle radius of 0", false},
    {"negative circle", [](CPhysicsFixture* d) { d->SetCircleShape(-2); }, "Physics: a circle radius of -2",
     false},
    {"infinite circle", [](CPhysicsFixture* d) { d->SetCircleShape(INFINITY); }, "Physics: circle radius inf",
     false},
    {"huge circle", [](CPhysicsFixture* d) { d->SetCircleShape(1e20f); }, "Physics: circle radius 1e+20",
     false},
    {"nan edge", [](CPhysicsFixture* d) { d->SetEdgeShape(0, 0, NAN, 1); }, "Physics: edge point (nan, 1)",
     false},
    {"empty polygon", [](CPhysicsFixture* d) { d->SetPolygonShape(); },
     "Too few vertices in polygon shape fixture for obj_a", true},
    {"two-point polygon",
     [](CPhysicsFixture* d) {
       d->SetPolygonShape();
       d->AddShapePoint(0, 0);
       d->AddShapePoint(1, 0);
     },
     "Too few vertices in polygon shape fixture for obj_a", true},
    {"welded polygon",
     [](CPhysicsFixture* d) {
       // The last two points are about 0.0014 m apart and merge into one, which leaves two
       // distinct points of the three.
       d->SetPolygonPoints({{0, 0}, {1, 0}, {1.001f, 0.001f}});
     },
     "Physics: a polygon with fewer than 3 distinct points", false},
    {"flat polygon",
     [](CPhysicsFixture* d) {
       // Four distinct points pass the count, but they enclose no area.
       d->SetPolygonPoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
     },
     "Physics: a polygon whose points lie on one line", false},
    {"one-point chain",
     [](CPhysicsFixture* d) {
       // An open chain needs two points for its single edge. The message speaks of a polygon for
       // chains too.
       d->SetChainShape(false);
       d->AddShapePoint(0, 0);
     },
     "Too few vertices in polygon shape fixture for obj_a", true},
    {"two-point loop",
     [](CPhysicsFixture* d) {
       // A loop needs three points: with two, the closing edge would run back over the first.
       d->SetChainShape(true);
       d->AddShapePoint(0, 0);
       d->AddShapePoint(1, 0);
     },
     "Too few vertices in polygon shape fixture for obj_a", true},
    {"chain points too close",
     [](CPhysicsFixture* d) {
       d->SetChainShape(false);
       d->AddShapePoint(0, 0);
       d->AddShapePoint(1, 0);
       // 0.004 m from the point before it, which is inside Box2D's linear slop of 0.005 m. The
       // indices in the report count from 0.
       d->AddShapePoint(1.004f, 0);
     },
     "Physics: chain points 1 and 2 lie within", false},
    {"nan density",
     [](CPhysicsFixture* d) {
       // A valid shape comes first, so that the density is the only thing left to refuse.
       d->SetBoxShape(1, 1);
       d->m_density = NAN;
     },
     "Physics: density nan", false},
    {"negative damping",
     [](CPhysicsFixture* d) {
       d->SetBoxShape(1, 1);
       d->m_linearDamping = -1;
     },
     "Physics: damping of -1 and 0", false},
    {"no shape", [](CPhysicsFixture*) {}, "No fixture shape data present for obj_a\n", true},
};

TEST_F(PhysicsFixtureTest, BindingsTheLibraryWouldStopOnAreRefused) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    CInstance* instance = Add(kA, 100, 100);
    CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
    r.make(definition);
    // Made anew for each row, so the count below covers this binding alone.
    ConsoleCapture console;
    std::string error;
    // Starts at 0, a valid fixture index, so the check for -1 passes only if Bind returned it or
    // threw.
    int index = 0;
    try {
      index = Bind(definition, instance);
    } catch (const QJKZLException& e) {
      error = e.message();
      index = -1;
    }
    EXPECT_EQ(index, -1);
    EXPECT_EQ(instance->PhysicsObject(), nullptr);
    if (r.scriptError) {
      // Script errors are compared whole, whereas console output is searched for the row's text,
      // which must turn up exactly once.
      EXPECT_EQ(error, r.report);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(console.Count(r.report), 1);
    }
    m_room->ClearInstances();
  }
  // Counts bodies in the library's world after all rows, which would reveal one created before its
  // refusal and then left over.
  EXPECT_EQ(World()->World()->GetBodyCount(), 0);
}

TEST_F(PhysicsFixtureTest, WithPhysicsDebugARefusalIsAScriptError) {
  CInstance* instance = Add(kA, 100, 100);
  CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
  definition->SetCircleShape(0);
  EXPECT_EQ(Call(F_PhysicsDebug, {1}), "");
  try {
    Bind(definition, instance);
    // Reached only if Bind returns; with debugging on, the refusal that otherwise prints has to
    // throw.
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& e) {
    EXPECT_EQ(std::string(e.message()), "Physics: a circle radius of 0 (must be greater than 0)");
  }
}

TEST_F(PhysicsFixtureTest, ChainsCollideFromBothSides) {
  // Without gravity the boxes keep to the horizontal line through the middle of the walls.
  World()->SetGravity(0, 0);
  // A closed square chain (0.1 m/px: 20 px a side) and a box inside it
  // moving right, and one outside it moving left.
  CInstance* walls = Add(kFirstKind, 200, 200);
  CPhysicsFixture* chain = CPhysicsFixtureFactory::CreateFixture();
  chain->SetChainShape(true);
  for (auto [x, y] : {std::pair{-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}})
    chain->AddShapePoint(x, y);
  ASSERT_EQ(Bind(chain, walls), 0);
  // Four points make four edges because the loop adds the closing one; left open, the chain would
  // have three.
  EXPECT_EQ(walls->PhysicsObject()->Fixture(0)->fixtures.size(), 4u);
  CInstance* inside = Add(kFirstKind, 200, 200);
  CInstance* outside = Add(kFirstKind, 260, 200);
  Bind(BoxDefinition(2, 2, 1), inside);
  Bind(BoxDefinition(2, 2, 1), outside);
  Body(inside)->SetLinearVelocity(b2Vec2(3, 0));
  Body(outside)->SetLinearVelocity(b2Vec2(-3, 0));
  for (int i = 0; i < 60; ++i) Update();
  // At 3 m/s the inner box would cover 30 px in these 60 updates and end at 230, so the wall at
  // 220 must have stopped it.
  EXPECT_LT(inside->i_x, 220);
  EXPECT_GT(outside->i_x, 220);
}

}  // namespace
}  // namespace physics_test
