// Contacts as collision events: one record per pair per update, merged over
// the sub-steps, sensors at the start of an overlap, the dispatch order,
// marked instances and the queries of the running collision.
#include <algorithm>
#include <map>

#include "Files/Physics/PhysicsContacts.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

// The full warning line with its line break, as the console capture counts it.
const char kTooMany[] = "WARNING: Too many manifolds in collision\n";

// Collision events land in Hits(), one entry for each side of a pair. Tests let boxes settle
// first, clear the hits, run one more Update and look at what that single update raised. A test
// can also set OnCollision to act or ask questions while an event is running.
class PhysicsContactsTest : public PhysicsGame {
 protected:
  // A box resting on the ground after a few updates; the hits cleared.
  CInstance* RestingBox(float x = 100) {
    CInstance* box = Add(kBox, x, 390);
    // The ground is made once and shared, so a second call puts another box on the same ground.
    // Its five updates also move the earlier box, and the clear below drops the hits of both.
    if (m_ground == nullptr) m_ground = Add(kGround, 320, 410);
    for (int i = 0; i < 5; ++i) Update();
    Hits().clear();
    return box;
  }
  // The hits whose instance is this one.
  std::vector<Hit> HitsOf(const CInstance* instance) const {
    std::vector<Hit> found;
    for (const Hit& hit : Hits()) {
      if (hit.self == instance->i_id) found.push_back(hit);
    }
    return found;
  }
  CInstance* m_ground = nullptr;
};

TEST_F(PhysicsContactsTest, ARestingPairGivesOneEventPairCountingPointsOverItsSubSteps) {
  // The world steps 60 times a second at the least speed here, so 120 means 2 sub-steps in an
  // update and 600 means 10. A flat box gives 2 points a manifold. A record stores 8 manifolds, so
  // 10 reports leave 16 points and 2 warnings.
  struct Case {
    int speed;
    int points;    // 2 per stored manifold
    int warnings;  // reports past the 8th
  } cases[] = {{60, 2, 0}, {120, 4, 0}, {600, 16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    World()->m_updateSpeed = c.speed;
    CInstance* box = RestingBox();
    // The capture starts after the box has settled, so warnings from those earlier updates are not
    // counted.
    ConsoleCapture console;
    Update();
    ASSERT_EQ(Hits().size(), 2u);
    EXPECT_EQ(console.Count(kTooMany), c.warnings);
    const Hit& first = Hits()[0];
    const Hit& second = Hits()[1];
    EXPECT_EQ(first.self, second.other);
    EXPECT_EQ(first.other, second.self);
    EXPECT_EQ(first.subtype, first.self == box->i_id ? kGround : kBox);
    for (const Hit& hit : Hits()) {
      EXPECT_EQ(hit.points, c.points);
      ASSERT_TRUE(hit.hasPoint0);
      // The box's underside and the ground's top meet at 390 + 10 = 400.
      EXPECT_NEAR(hit.y0, 400, 0.5f);
      ASSERT_TRUE(hit.hasNormal0);
      // Each side reads the normal pointing towards the other.
      EXPECT_NEAR(hit.ny0, hit.self == box->i_id ? 1.0f : -1.0f, 1e-4f);
      EXPECT_NEAR(hit.nx0, 0.0f, 1e-4f);
    }
    m_room->ClearInstances();
    // The ground went with the other instances, and RestingBox makes a new one only when this
    // pointer is null.
    m_ground = nullptr;
  }
}

TEST_F(PhysicsContactsTest, PointQueriesEndAtTheTotalAndAnswerNothingOutsideAnEvent) {
  World()->m_updateSpeed = 120;
  CInstance* box = RestingBox();
  std::vector<std::pair<bool, bool>> lastAndPastEnd;
  OnCollision() = [&](CInstance* self, CInstance*) {
    // The marker value -7 shows whether a refused query wrote to its outputs.
    float x = -7, y = -7;
    const int total = World()->GetCurrentContactPointCount(self);
    const bool last = World()->GetCurrentContactPosition(self, total - 1, &x, &y);
    x = y = -7;
    // The chain stops at the first true answer, but all three queries should be refused, so all of
    // them run. Valid indexes go from 0 to total - 1.
    const bool pastEnd = World()->GetCurrentContactPosition(self, total, &x, &y) ||
                         World()->GetCurrentContactNormal(self, total, &x, &y) ||
                         World()->GetCurrentContactPosition(self, -1, &x, &y);
    EXPECT_EQ(x, -7);  // untouched
    lastAndPastEnd.emplace_back(last, pastEnd);
  };
  Update();
  ASSERT_EQ(lastAndPastEnd.size(), 2u);
  for (auto [last, pastEnd] : lastAndPastEnd) {
    EXPECT_TRUE(last);
    EXPECT_FALSE(pastEnd);
  }
  float x, y;
  // The update is over and no collision is running, so the same box that just had points now
  // reports none.
  EXPECT_EQ(World()->GetCurrentContactPointCount(box), 0);
  EXPECT_FALSE(World()->GetCurrentContactPosition(box, 0, &x, &y));
}

TEST_F(PhysicsContactsTest, ASensorGivesOnePairWhenTheOverlapStartsWithoutPoints) {
  // Without gravity the body stays where it is, inside the static sensor. The overlap then starts
  // only once, and the later updates must raise nothing.
  World()->SetGravity(0, 0);
  CInstance* sensor = Add(kA, 100, 100);
  CInstance* body = Add(kB, 105, 100);
  CPhysicsFixture* sensing = BoxDefinition(10, 10, 0);
  sensing->m_sensor = true;
  Bind(sensing, sensor);
  Bind(BoxDefinition(10, 10, 1), body);
  Update();
  ASSERT_EQ(Hits().size(), 2u);
  // Which side comes first is left open: whichever hit belongs to the sensor, the other must
  // belong to the body.
  EXPECT_EQ(Hits()[0].self == sensor->i_id ? Hits()[1].self : Hits()[0].self, body->i_id);
  for (const Hit& hit : Hits()) {
    EXPECT_EQ(hit.points, 0);
    EXPECT_FALSE(hit.hasPoint0);
    EXPECT_FALSE(hit.hasNormal0);
  }
  Hits().clear();
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_TRUE(Hits().empty());
}

TEST_F(PhysicsContactsTest, AMarkedInstanceStopsBothEventsOfItsPair) {
  CInstance* a = RestingBox(100);
  CInstance* b = RestingBox(500);
  // Whichever pair goes first marks the other box: its pair raises nothing.
  OnCollision() = [&](CInstance* self, CInstance* other) {
    for (CInstance* box : {a, b}) {
      if (box != self && box != other) box->i_flags |= INSTANCE_MARKED;
    }
  };
  Update();
  EXPECT_EQ(Hits().size(), 2u);
  a->i_flags &= ~INSTANCE_MARKED;
  b->i_flags &= ~INSTANCE_MARKED;
}

TEST_F(PhysicsContactsTest, ABodyDestroyedDuringTheDispatchLeavesItsRecordUnread) {
  CInstance* a = RestingBox(100);
  CInstance* b = RestingBox(500);
  // Same setup, but here the other box's body goes while its contact record is still waiting. The
  // record must be passed over without touching the destroyed body.
  OnCollision() = [&](CInstance* self, CInstance* other) {
    for (CInstance* box : {a, b}) {
      if (box != self && box != other) box->DestroyPhysicsBody(m_room.get());
    }
  };
  Update();
  EXPECT_EQ(Hits().size(), 2u);
  EXPECT_TRUE(a->PhysicsObject() == nullptr || b->PhysicsObject() == nullptr);
}

using EntryPair = std::pair<PhysicsFixtureEntry*, PhysicsFixtureEntry*>;
// The library may report the same pair with its sides in either order. Sorting by address gives
// one key for both.
EntryPair Ordered(PhysicsFixtureEntry* a, PhysicsFixtureEntry* b) {
  return a < b ? EntryPair(a, b) : EntryPair(b, a);
}

// Reports straight from a library world into a stack, to see the order.
class RecordingListener : public b2ContactListener {
 public:
  explicit RecordingListener(ContactsStack* stack) : m_stack(stack) {}
  void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
    const EntryPair key =
        Ordered(Physics_EntryOf(contact->GetFixtureA()), Physics_EntryOf(contact->GetFixtureB()));
    // A pair is reported again in later steps, and only its first report counts for the order.
    if (std::find(firstReports.begin(), firstReports.end(), key) == firstReports.end())
      firstReports.push_back(key);
    m_stack->Push(contact);
  }
  std::vector<EntryPair> firstReports;

 private:
  ContactsStack* m_stack;
};

TEST(PhysicsContactsStack, RecordsComeBackInReverseOrderOfTheirFirstReport) {
  b2World world(b2Vec2(0, 10));
  ContactsStack stack;
  RecordingListener listener(&stack);
  world.SetContactListener(&listener);
  PhysicsFixtureEntry entries[4];
  auto add = [&](int i, b2BodyType type, float x, float y, float hw, float hh) {
    b2BodyDef body;
    body.type = type;
    body.position.Set(x, y);
    b2PolygonShape box;
    box.SetAsBox(hw, hh);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1;
    // The library hands this pointer back with the contact, and Physics_EntryOf reads the entry
    // from it.
    fixture.userData.pointer = reinterpret_cast<uintptr_t>(&entries[i]);
    world.CreateBody(&body)->CreateFixture(&fixture);
  };
  // The ground's top is at y = 9. Boxes 1 and 2 stand on it, and box 3 stands on box 2 at y = 8.
  // That makes three touching pairs: 0-1, 0-2 and 2-3.
  add(0, b2_staticBody, 0, 10, 50, 1);
  add(1, b2_dynamicBody, -10, 8.5f, 0.5f, 0.5f);
  add(2, b2_dynamicBody, 10, 8.5f, 0.5f, 0.5f);
  add(3, b2_dynamicBody, 10, 7.5f, 0.5f, 0.5f);
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60, 10, 10);
  ASSERT_EQ(listener.firstReports.size(), 3u);
  EXPECT_EQ(stack.Count(), 3);
  // The test before the decrement visits 2, 1, 0 and ends without the unsigned index wrapping
  // below zero.
  for (size_t i = listener.firstReports.size(); i-- > 0;) {
    PhysicsContactRecord* record = stack.Pop();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Ordered(record->a, record->b), listener.firstReports[i]);
    // One manifold a solve; a step may solve a pair twice (time of impact).
    EXPECT_GE(record->manifoldCount, 3);
  }
  // Popping an empty stack gives null, which is how a reader knows it is done.
  EXPECT_EQ(stack.Pop(), nullptr);
  // The listener was declared after the world and is destroyed before it, so it is detached first.
  world.SetContactListener(nullptr);
}

TEST(PhysicsContactsStack, AnInvalidatedBindingIsClearedFromEveryRecord) {
  b2World world(b2Vec2(0, 10));
  ContactsStack stack;
  RecordingListener listener(&stack);
  world.SetContactListener(&listener);
  PhysicsFixtureEntry ground, box;
  b2BodyDef definition;
  b2PolygonShape shape;
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  shape.SetAsBox(50, 1);
  fixture.userData.pointer = reinterpret_cast<uintptr_t>(&ground);
  definition.position.Set(0, 10);
  world.CreateBody(&definition)->CreateFixture(&fixture);
  // Shape and definitions can be reused for the second body because CreateFixture makes its own
  // copy of the shape.
  shape.SetAsBox(0.5f, 0.5f);
  fixture.userData.pointer = reinterpret_cast<uintptr_t>(&box);
  definition.type = b2_dynamicBody;
  definition.position.Set(0, 8.5f);
  world.CreateBody(&definition)->CreateFixture(&fixture);
  world.Step(1.0f / 60, 10, 10);
  ASSERT_EQ(stack.Count(), 1);
  // The record stays on the stack with the lost side set to null and the ground still in place.
  // Either side may be the lost one, as the library chooses which fixture is A.
  stack.Invalidate(&box);
  PhysicsContactRecord* record = stack.Pop();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->a == nullptr || record->b == nullptr);
  EXPECT_TRUE(record->a == &ground || record->b == &ground);
  world.SetContactListener(nullptr);
}

}  // namespace
}  // namespace physics_test
