/*
 * Builds object records in memory, writes them as game data, loads them and checks the object
 * table that results. A record's position in ObjectListSpec is its object index, and parents are
 * named by that index. LoadObjects writes the list into the fixture's image and runs the loader on
 * it; the checks then go through Object_Data and the event lookups. Two tests take over part of
 * that path: one damages the written bytes before loading, the other sends a whole file through
 * the chunk dispatcher. The table, the assertion handler and Argument_Relative are global, so
 * tests that change the last two put them back.
 */
#include <cmath>
#include <string>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptException.h"
#include "ObjectTestSupport.h"
#include "tools/gamedata/HeaderWriter.h"

namespace {

using gamedata::EventSpec;
using gamedata::ObjectListSpec;
using gamedata::ObjectSpec;
using object_test::LoadObjects;
using object_test::Named;
using object_test::ObjectTest;
using runner_test::ConsoleCapture;

TEST_F(ObjectTest, WriterRecordsLoadBackFieldForField) {
  // Wall's fields mostly get values unlike one another, so that a field read from the wrong place
  // shows up as a mismatch.
  ObjectSpec a = Named("obj_wall");
  a.spriteIndex = 4;
  a.visible = false;
  a.solid = true;
  a.persistent = true;
  a.managed = true;
  a.depth = -20;
  a.maskIndex = 7;
  a.usesPhysics = true;
  a.isSensor = true;
  a.shape = 2;
  a.density = 0.75f;
  a.restitution = 0.25f;
  a.group = -3;
  a.linearDamping = 0.5f;
  a.angularDamping = 0.125f;
  a.friction = 0.9f;
  a.awake = false;
  a.kinematic = true;
  a.points = {{0, 0}, {16, 0}, {16, 8}};
  // An event is given as type, subtype and code entry. The last two must both load without code:
  // one has entry -1, the other has the fourth value set, which overrides its entry 13.
  a.events = {{0, 0, 11}, {3, 2, 12}, {7, 10, -1}, {8, 0, 13, true}};
  ObjectSpec b = Named("obj_player", 0);
  ObjectListSpec list;
  list.objects = {a, b};
  // The capture has to exist before the load, because the collision timing message checked at the
  // end is printed while loading.
  ConsoleCapture console;
  ASSERT_TRUE(LoadObjects(list, 15, image));

  CObjectKZ* wall = Object_Data(0);
  ASSERT_NE(wall, nullptr);
  EXPECT_STREQ(wall->m_pName, "obj_wall");
  EXPECT_EQ(wall->m_SpriteIndex, 4);
  EXPECT_EQ(wall->m_Depth, -20);
  EXPECT_EQ(wall->m_MaskIndex, 7);
  EXPECT_EQ(wall->m_ParentIndex, -1);
  // Only the low eight bits are compared. OBJECT_VISIBLE must be missing because the record has
  // visible set to false; the constructed and expanded bits have no field in the record and come
  // from the load itself.
  EXPECT_EQ(wall->m_Flags & 0xFF, OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_MANAGED | OBJECT_CONSTRUCTED |
                                      OBJECT_COLLISIONS_EXPANDED);
  EXPECT_TRUE(g_AnyManagedObject);
  EXPECT_TRUE(wall->m_UsesPhysics);
  EXPECT_TRUE(wall->m_IsSensor);
  EXPECT_EQ(wall->m_Shape, 2);
  EXPECT_FLOAT_EQ(wall->m_Density, 0.75f);
  EXPECT_FLOAT_EQ(wall->m_Restitution, 0.25f);
  EXPECT_EQ(wall->m_Group, -3);
  EXPECT_FLOAT_EQ(wall->m_LinearDamping, 0.5f);
  EXPECT_FLOAT_EQ(wall->m_AngularDamping, 0.125f);
  EXPECT_FLOAT_EQ(wall->m_Friction, 0.9f);
  EXPECT_FALSE(wall->m_Awake);
  EXPECT_TRUE(wall->m_Kinematic);
  ASSERT_EQ(wall->m_PointCount, 3);
  // Points are stored flat as x, y pairs, so point i sits at 2i and 2i + 1. The third point, (16,
  // 8), is therefore at 4 and 5.
  EXPECT_FLOAT_EQ(wall->m_pPhysicsPoints[4], 16.0f);
  EXPECT_FLOAT_EQ(wall->m_pPhysicsPoints[5], 8.0f);

  // Code entries: the first action's code index; -1 or no action gives no code.
  CEvent* create = wall->GetEventDirect(EVENT_CREATE, 0);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(create->m_pCode, nullptr);
  EXPECT_EQ(create->m_pCode->m_index, 11u);
  EXPECT_EQ(create->m_OwnerObject, 0);
  ASSERT_NE(wall->GetEventDirect(EVENT_STEP, 2), nullptr);
  EXPECT_EQ(wall->GetEventDirect(EVENT_STEP, 2)->m_pCode->m_index, 12u);
  // The event itself must exist even though it has no code, so a caller has to check m_pCode
  // separately from the event pointer.
  ASSERT_NE(wall->GetEventDirect(EVENT_OTHER, 10), nullptr);
  EXPECT_EQ(wall->GetEventDirect(EVENT_OTHER, 10)->m_pCode, nullptr);
  ASSERT_NE(wall->GetEventDirect(EVENT_DRAW, 0), nullptr);
  EXPECT_EQ(wall->GetEventDirect(EVENT_DRAW, 0)->m_pCode, nullptr);
  // Wall has a step event of subtype 2 only. A lookup of subtype 0 must not settle for it, and
  // there is no parent to supply one.
  EXPECT_FALSE(wall->HasEventRecursive(EVENT_STEP, 0));

  CObjectKZ* player = Object_Data(1);
  ASSERT_NE(player, nullptr);
  // The record holds parent index 0; after the load it has become a pointer to that object.
  EXPECT_EQ(player->m_pParent, wall);
  // Player's record sets only a name and a parent, so this is what a default record loads as:
  // visible, with the two bits the load adds.
  EXPECT_EQ(player->m_Flags & 0xFF, OBJECT_VISIBLE | OBJECT_CONSTRUCTED | OBJECT_COLLISIONS_EXPANDED);
  EXPECT_TRUE(console.Has("Collision Event time(microsecs)="));

  // A game started after this one must not inherit the managed-object pairs.
  FINALIZE_Object_Main();
  EXPECT_FALSE(g_AnyManagedObject);
}

TEST_F(ObjectTest, TableAnswersLookupsAndHoldsTheDummyObject) {
  ObjectListSpec list;
  list.objects = {Named("a"), Named("gap"), Named("c")};
  // This list runs parallel to objects. The middle record is written as missing but still uses up
  // index 1, so "c" stays at index 2.
  list.absent = {false, true, false};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  // n records give n + 1 indices; the last is the dummy object.
  EXPECT_EQ(g_ObjectNumber, 4);
  EXPECT_EQ(g_DummyObjectIndex, 3);
  EXPECT_STREQ(Object_Name(3), "__QJInternalObject__3");
  EXPECT_EQ(Object_Find("__QJInternalObject__3"), 3);
  EXPECT_TRUE(Object_Exists(0));
  EXPECT_FALSE(Object_Exists(1));
  EXPECT_EQ(Object_Data(1), nullptr);
  EXPECT_STREQ(Object_Name(1), "<undefined>");
  EXPECT_STREQ(Object_Name(-1), "<undefined>");
  EXPECT_EQ(Object_Find("c"), 2);
  EXPECT_EQ(Object_Find("gap"), -1);
  std::vector<int> listed;
  Object_List(listed);
  // The listing leaves out both the empty slot 1 and the dummy at 3, although the dummy can be
  // found by name.
  EXPECT_EQ(listed, (std::vector<int>{0, 2}));
  EXPECT_TRUE(Object_Delete(2));
  EXPECT_TRUE(Object_Delete(2));  // success even when there is none
  EXPECT_FALSE(Object_Exists(2));
  FINALIZE_Object_Main();
  // Lookups stay legal after the table is gone and answer as they do for an empty slot. The
  // fixture's TearDown finalizes once more, so a second call must also be harmless.
  EXPECT_FALSE(Object_Exists(0));
  EXPECT_STREQ(Object_Name(0), "<undefined>");
  EXPECT_EQ(g_ObjectNumber, 0);
}

TEST_F(ObjectTest, ChildrenInheritTheNearestAncestorsEvents) {
  // The chain is grand (0), parent (1), child (2). Each of the three event types is settled at a
  // different level: create only at grand, step at parent, and type 7 subtype 4 at child.
  ObjectSpec grand = Named("grand");
  grand.events = {{0, 0, 1}, {3, 0, 2}, {7, 4, 3}};
  ObjectSpec parent = Named("parent", 0);
  parent.events = {{3, 0, 4}};
  ObjectSpec child = Named("child", 1);
  child.events = {{7, 4, 5}};
  ObjectListSpec list;
  list.objects = {grand, parent, child};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  CObjectKZ* g = Object_Data(0);
  CObjectKZ* p = Object_Data(1);
  CObjectKZ* c = Object_Data(2);

  // Create comes from the grandparent: the very same event, owned by it.
  EXPECT_EQ(c->GetEventRecursive(EVENT_CREATE, 0), g->GetEventDirect(EVENT_CREATE, 0));
  EXPECT_EQ(c->GetEventRecursive(EVENT_CREATE, 0)->m_OwnerObject, 0);
  // An inherited event is reachable only through the recursive lookup; the direct one reports just
  // what the object defines itself.
  EXPECT_EQ(c->GetEventDirect(EVENT_CREATE, 0), nullptr);
  EXPECT_TRUE(c->HasEventRecursive(EVENT_CREATE, 0));
  // Step: the parent's overrides the grandparent's.
  EXPECT_EQ(c->GetEventRecursive(EVENT_STEP, 0), p->GetEventDirect(EVENT_STEP, 0));
  // Own event wins over all.
  EXPECT_EQ(c->GetEventRecursive(EVENT_OTHER, 4), c->GetEventDirect(EVENT_OTHER, 4));
  EXPECT_EQ(c->GetEventRecursive(EVENT_OTHER, 4)->m_pCode->m_index, 5u);

  EXPECT_TRUE(c->IsDecendentOf(0));
  EXPECT_TRUE(c->IsDecendentOf(1));
  // Descent is strict: an object does not count as its own descendant, and the relation does not
  // run from ancestor to child.
  EXPECT_FALSE(c->IsDecendentOf(2));
  EXPECT_FALSE(g->IsDecendentOf(2));

  // This drops what the child inherited and keeps what it defines, so create disappears while its
  // own type 7 event stays.
  c->ClearParentEvents();
  EXPECT_EQ(c->GetEventRecursive(EVENT_CREATE, 0), nullptr);
  EXPECT_NE(c->GetEventRecursive(EVENT_OTHER, 4), nullptr);

  // Deleting the parent takes its events out of the objects that inherited them.
  ASSERT_TRUE(Object_Delete(1));
  // The orphan is left with no parent; it is not moved up to the grandparent, whose child list is
  // empty as well.
  EXPECT_EQ(c->m_pParent, nullptr);
  EXPECT_EQ(g->m_pChildren->GetCount(), 0);
}

TEST_F(ObjectTest, CollisionEventsWidenToDescendantsUnlessANearerOneExists) {
  // P collides with Q and with R; Q > R > S. Collisions of P with S run P's R event.
  ObjectSpec p = Named("P");
  // For a collision event the subtype is the index of the other object: 1 is Q and 2 is R.
  p.events = {{4, 1, 20}, {4, 2, 21}};
  ObjectSpec q = Named("Q");
  ObjectSpec r = Named("R", 1);
  ObjectSpec s = Named("S", 2);
  ObjectSpec pchild = Named("Pchild", 0);
  ObjectSpec t = Named("T");
  t.events = {{4, 1, 30}, {4, 9, 31}};  // 9: no such object, never widened
  ObjectListSpec list;
  list.objects = {p, q, r, s, pchild, t};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  CObjectKZ* P = Object_Data(0);
  CEvent* withQ = P->GetEventDirect(EVENT_COLLISION, 1);
  CEvent* withR = P->GetEventDirect(EVENT_COLLISION, 2);
  ASSERT_NE(withQ, nullptr);
  ASSERT_NE(withR, nullptr);
  // S is index 3, with R as its parent and Q above that. P has events for both, and the nearer
  // ancestor, R, must win whatever order the widening takes.
  EXPECT_EQ(P->GetEventRecursive(EVENT_COLLISION, 3), withR);
  EXPECT_EQ(P->GetEventRecursive(EVENT_COLLISION, 2), withR);
  EXPECT_TRUE(P->HasEventRecursive(EVENT_COLLISION, 3));

  // T has only Q: R and S both take T's Q event.
  CObjectKZ* T = Object_Data(5);
  EXPECT_EQ(T->GetEventRecursive(EVENT_COLLISION, 2), T->GetEventDirect(EVENT_COLLISION, 1));
  EXPECT_EQ(T->GetEventRecursive(EVENT_COLLISION, 3), T->GetEventDirect(EVENT_COLLISION, 1));
  // The event for index 9 has no object to widen from, but it is kept and can still be looked up
  // by that index.
  EXPECT_NE(T->GetEventRecursive(EVENT_COLLISION, 9), nullptr);

  // The child of P inherits P's widened collision events too.
  CObjectKZ* child = Object_Data(4);
  EXPECT_EQ(child->GetEventRecursive(EVENT_COLLISION, 3), withR);
  EXPECT_EQ(child->GetEventRecursive(EVENT_COLLISION, 1), withQ);
  // The expanded bit marks that the object has been processed, so objects without any collision
  // event carry it too.
  for (int i = 0; i < 6; ++i) EXPECT_NE(Object_Data(i)->m_Flags & OBJECT_COLLISIONS_EXPANDED, 0u) << i;
}

TEST_F(ObjectTest, FormatVersionDecidesThePhysicsFields) {
  // The same record is written for every row; a row lists what must come out of it under that
  // version. Version 5 ignores physics altogether, 6 and 8 take the shape points but fall back to
  // friction 0.2, awake and not kinematic, and 9 takes the last three from the record as well.
  struct Case {
    int version;
    bool usesPhysics;
    float friction;
    bool awake;
    bool kinematic;
    int points;
  } cases[] = {
      {5, false, 0.0f, true, false, 0},
      {6, true, 0.2f, true, false, 2},
      {8, true, 0.2f, true, false, 2},
      {9, true, 0.6f, false, true, 2},
  };
  for (const Case& c : cases) {
    ObjectSpec spec = Named("body");
    spec.usesPhysics = true;
    spec.friction = 0.6f;
    spec.awake = false;
    spec.kinematic = true;
    spec.points = {{1, 2}, {3, 4}};
    spec.events = {{0, 0, 5}};
    ObjectListSpec list;
    list.objects = {spec};
    ASSERT_TRUE(LoadObjects(list, c.version, image)) << c.version;
    CObjectKZ* object = Object_Data(0);
    EXPECT_EQ(object->m_UsesPhysics, c.usesPhysics) << c.version;
    EXPECT_FLOAT_EQ(object->m_Friction, c.friction) << c.version;
    EXPECT_EQ(object->m_Awake, c.awake) << c.version;
    EXPECT_EQ(object->m_Kinematic, c.kinematic) << c.version;
    EXPECT_EQ(object->m_PointCount, c.points) << c.version;
    // The event must load in each version, whichever physics fields were taken from the record.
    EXPECT_NE(object->GetEventDirect(EVENT_CREATE, 0), nullptr) << c.version;
    // The table is emptied here so that the next version starts without objects from this one.
    FINALIZE_Object_Main();
  }
}

TEST_F(ObjectTest, ParentCyclesAreRefusedWithAMessage) {
  struct Case {
    const char* what;
    // A parent index per object. In the "long" row object 0 has no parent and the cycle is 1 to 3
    // to 2 and back to 1, so it does not pass through the first object.
    std::vector<int> parents;
  } cases[] = {
      {"self", {0}},
      {"pair", {1, 0}},
      {"long", {-1, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    ObjectListSpec list;
    for (size_t i = 0; i < c.parents.size(); ++i) {
      // Objects are named after their index: o0, o1 and so on.
      std::string name = std::to_string(i);
      name.insert(name.begin(), 'o');
      list.objects.push_back(Named(name.c_str(), c.parents[i]));
      list.objects.back().events = {{0, 0, int(i)}};
    }
    ConsoleCapture console;
    EXPECT_FALSE(LoadObjects(list, 15, image)) << c.what;
    EXPECT_TRUE(console.Has("is its own ancestor: the object data has a parent cycle")) << c.what;
    // A refused load must leave no half-built table behind.
    EXPECT_EQ(Object_TableCount(), 0) << c.what;
  }
}

TEST_F(ObjectTest, EventCodeMustBeACompiledFunction) {
  ObjectSpec spec = Named("obj_broken");
  // Entry 40 is the first one past the table, so this checks the exact upper bound.
  spec.events = {{3, 1, 40}};  // entries 0 to 39 are bound
  ObjectListSpec list;
  list.objects = {spec};
  ConsoleCapture console;
  EXPECT_FALSE(LoadObjects(list, 15, image));
  EXPECT_TRUE(console.Has("Error on load\nEvent 3,1 of object obj_broken refers to code entry 40"))
      << console.Text();
  EXPECT_EQ(Object_TableCount(), 0);
}

TEST_F(ObjectTest, ExecuteRunsTheCodeWithArgumentRelativeCleared) {
  ObjectSpec spec = Named("obj_run");
  spec.events = {{0, 0, 7}, {1, 0, -1}};
  ObjectListSpec list;
  list.objects = {spec};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  // It is static because a member function of a local struct cannot use the ordinary local
  // variables of the enclosing function.
  static bool relativeInside;
  struct Probe {
    static void Event(CInstance*, CInstance*) { relativeInside = Code_Main_GET_Argument_Relative(); }
  };
  // The entry is replaced after the load. The checks below can only pass if the event then calls
  // Probe and not the function bound at first.
  m_compiled.table[7].function = object_test::AsCompiled(&Probe::Event);
  // An invented address that is only handed through; nothing may dereference it.
  auto* self = reinterpret_cast<CInstance*>(uintptr_t(0x10));
  // Preset to the opposite of the expected value, so a Probe that never ran would fail the test.
  relativeInside = true;
  Code_Main_SET_Argument_Relative(1);
  Object_Data(0)->GetEventDirect(EVENT_CREATE, 0)->Execute(self, self);
  EXPECT_FALSE(relativeInside);
  EXPECT_TRUE(Code_Main_GET_Argument_Relative());
  // No code: nothing runs and the flag stays.
  const int calls = object_test::CompiledEvents::calls;
  Object_Data(0)->GetEventDirect(EVENT_DESTROY, 0)->Execute(self, self);
  EXPECT_EQ(object_test::CompiledEvents::calls, calls);
  EXPECT_TRUE(Code_Main_GET_Argument_Relative());
  // The flag is global and would otherwise carry over into later tests.
  Code_Main_SET_Argument_Relative(0);
}

// The event's function is called directly; it must still start with no error
// recorded and leave Argument_Relative as it found it when it raises.
TEST_F(ObjectTest, ExecuteClearsTheErrorAndRestoresArgumentRelativeWhenTheEventRaises) {
  ObjectSpec spec = Named("obj_raise");
  spec.events = {{0, 0, 7}};
  ObjectListSpec list;
  list.objects = {spec};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  static bool errorInside;
  struct Probe {
    static void Event(CInstance*, CInstance*) {
      errorInside = Code_Error_Occured;
      RValue thrown;
      RValue_SetReal(&thrown, 1);
      throw QJKZLException(thrown);
    }
  };
  m_compiled.table[7].function = object_test::AsCompiled(&Probe::Event);
  auto* self = reinterpret_cast<CInstance*>(uintptr_t(0x10));
  errorInside = true;
  // An error is recorded beforehand so that clearing it before the event runs can be observed from
  // inside Probe.
  Code_Error_Occured = true;
  Code_Main_SET_Argument_Relative(1);
  // The exception must pass through Execute to the caller, so the flag has to be restored while
  // the stack unwinds as well as on a normal return.
  EXPECT_THROW(Object_Data(0)->GetEventDirect(EVENT_CREATE, 0)->Execute(self, self), QJKZLException);
  EXPECT_FALSE(errorInside);
  EXPECT_TRUE(Code_Main_GET_Argument_Relative());
  Code_Main_SET_Argument_Relative(0);
  Code_Error_Occured = false;
}

TEST_F(ObjectTest, ParentOutsideTheTableLeavesNoParent) {
  ObjectListSpec list;
  // Three records and the dummy give indices 0 to 3. So 100000 and 7 lie past the end and -5 lies
  // below the start, yet the load succeeds and the objects merely have no parent.
  list.objects = {Named("a", 100000), Named("b", 7), Named("c", -5)};
  list.objects[0].events = {{0, 0, 1}};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Object_Data(i)->m_pParent, nullptr);
}

TEST_F(ObjectTest, DamagedChunksAreRefusedNotFollowed) {
  ObjectSpec spec = Named("a");
  spec.events = {{0, 0, 1}, {3, 0, 2}};
  ObjectListSpec list;
  list.objects = {spec};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  const std::vector<uint8_t> good = image;
  // The chunk's size is at byte 12 and its contents begin at 16, the same layout LoadObjects
  // reads.
  const uint32_t chunkSize = ReadU32LE(good.data() + 12);
  // Replace each word of the OBJT chunk by a far offset or a huge count in turn.
  int refused = 0;
  for (uint32_t word = 0; word < chunkSize / 4; ++word) {
    for (uint32_t value : {0x7FFFFFF0u, 0xFFFFFFFFu}) {
      // Each round starts from the undamaged copy, so exactly one word is wrong at a time.
      image = good;
      const size_t at = 16 + size_t(word) * 4;
      // Stores the value low byte first: 0x7FFFFFF0 is written as F0 FF FF 7F.
      for (int k = 0; k < 4; ++k) image[at + k] = uint8_t(value >> (8 * k));
      // The load steps of LoadObjects are repeated by hand, because calling it would write a fresh
      // image over the damage.
      Wad_SetImage(image.data(), uint32_t(image.size()));
      g_wadVersion = 15;
      Object_Init();
      ConsoleCapture console;
      if (!Object_Load(image.data() + 16, chunkSize, image.data())) ++refused;
      FINALIZE_Object_Main();
    }
  }
  // Not every damaged word has to be refused, since some fields may hold such a value
  // legitimately, as a parent of -1 does. Beyond this minimum, what matters is that each load
  // returns.
  EXPECT_GT(refused, 8);
}

TEST_F(ObjectTest, InstanceListsReachEveryAncestor) {
  ObjectListSpec list;
  // The chain is base (0), mid (1), leaf (2); "other" stands alone and must stay unaffected.
  list.objects = {Named("base"), Named("mid", 0), Named("leaf", 1), Named("other")};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  // Invented addresses: the lists are only expected to store and compare them.
  auto* i1 = reinterpret_cast<CInstance*>(uintptr_t(0x1000));
  auto* i2 = reinterpret_cast<CInstance*>(uintptr_t(0x2000));
  Object_Data(2)->AddInstance(i1);
  Object_Data(1)->AddInstance(i2);
  EXPECT_EQ(Object_Data(2)->m_Instances.count(), 1);
  EXPECT_EQ(Object_Data(1)->m_Instances.count(), 1);
  // Mid counts its own i2 and leaf's i1. m_Instances holds only direct instances, while
  // m_AllInstances also takes in those of descendants.
  EXPECT_EQ(Object_Data(1)->m_AllInstances.count(), 2);
  EXPECT_EQ(Object_Data(0)->m_AllInstances.count(), 2);
  EXPECT_EQ(Object_Data(0)->m_Instances.count(), 0);
  EXPECT_EQ(Object_Data(3)->m_AllInstances.count(), 0);
  Object_Data(2)->RemoveInstance(i1);
  // Removal has to climb the same chain as adding, or base would keep a pointer to an instance
  // that is gone.
  EXPECT_FALSE(Object_Data(0)->m_AllInstances.Contains(i1));
  EXPECT_TRUE(Object_Data(0)->m_AllInstances.Contains(i2));
  Object_ClearAllInstanceInfo();
  EXPECT_EQ(Object_Data(0)->m_AllInstances.count(), 0);
}

TEST_F(ObjectTest, InCollisionFlagSpreadsToChildrenUntilAFlaggedObject) {
  ObjectListSpec list;
  // Both b and d are children of a, and c is a child of b.
  list.objects = {Named("a"), Named("b", 0), Named("c", 1), Named("d", 0)};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  // With b flagged the spread stops there: b is not marked, and c below it is never reached, while
  // its sibling d still is.
  Object_Data(1)->m_Flags |= OBJECT_COLLISION_EVENTS;
  Object_Data(0)->SetInCollisionRecursive();
  EXPECT_NE(Object_Data(0)->m_Flags & OBJECT_IN_COLLISION, 0u);
  EXPECT_NE(Object_Data(3)->m_Flags & OBJECT_IN_COLLISION, 0u);
  EXPECT_EQ(Object_Data(1)->m_Flags & OBJECT_IN_COLLISION, 0u);
  EXPECT_EQ(Object_Data(2)->m_Flags & OBJECT_IN_COLLISION, 0u);
}

int g_assertCalls = 0;
// Takes the place of the assertion handler, so the test can count the calls, check the asserted
// expression and carry on.
int RecordAssert(const char* expression, const char*, int) {
  ++g_assertCalls;
  EXPECT_STREQ(expression, "((etype < 0) || (etype > MAX_EVENT_TYPE)) == false");
  return 0;
}

TEST_F(ObjectTest, EventTypeOutsideTheRangeIsAnInternalAssertion) {
  ObjectListSpec list;
  list.objects = {Named("a")};
  ASSERT_TRUE(LoadObjects(list, 15, image));
  AssertFunc saved = g_pAssertFunc;
  g_pAssertFunc = RecordAssert;
  g_assertCalls = 0;
  // The values 15 and -1 lie just beyond either side of what the test accepts as a range. Each
  // must report once and then answer false.
  EXPECT_FALSE(Object_Data(0)->HasEventRecursive(15, 0));
  EXPECT_FALSE(Object_Data(0)->HasEventRecursive(-1, 0));
  EXPECT_EQ(g_assertCalls, 2);
  // The handler is a global pointer, so the previous one is put back for the tests that follow.
  g_pAssertFunc = saved;
}

TEST_F(ObjectTest, StartUpDispatchesTheObjectChunkByTag) {
  // Unlike LoadObjects, this writes a header chunk and a string table too, so the object loader
  // has to be picked by its tag among several chunks.
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.version = 15;
  gamedata::WriteHeader(writer, header);
  ObjectListSpec list;
  list.objects = {Named("from_file")};
  gamedata::WriteObjects(writer, list, 15);
  writer.PlaceStringTable();
  image = writer.Finish();
  g_wadVersion = 15;
  Object_Init();
  ConsoleCapture console;
  ASSERT_TRUE(runner_test::DriveChunks(image.data(), uint32_t(image.size()))) << console.Text();
  EXPECT_EQ(Object_Find("from_file"), 0);
  EXPECT_EQ(g_ObjectNumber, 2);
  EXPECT_TRUE(Object_Prepare());
  // One record plus the dummy object makes two.
  EXPECT_TRUE(console.Has("Preparing 2 objects:\n"));
  // The registered loaders are global and are removed so that later tests do not see them.
  ClearChunkLoaders();
}

}  // namespace
