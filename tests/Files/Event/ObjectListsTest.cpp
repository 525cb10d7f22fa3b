/*
 * Checks the per-event object lists, which let an event phase visit just the objects that have the
 * event, and the set of collision pairs. Create_Object_Lists fills obj_has_event and
 * obj_numb_event from the fixture's loaded objects and marks those that take part in collisions;
 * CreateColPairs fills g_col_pairs. The last test then walks the lists as a phase would and
 * dispatches to the instances. The results are global, so the fixture releases the lists after
 * each test.
 */
#include <utility>
#include <vector>

#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/HeaderFields.h"
#include "tests/Files/Event/EventTestSupport.h"

namespace event_test {
namespace {

class ObjectLists : public EventGame {
 protected:
  void SetUp() override {
    EventGame::SetUp();
    // With this at 0 a build stores no pairs on its account, so a test that wants them sets it
    // itself.
    g_FunctionClassifications = 0;
  }
  void TearDown() override {
    FINALIZE_Object_Lists();
    g_FunctionClassifications = 0;
    EventGame::TearDown();
  }
  // Copies as many entries as the count says, not the capacity, so an event without a list gives
  // an empty vector.
  static std::vector<int> List(int type, int subtype) {
    const SObjectList& list = obj_has_event[type][subtype];
    return std::vector<int>(list.objects, list.objects + obj_numb_event[type][subtype]);
  }
};

// obj_grandchild declares no events yet appears in each list its ancestors are in, and comes last
// because its index is 6.
TEST_F(ObjectLists, ListsHoldObjectsWithTheEventInIndexOrder) {
  Create_Object_Lists();
  struct Case {
    int type, subtype;
    std::vector<int> objects;
  } cases[] = {
      // Inherited events list the descendants too.
      {0, 0, {kParent, kChild, kGrandchild}},
      {3, 0, {kParent, kChild, kRoomChanger, kGrandchild}},  // obj_other's step has no code
      {2, 0, {kParent, kChild, kGrandchild}},
      {2, 1, {kParent, kChild, kGrandchild}},  // an alarm without code still counts
      {2, 3, {kOther}},                        // ... even without any action
      {8, 0, {kParent, kChild, kGrandchild}},
      {7, 10, {kParent, kChild, kRecursive, kGrandchild}},
      {7, 11, {kParent, kChild, kRoomChanger, kGrandchild}},
      {12, 0, {}},  // clean-up gets no list
      {4, kOther, {}},
      {3, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.type, c.subtype), c.objects) << c.type << "," << c.subtype;
  // Building again reuses the arrays and gives the same lists.
  Create_Object_Lists();
  // A second build that went on from the old count would give eight entries here instead of four.
  EXPECT_EQ(List(3, 0), (std::vector<int>{kParent, kChild, kRoomChanger, kGrandchild}));
  FINALIZE_Object_Lists();
  EXPECT_EQ(obj_has_event[3][0].objects, nullptr);
  EXPECT_EQ(obj_has_event[3][0].capacity, 0);
  EXPECT_EQ(obj_numb_event[3][0], 0);
}

TEST_F(ObjectLists, CollisionPairsAreStoredOnceWhenWanted) {
  g_FunctionClassifications = uint64_t(1) << 57;
  CreateColPairs();
  // In these keys the higher object index fills the upper 32 bits: obj_collider (5) with obj_other
  // (2) is 5 above 2. The reversed key for 0 and 2 must be absent, or the pair would be stored
  // twice.
  EXPECT_EQ(g_col_pairs.count((uint64_t(5) << 32) | 2), 1u);
  EXPECT_EQ(g_col_pairs.count((uint64_t(2) << 32) | 0), 1u);
  EXPECT_EQ(g_col_pairs.count((uint64_t(0) << 32) | 2), 0u);
  // Parent and other both declare the pair; the children inherit it.
  EXPECT_EQ(g_col_pairs, (std::unordered_set<uint64_t>{
                             CollisionPairKey(kOther, kParent), CollisionPairKey(kOther, kChild),
                             CollisionPairKey(kOther, kGrandchild), CollisionPairKey(kCollider, kOther)}));
  // obj_child and obj_grandchild declare no collision themselves and get the flag through
  // obj_parent.
  for (int j : {kParent, kChild, kOther, kCollider, kGrandchild})
    EXPECT_TRUE(Object_Data(j)->m_Flags & OBJECT_COLLISION_EVENTS) << j;
  for (int j : {kRecursive, kRoomChanger})
    EXPECT_FALSE(Object_Data(j)->m_Flags & OBJECT_COLLISION_EVENTS) << j;
}

// Storing pairs is optional, but the flag on the objects is set either way.
TEST_F(ObjectLists, WithoutPairsTheObjectsStillTakePartInCollisions) {
  Create_Object_Lists();
  EXPECT_TRUE(g_col_pairs.empty());
  for (int j : {kParent, kOther, kCollider})
    EXPECT_TRUE(Object_Data(j)->m_Flags & OBJECT_COLLISION_EVENTS) << j;
  EXPECT_FALSE(Object_Data(kRecursive)->m_Flags & OBJECT_COLLISION_EVENTS);
  // A managed object asks for pairs as well.
  g_AnyManagedObject = true;
  CreateColPairs();
  // obj_other with the parent, child and grandchild, plus obj_collider with obj_other.
  EXPECT_EQ(g_col_pairs.size(), 4u);
}

// An event phase walks the objects of one list and each object's own
// instances, dispatching through the gates.
TEST_F(ObjectLists, PhaseWalkDispatchesToTheListedObjectsInstances) {
  Create_Object_Lists();
  CInstance* parent = Make(kParent, 100001);
  CInstance* child = Make(kChild, 100002);
  Make(kOther, 100003);  // its step has no code: not listed, not dispatched
  CInstance* grandchild = Make(kGrandchild, 100004);
  Activate({parent, child, grandchild});
  for (const auto& [type, subtype] : {std::pair{2, 0}, std::pair{3, 0}}) {
    const SObjectList& list = obj_has_event[type][subtype];
    // The list already names the descendants, so the walk takes m_Instances, each object's own
    // instances. With m_AllInstances the grandchild's instance would be reached through the
    // parent, the child and its own object, and run three times.
    for (int i = 0; i < obj_numb_event[type][subtype]; ++i)
      for (InstanceListNode* node = Object_Data(list.objects[i])->m_Instances.head(); node; node = node->next)
        EXPECT_TRUE(Perform_Event(node->item, node->item, type, subtype));
  }
  // Both phases follow object index order, and a child step brings the inherited parent step
  // between its two entries.
  EXPECT_EQ(Calls(), (std::vector<Call>{
                         {"parent alarm", kParent, 2, 0, 100001, 100001},
                         {"parent alarm", kParent, 2, 0, 100002, 100002},
                         {"parent alarm", kParent, 2, 0, 100004, 100004},
                         {"parent step", kParent, 3, 0, 100001, 100001},
                         {"child step", kChild, 3, 0, 100002, 100002},
                         {"parent step", kParent, 3, 0, 100002, 100002},
                         {"child step after inherited", kChild, 3, 0, 100002, 100002},
                         {"child step", kChild, 3, 0, 100004, 100004},
                         {"parent step", kParent, 3, 0, 100004, 100004},
                         {"child step after inherited", kChild, 3, 0, 100004, 100004},
                     }));
}

}  // namespace
}  // namespace event_test
