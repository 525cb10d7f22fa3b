// Bodies and collision categories: categories from the objects' collision
// events, their 32-bit masks past the library's 16 filter bits, body types,
// further fixtures, the bind built-ins and the runner's own bodies.
#include <cmath>

#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsInstall.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

using PhysicsBodiesTest = PhysicsGame;

TEST_F(PhysicsBodiesTest, AnObjectWithoutCollisionEventsCollidesWithNothing) {
  Add(kGround, 320, 410);
  CInstance* plain = Add(kPlain, 100, 380);
  // Bind returns the index of the fixture it added, so 0 means the first fixture of a new body. A
  // refused fixture gives -1.
  ASSERT_EQ(Bind(BoxDefinition(10, 10, 1), plain), 0);
  const PhysicsFixtureEntry* entry = plain->PhysicsObject()->Fixture(0);
  EXPECT_EQ(entry->category, 0u);
  EXPECT_EQ(entry->mask, 0u);
  // Without a category both filter words stay 0, so nothing can match this body, not even the
  // ground below it.
  EXPECT_EQ(plain->PhysicsObject()->m_category, -1);
  for (int i = 0; i < 90; ++i) Update();
  EXPECT_GT(plain->i_y, 440);  // fell through the ground
}

TEST_F(PhysicsBodiesTest, CollidingObjectsGetCategoriesHoldingEachOthersBit) {
  CInstance* a = Add(kA, 100, 100);
  CInstance* b = Add(kB, 200, 100);
  Bind(BoxDefinition(5, 5, 1), a);
  // When the first box is bound, the second object has no category yet. Binding the second must
  // therefore also widen the mask already stored with the first body, or the pair would match from
  // one side only.
  Bind(BoxDefinition(5, 5, 1), b);
  const int ca = World()->GetCollisionCategory(kA), cb = World()->GetCollisionCategory(kB);
  ASSERT_GE(ca, 0);
  ASSERT_GE(cb, 0);
  EXPECT_NE(ca, cb);
  EXPECT_NE(World()->Category(ca).mask & World()->Category(cb).bit, 0u);
  EXPECT_NE(World()->Category(cb).mask & World()->Category(ca).bit, 0u);
  // The body made first sees the mask grown by the second.
  EXPECT_EQ(a->PhysicsObject()->Fixture(0)->mask, uint32_t(World()->Category(ca).mask));
  EXPECT_EQ(b->PhysicsObject()->Fixture(0)->category, uint32_t(World()->Category(cb).bit));
}

TEST_F(PhysicsBodiesTest, AChildWithItsParentsPairCountSharesItsCategory) {
  CInstance* parent = Add(kParent, 100, 100);
  CInstance* child = Add(kChild, 200, 100);
  Bind(BoxDefinition(5, 5, 1), parent);
  Bind(BoxDefinition(5, 5, 1), child);
  EXPECT_EQ(parent->PhysicsObject()->m_category, child->PhysicsObject()->m_category);
  // The child's body carries the parent's category, while the child object has none registered
  // under its own index. Sharing like this saves one of the 32 categories a world can hold.
  EXPECT_EQ(World()->GetCollisionCategory(kChild), -1);
}

TEST_F(PhysicsBodiesTest, TwentyKindsKeepApartPastTheLibrarysSixteenFilterBits) {
  // Each kind: a dynamic box dropped on a floor of its own kind, and a box
  // of the next kind dropped on the same floor, which passes through it.
  constexpr int kKinds = 20;
  std::vector<CInstance*> own, foreign;
  for (int k = 0; k < kKinds; ++k) {
    // Floors are 50 px wide and 60 px apart, so neighbours do not touch. On a floor at x, the own
    // box covers x - 22 to x - 2 and the foreign one x + 2 to x + 22, which keeps the boxes clear
    // of each other.
    const float x = 30.0f + 60.0f * k;
    CInstance* floor = Add(kFirstKind + k, x, 410);
    Bind(BoxDefinition(25, 10, 0), floor);
    own.push_back(Add(kFirstKind + k, x - 12, 380));
    Bind(BoxDefinition(10, 10, 1), own.back());
  }
  // The foreign boxes come in a second loop, after all 20 categories have been made in order. The
  // modulo gives the last floor a box of the first kind.
  for (int k = 0; k < kKinds; ++k) {
    foreign.push_back(Add(kFirstKind + (k + 1) % kKinds, 30.0f + 60.0f * k + 12, 380));
    Bind(BoxDefinition(10, 10, 1), foreign.back());
  }
  for (int i = 0; i < 60; ++i) Update();
  for (int k = 0; k < kKinds; ++k) {
    // The floor's top is at 410 - 10 = 400, so a box of half height 10 that lands rests at 390. A
    // foreign box must be well below that. Kinds 16 to 19 have no bit of their own in the
    // library's 16-bit filter, so they show whether the wider masks are used.
    EXPECT_NEAR(own[k]->i_y, 390, 1) << "kind " << k;
    EXPECT_GT(foreign[k]->i_y, 430) << "kind " << k;
  }
  // Categories are numbered from 0 in the order in which objects are first bound.
  EXPECT_EQ(World()->GetCollisionCategory(kFirstKind + 19), 19);
}

TEST_F(PhysicsBodiesTest, The33rdCategoryRaisesAndIsNotMade) {
  // A category takes one bit of a 32-bit mask, so 32 kinds use them up.
  for (int k = 0; k < 32; ++k)
    ASSERT_EQ(Bind(BoxDefinition(5, 5, 1), Add(kFirstKind + k, 20.0f * k, 100)), 0);
  CInstance* last = Add(kFirstKind + 32, 700, 100);
  // A try block instead of EXPECT_THROW, because the message itself is compared.
  try {
    Bind(BoxDefinition(5, 5, 1), last);
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& e) {
    EXPECT_EQ(
        std::string(e.message()),
        "Unable to assign a collision category for object obj_kind_32.\nConsider using parenting to reduce "
        "collision overheads where possible.");
  }
  // The error must leave no half-made body on the instance.
  EXPECT_EQ(last->PhysicsObject(), nullptr);
}

TEST_F(PhysicsBodiesTest, TheBodyTypeFollowsDensityThenTheKinematicFlag) {
  // Density decides first: above 0 the body is dynamic whatever the flag says. Only at density 0
  // does the flag choose between kinematic and static.
  struct Case {
    float density;
    bool kinematic;
    b2BodyType want;
  } cases[] = {{0, false, b2_staticBody},
               {0, true, b2_kinematicBody},
               {1, true, b2_dynamicBody},
               {1, false, b2_dynamicBody}};
  for (const Case& c : cases) {
    // A new instance for each case, since a further definition on an existing body adds a fixture
    // and leaves the type alone.
    CInstance* instance = Add(kA, 100, 100);
    CPhysicsFixture* definition = BoxDefinition(5, 5, c.density);
    definition->m_kinematic = c.kinematic;
    Bind(definition, instance);
    EXPECT_EQ(Body(instance)->GetType(), c.want) << c.density << " " << c.kinematic;
  }
}

TEST_F(PhysicsBodiesTest, ASecondDefinitionAddsFixtureOneWithoutChangingTheType) {
  CInstance* instance = Add(kA, 100, 100);
  instance->i_imageangle = 90;
  EXPECT_EQ(Bind(BoxDefinition(5, 5, 0), instance), 0);
  // The second definition has density 1, which would make a new body dynamic. Here it only adds a
  // fixture, returns index 1 and leaves the one static body as it is.
  EXPECT_EQ(World()->CreateBody(BoxDefinition(2, 2, 1), instance, 10, 0, false), 1);
  EXPECT_EQ(Body(instance)->GetType(), b2_staticBody);
  EXPECT_EQ(World()->World()->GetBodyCount(), 1);
  // The offset turns with the image angle: 10 px right at 90° is 10 px up.
  const b2Shape* added = instance->PhysicsObject()->Fixture(1)->fixtures[0]->GetShape();
  b2AABB box;
  // With an identity transform the box comes out in the body's own coordinates. The 10 px offset
  // is 1 m, and as y grows downwards, up is -1.
  added->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
  EXPECT_NEAR(box.GetCenter().x, 0, 1e-5f);
  EXPECT_NEAR(box.GetCenter().y, -1, 1e-5f);
  // Asking one past the last fixture gives null.
  EXPECT_EQ(instance->PhysicsObject()->Fixture(2), nullptr);
}

TEST_F(PhysicsBodiesTest, BindBuiltinsVisitTheTargetAndReportErrors) {
  CInstance* first = Add(kA, 100, 100);
  CInstance* second = Add(kA, 200, 100);
  CInstance* marked = Add(kA, 300, 100);
  // A marked instance still belongs to the object but must be passed over when the object is the
  // target.
  marked->i_flags |= INSTANCE_MARKED;
  const double id = BoxDefinition(5, 5, 1)->Id();
  RValue result;
  // One definition serves both unmarked instances and is used again below, so binding does not use
  // it up.
  EXPECT_EQ(Call(F_PhysicsFixtureBind, {id, double(kA)}, &result), "");
  EXPECT_EQ(result.val, 0);
  EXPECT_NE(first->PhysicsObject(), nullptr);
  EXPECT_NE(second->PhysicsObject(), nullptr);
  EXPECT_EQ(marked->PhysicsObject(), nullptr);
  EXPECT_EQ(Call(F_PhysicsFixtureBindExt, {id, double(first->i_id), 5, 5}, &result), "");
  // The first instance already has fixture 0, so this one is number 1.
  EXPECT_EQ(result.val, 1);
  EXPECT_EQ(Call(F_PhysicsFixtureBind, {id, double(kB)}, &result), "");  // no instances
  // A target without instances is no error: the text stays empty and only the -1 tells.
  EXPECT_EQ(result.val, -1);
  EXPECT_EQ(Call(F_PhysicsFixtureBind, {99999, double(kA)}, &result), "The physics fixture does not exist");
  CPhysicsWorld* world = m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  EXPECT_EQ(Call(F_PhysicsFixtureBind, {id, double(kA)}, &result),
            "Cannot bind a fixture if no physics world exists for the current room");
  m_room->m_pPhysicsWorld = world;
  marked->i_flags &= ~INSTANCE_MARKED;
}

TEST_F(PhysicsBodiesTest, TheRunnersOwnBodiesFollowTheObjectAndKeepTheInstanceInPlace) {
  World()->SetGravity(0, 0);
  // No Bind here: adding an instance of this object gives it a body straight away.
  CInstance* box = Add(kBox, 100, 100);
  ASSERT_NE(box->PhysicsObject(), nullptr);
  EXPECT_EQ(Body(box)->GetType(), b2_dynamicBody);
  EXPECT_NEAR(Body(box)->GetMass(), 4.0f, 1e-4f);  // 2 m × 2 m at density 1
  // A circle with its centre off the origin is a body with a visual offset.
  PhysicsFixtureSpec spec;
  spec.circle = true;
  spec.radius = 0.5f;
  spec.offsetX = -10;
  spec.offsetY = 0;
  spec.density = 1;
  CInstance* wheel = Add(kA, 200, 200);
  wheel->i_imageangle = 30;
  // This definition marks the current id, so the temporary one made inside the next call would get
  // the id after it. Finding nothing under that id shows that it was removed again.
  const int before = CPhysicsFixtureFactory::CreateFixture()->Id();
  Physics_CreateObjectBody(World(), spec, wheel);
  ASSERT_NE(wheel->PhysicsObject(), nullptr);
  EXPECT_EQ(wheel->PhysicsObject()->m_visualOffset, b2Vec2(-10, 0));
  EXPECT_EQ(CPhysicsFixtureFactory::FindFixture(before + 1), nullptr);  // the temporary definition is gone
  Update();
  // The body sits away from the instance's origin, at an offset that turns with the image angle of
  // 30. Update must take that offset out again when it writes the position back, or the wheel
  // would jump by up to 10 px.
  EXPECT_NEAR(wheel->i_x, 200, 1e-3f);
  EXPECT_NEAR(wheel->i_y, 200, 1e-3f);
  EXPECT_NEAR(wheel->i_imageangle, 30, 1e-3f);
  // An object polygon of more than 8 points gets no body.
  PhysicsFixtureSpec many;
  // Nine points as x, y pairs, 18 numbers in one flat list. Steps of 0.6 rad end at 4.8, short of
  // a full turn, so no point repeats.
  for (int i = 0; i < 9; ++i) {
    many.points.push_back(std::cos(i * 0.6f));
    many.points.push_back(std::sin(i * 0.6f));
  }
  CInstance* round = Add(kA, 300, 300);
  EXPECT_THROW(Physics_CreateObjectBody(World(), many, round), QJKZLException);
  EXPECT_EQ(round->PhysicsObject(), nullptr);
}

TEST_F(PhysicsBodiesTest, AFixtureTooFarFromItsBodyForTheLibrarysMassIsRefused) {
  CInstance* instance = Add(kA, 0, 0);
  ConsoleCapture console;
  // A 1 px circle 10000 m away: its own inertia drowns in the rounding of
  // the offset's, and the library's subtraction would leave none.
  CPhysicsFixture* definition = CPhysicsFixtureFactory::CreateFixture();
  definition->SetCircleShape(0.1f);
  definition->m_density = 1;
  // 1e5 px is 10000 m. Per unit of mass the offset adds 1e8 to the inertia, while the circle's own
  // share is 0.1 * 0.1 / 2 = 0.005. Floats near 1e8 are 8 apart, so the small share vanishes.
  EXPECT_EQ(World()->CreateBody(definition, instance, 1e5f, 0, false), -1);
  EXPECT_EQ(instance->PhysicsObject(), nullptr);
  EXPECT_EQ(console.Count("Physics: a fixture whose mass the library cannot place"), 1);
  // A density so small that the library's inverse mass and inertia overflow.
  CPhysicsFixture* feather = BoxDefinition(10, 1, 2e-38f);
  EXPECT_EQ(Bind(feather, instance), -1);
  EXPECT_EQ(instance->PhysicsObject(), nullptr);
  // The capture runs through the whole test, so the count includes the first refusal.
  EXPECT_EQ(console.Count("Physics: a fixture whose mass the library cannot place"), 2);
}

TEST_F(PhysicsBodiesTest, ADeletedWorldLetsGoOfEveryBody) {
  CInstance* box = Add(kBox, 100, 100);
  ASSERT_NE(box->PhysicsObject(), nullptr);
  // Deleting the world must clear the body pointer held by the instance, which would otherwise
  // point at freed memory. The room's own pointer is reset by hand so that nothing later uses the
  // deleted world.
  delete m_room->m_pPhysicsWorld;
  m_room->m_pPhysicsWorld = nullptr;
  EXPECT_EQ(box->PhysicsObject(), nullptr);
}

}  // namespace
}  // namespace physics_test
