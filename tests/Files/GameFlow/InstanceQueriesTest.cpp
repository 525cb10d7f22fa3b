/*
 * Tests the queries that look for instances by shape, place, count and distance. Many of them can
 * search either the collision trees or the instance lists, and the main tests run both ways and
 * compare the answers. Turning on managed objects forces the list walk, while
 * ShouldUseFastCollision picks the way and can also file instances in the trees, so calling it
 * changes what later queries do. The other tests pin down which instances count: live ones, in the
 * right domain, with self left out on request. They also cover coordinates that are not finite and
 * a self that is a struct.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsList.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/GameFlow/InstanceCommandsFixture.h"

namespace commands_test {
namespace {

// Sends queries over an object through the instance lists: a managed object
// in a game with managed objects is never searched in the trees.
class ListsPath {
 public:
  // m_was is read before the body turns the switch on, so the destructor can restore it. The
  // object's own flag is not saved but simply cleared, so the object must not be managed
  // beforehand. The effect lasts as long as the enclosing block.
  explicit ListsPath(int object) : m_object(Object_Data(object)), m_was(g_enableManagedObjects) {
    m_object->m_Flags |= OBJECT_MANAGED;
    g_enableManagedObjects = true;
  }
  ~ListsPath() {
    m_object->m_Flags &= ~OBJECT_MANAGED;
    g_enableManagedObjects = m_was;
  }

 private:
  CObjectKZ* m_object;
  bool m_was;
};

// Sorted because the two searches may return hits in different orders. Duplicates are kept, so an
// instance reported twice by one search still fails the comparison.
std::vector<int> Ids(CDS_List& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Size(); ++i) ids.push_back(static_cast<CInstance*>(list.GetValue(i)->ptr)->i_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

class InstanceQueries : public CommandsGame {
 protected:
  // 30 plain instances and 10 walls scattered over 200 x 200.
  void Scatter() {
    // A fixed seed repeats the same layout on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 200);
    for (int i = 0; i < 30; ++i) Add(kPlain, float(place(random)), float(place(random)));
    for (int i = 0; i < 10; ++i) Add(kWall, float(place(random)), float(place(random)));
  }
};

TEST_F(InstanceQueries, TreeAndListsFindTheSameInstances) {
  Scatter();
  // Self belongs to another object than the target, so it cannot turn up among its own hits.
  CInstance* self = Add(kParent, 50, 50);
  struct Shape {
    float x1, y1, x2, y2;
  };
  // Besides a plain box these cover swapped corners, a flat and an upright line, a falling
  // diagonal, a single point and an area holding the whole layout.
  const Shape shapes[] = {{10, 10, 60, 60}, {60, 60, 10, 10}, {0, 100, 200, 100},  {150, 0, 150, 200},
                          {200, 0, 0, 200}, {5, 5, 5, 5},     {-50, -50, 300, 300}};
  CObjectKZ* object = nullptr;
  // Without this the comparison could pass emptily, with both queries walking the lists.
  ASSERT_EQ(ShouldUseFastCollision(kPlain, &object), kFastCollisionTree);
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2);
    for (bool line : {false, true}) {
      CDS_List tree, lists;
      auto query = [&](CDS_List* into) {
        if (line) {
          Command_CollisionLine(nullptr, s.x1, s.y1, s.x2, s.y2, CollisionDomain::Room, kPlain, false, false,
                                into);
        } else {
          Command_CollisionRectangle(nullptr, s.x1, s.y1, s.x2, s.y2, CollisionDomain::Room, kPlain, false,
                                     false, into);
        }
      };
      query(&tree);
      {
        // The block limits the forced list walk to this one query; the next pass uses the trees
        // again.
        ListsPath walk(kPlain);
        query(&lists);
      }
      EXPECT_EQ(Ids(tree), Ids(lists)) << (line ? "line" : "rectangle");
    }
    CDS_List tree, lists;
    // The shape's first corner serves as the place at which self is tested.
    Command_InstancePlace(self, s.x1, s.y1, kPlain, &tree);
    const bool emptyTree = Command_IsEmpty(self, s.x1, s.y1, kPlain);
    bool emptyLists;
    {
      ListsPath walk(kPlain);
      Command_InstancePlace(self, s.x1, s.y1, kPlain, &lists);
      emptyLists = Command_IsEmpty(self, s.x1, s.y1, kPlain);
    }
    EXPECT_EQ(Ids(tree), Ids(lists)) << "place";
    EXPECT_EQ(emptyTree, emptyLists);
    // Ties the two commands together: a place is empty exactly when the placement query finds
    // nothing there.
    EXPECT_EQ(emptyTree, Ids(tree).empty());
  }
}

// The ellipse query reads the trees once they hold every instance of the
// target; its answers (the first hit, and every hit in list order) must be
// the walk's over any layout.
TEST_F(InstanceQueries, EllipseThroughTheTreesGivesTheWalksHitsInTheWalksOrder) {
  // Builds 46 instances: index 0 to 25 are plain, 26 to 33 walls, 34 to 41 children and 42 to 45
  // parents. The indices used below rely on that order.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-20, 220);
  std::vector<CInstance*> all{Add(kPlain, 0, 0)};  // box 0..9 at the corner shapes below
  for (int i = 0; i < 25; ++i) all.push_back(Add(kPlain, place(random), place(random)));
  for (int i = 0; i < 8; ++i) all.push_back(Add(kWall, place(random), place(random)));
  for (int i = 0; i < 8; ++i) all.push_back(Add(kChild, place(random), place(random)));
  for (int i = 0; i < 4; ++i) all.push_back(Add(kParent, place(random), place(random)));
  // The first two must be skipped by both searches. Number 30 is a wall, so it matters just for
  // the query over all objects. The instance in UI space stays a candidate, as the ellipse query
  // takes no domain.
  all[3]->i_flags |= INSTANCE_DEACTIVATED;
  all[30]->i_flags |= INSTANCE_MARKED;
  all[5]->i_flags |= INSTANCE_UI_SPACE;
  // Mirrored, rotated and squashed boxes no longer match the sprite's 10 by 10, so the trees must
  // hold the transformed box.
  all[7]->SetImageScaleX(-2.5f);
  all[8]->SetImageAngle(30);
  all[9]->SetImageScaleY(0.25f);
  // The room's list no longer in creation (and so allocation) order.
  for (size_t i = 1; i < all.size(); i += 2) {
    m_room->m_Active.Remove(all[i]);
    m_room->m_Active.Prepend(all[i]);
  }
  // Self is one of the plain instances, so leaving it out can change the result.
  CInstance* self = all[2];
  struct Shape {
    float x1, y1, x2, y2;
  };
  // The last two shapes test fractions of a pixel: 9.5 falls between the corner box's last column,
  // 9, and the next, and the other shape is 0.4 wide.
  std::vector<Shape> shapes = {{10, 10, 60, 60},       {60, 60, 10, 10},     {0, 100, 200, 100},
                               {5, 5, 5, 5},           {-50, -50, 300, 300}, {9.5f, 0, 20, 9.5f},
                               {100, 100, 100.4f, 140}};
  std::uniform_real_distribution<float> radius(0.5f, 60);
  for (int i = 0; i < 40; ++i) {
    const float x = place(random), y = place(random), r = radius(random);
    shapes.push_back({x - r, y - r, x + r, y + r});
  }
  // Asks twice: with a list, whose hits are appended unsorted because order is part of the check,
  // and without one, for the first hit. Returns that hit's id, or -1 for none.
  auto ask = [&](const Shape& s, int target, bool precise, bool notme, std::vector<int>& order) {
    CDS_List hits;
    Command_CollisionEllipse(self, s.x1, s.y1, s.x2, s.y2, target, precise, notme, &hits);
    for (int i = 0; i < hits.Size(); ++i)
      order.push_back(static_cast<CInstance*>(hits.GetValue(i)->ptr)->i_id);
    CInstance* first =
        Command_CollisionEllipse(self, s.x1, s.y1, s.x2, s.y2, target, precise, notme, nullptr);
    return first != nullptr ? first->i_id : -1;
  };
  const bool compatibility = g_Collision_Compatibility_Mode;
  // The parent target also takes in the children. The casts give the list a single element type.
  for (const int target : {int(kPlain), int(kParent), kTargetAll}) {
    for (const bool fill : {false, true}) {
      // The ellipse query never files instances itself, so the second pass does it through this
      // call. Filing lasts, so later targets start with the earlier ones already in the trees.
      if (fill) {
        CObjectKZ* object = nullptr;
        ShouldUseFastCollision(target, &object);
      }
      for (const bool compatible : {false, true}) {
        g_Collision_Compatibility_Mode = compatible;
        for (const Shape& s : shapes) {
          for (const bool precise : {false, true}) {
            for (const bool notme : {false, true}) {
              SCOPED_TRACE(testing::Message() << "target " << target << " filled " << fill << " compatible "
                                              << compatible << " " << s.x1 << "," << s.y1 << " " << s.x2
                                              << "," << s.y2 << " precise " << precise << " notme " << notme);
              std::vector<int> trees, walk;
              const int first = ask(s, target, precise, notme, trees);
              // ListsPath marks a single object and does not fit a query over all of them, so the
              // switch is set by hand here.
              bool wasManaged = g_enableManagedObjects;
              g_enableManagedObjects = true;  // no trees: the walk
              const int walked = ask(s, target, precise, notme, walk);
              g_enableManagedObjects = wasManaged;
              EXPECT_EQ(first, walked);
              EXPECT_EQ(trees, walk);
            }
          }
        }
      }
    }
  }
  // The fixture does not reset this mode, so the test must put it back.
  g_Collision_Compatibility_Mode = compatibility;
  EXPECT_TRUE(g_fast_collision_add_all_objects);
  // Moved after the trees were filled: the refreshed entries are searched.
  all[1]->SetPosition(150, 150);
  std::vector<int> trees, walk;
  ask({145, 145, 155, 155}, kTargetAll, true, false, trees);
  g_enableManagedObjects = true;
  ask({145, 145, 155, 155}, kTargetAll, true, false, walk);
  g_enableManagedObjects = false;
  EXPECT_EQ(trees, walk);
  // Equal lists could both have missed the moved instance, so its presence is checked as well.
  EXPECT_NE(std::find(trees.begin(), trees.end(), all[1]->i_id), trees.end());
}

// Reading the trees must not fill them: an ellipse query over an object
// whose instances are not filed walks the lists and files nothing.
TEST_F(InstanceQueries, EllipseNeverFillsTheTrees) {
  CInstance* plain = Add(kPlain, 0, 0);
  // These stand at y 500, far from the queried ellipse, so they add to the number of instances
  // without adding hits.
  for (int i = 0; i < 60; ++i) Add(kPlain, float(i * 20), 500);
  EXPECT_EQ(Command_CollisionEllipse(nullptr, -5, -5, 5, 5, kPlain, true, false, nullptr), plain);
  EXPECT_EQ(Command_CollisionEllipse(nullptr, -5, -5, 5, 5, kTargetAll, true, false, nullptr), plain);
  // Filing leaves three traces: the global switch, the object's flag and the instance's flag. All
  // three must still be clear.
  EXPECT_FALSE(g_fast_collision_add_all_objects);
  EXPECT_FALSE(Object_Data(kPlain)->m_Flags & OBJECT_IN_COLLISION);
  EXPECT_FALSE(plain->Is(INSTANCE_IN_COLLISION_TREE));
}

TEST_F(InstanceQueries, SwappedRectangleCornersFindTheSameInstances) {
  Scatter();
  for (int target : {int(kPlain), kTargetAll}) {
    CDS_List forward, swapped;
    Command_CollisionRectangle(nullptr, 20, 30, 120, 150, CollisionDomain::Room, target, false, false,
                               &forward);
    Command_CollisionRectangle(nullptr, 120, 150, 20, 30, CollisionDomain::Room, target, false, false,
                               &swapped);
    // Guards against two empty results passing as equal.
    EXPECT_FALSE(Ids(forward).empty());
    EXPECT_EQ(Ids(forward), Ids(swapped));
  }
}

TEST_F(InstanceQueries, AllFillsTheTreesOnceAndSmallObjectsAndIdsAreWalked) {
  CInstance* plain = Add(kPlain, 0, 0);
  CObjectKZ* object = nullptr;
  EXPECT_EQ(ShouldUseFastCollision(plain->i_id, &object), kFastCollisionLists);
  // 77 is neither one of the four objects nor the id of an instance, so there is no target and the
  // object pointer comes back null.
  EXPECT_EQ(ShouldUseFastCollision(77, &object), kFastCollisionNone);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ShouldUseFastCollision(kParent, &object), kFastCollisionNone);  // no instances
  // Enough walls (always in the trees: solid) to raise the root above level 1.
  for (int i = 0; i < 60; ++i) Add(kWall, float(i * 20), 500);
  // Brings pending changes into the tree before its height is read.
  UpdateTree();
  // A precondition for what follows: with the root this high, an object with one instance is left
  // to the lists and not filed.
  ASSERT_GE(GetCollisionTreeForDomain(CollisionDomain::Room)->Root()->m_level, 2);
  EXPECT_EQ(ShouldUseFastCollision(kPlain, &object), kFastCollisionLists);
  EXPECT_EQ(object, Object_Data(kPlain));
  EXPECT_FALSE(Object_Data(kPlain)->m_Flags & OBJECT_IN_COLLISION);
  EXPECT_FALSE(plain->Is(INSTANCE_IN_COLLISION_TREE));
  // All: every object marked and its instances filed, once.
  EXPECT_EQ(ShouldUseFastCollision(kTargetAll, &object), kFastCollisionTree);
  EXPECT_TRUE(g_fast_collision_add_all_objects);
  EXPECT_TRUE(Object_Data(kPlain)->m_Flags & OBJECT_IN_COLLISION);
  EXPECT_TRUE(plain->Is(INSTANCE_IN_COLLISION_TREE));
  // The plain instance was unfiled until the call for all objects, so finding it shows that the
  // filing took effect.
  EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 5, 5, CollisionDomain::Room, kTargetAll, false, false,
                                       nullptr),
            plain);
}

TEST_F(InstanceQueries, ShapeQueriesKeepToTheDomainAndPointsDoNot) {
  CInstance* ui = Add(kPlain, 0, 0);
  ui->i_flags |= INSTANCE_UI_SPACE;
  CInstance* room = Add(kPlain, 100, 0);
  EXPECT_EQ(
      Command_CollisionRectangle(nullptr, 0, 0, 5, 5, CollisionDomain::Room, kPlain, false, false, nullptr),
      nullptr);
  EXPECT_EQ(
      Command_CollisionRectangle(nullptr, 0, 0, 5, 5, CollisionDomain::UI, kPlain, false, false, nullptr),
      ui);
  // The line crosses both boxes, at x 0 to 9 and 100 to 109. Just the one in the room's domain may
  // be returned.
  EXPECT_EQ(
      Command_CollisionLine(nullptr, 0, 5, 200, 5, CollisionDomain::Room, kPlain, false, false, nullptr),
      room);
  // This point query is given a domain and respects it. The next two take none and find the UI
  // instance at the same spot.
  EXPECT_EQ(Command_InstancePosition(5, 5, CollisionDomain::Room, kPlain, nullptr), nullptr);
  EXPECT_EQ(Command_CollisionPoint(nullptr, 5, 5, kPlain, true, false, nullptr), ui);
  EXPECT_EQ(Command_CollisionEllipse(nullptr, 0, 0, 5, 5, kPlain, true, false, nullptr), ui);
  // Placement keeps to self's domain.
  CInstance* self = Add(kParent, 300, 300);
  EXPECT_EQ(Command_InstancePlace(self, 2, 2, kPlain, nullptr), nullptr);
  self->i_flags |= INSTANCE_UI_SPACE;
  EXPECT_EQ(Command_InstancePlace(self, 2, 2, kPlain, nullptr), ui);
}

TEST_F(InstanceQueries, OnlyLiveInstancesAndNotmeLeavesSelfOut) {
  CInstance* self = Add(kPlain, 0, 0);
  // Shares self's exact place, so a search that failed to skip marked instances would return it
  // once self is left out.
  CInstance* marked = Add(kPlain, 0, 0);
  marked->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(Command_CollisionPoint(self, 5, 5, kTargetAll, true, true, nullptr), nullptr);
  // Leaving self out applies even when the target is self's own id.
  EXPECT_EQ(Command_CollisionPoint(self, 5, 5, self->i_id, true, true, nullptr), nullptr);
  EXPECT_EQ(Command_CollisionPoint(self, 5, 5, kTargetAll, true, false, nullptr), self);
  // Its box covers 2 to 11, so it contains the point (5, 5) and also reaches into the 0 to 3
  // rectangle below.
  CInstance* other = Add(kPlain, 2, 2);
  EXPECT_EQ(Command_CollisionPoint(self, 5, 5, kTargetAll, true, true, nullptr), other);
  EXPECT_EQ(Command_CollisionRectangle(self, 0, 0, 3, 3, CollisionDomain::Room, kPlain, false, true, nullptr),
            other);
}

TEST_F(InstanceQueries, NumberCountsSameStepChangesAndActivations) {
  CInstance* a = Add(kPlain, 0, 0);
  Add(kPlain, 0, 0);
  CInstance* wall = Add(kWall, 0, 0);
  EXPECT_EQ(Command_InstanceNumber(kPlain), 2);
  a->ChangeObjectIndex(kChild);  // still in kPlain's list until the lists update
  // The list still holds both instances, so the count must look at each one's current object, not
  // at the list's length.
  EXPECT_EQ(Command_InstanceNumber(kPlain), 1);
  EXPECT_EQ(Command_InstanceNumber(kChild), 1);
  EXPECT_EQ(Command_InstanceNumber(kParent), 1);  // through the descendant
  EXPECT_EQ(Command_InstanceNumber(kTargetAll), 3);
  EXPECT_EQ(Command_InstanceNumber(a->i_id), 1);
  EXPECT_EQ(Command_InstanceNumber(99), 0);
  // Activated this step, still in the deactivated list.
  wall->i_flags |= INSTANCE_DEACTIVATED;
  EXPECT_EQ(Command_InstanceNumber(kWall), 0);
  // Sets up by hand an instance activated during this step: no longer deactivated, still flagged
  // as in the deactivated list, and waiting in the activation queue. It must be counted once, from
  // the queue, and not a second time by the walk.
  wall->i_flags &= ~INSTANCE_DEACTIVATED;
  wall->i_flags |= INSTANCE_IN_DEACTIVE_LIST | INSTANCE_OBJECT_CHANGED;  // not counted in the list walk
  g_InstanceActivateDeactive.AppendOnce(wall);
  EXPECT_EQ(Command_InstanceNumber(kWall), 1);
  a->i_flags |= INSTANCE_MARKED;
  EXPECT_EQ(Command_InstanceNumber(kChild), 0);
  EXPECT_EQ(Command_InstanceNumber(a->i_id), 0);
}

TEST_F(InstanceQueries, NearestAndFurthestKeepTheEarlierOnTiesAndRefuseIds) {
  CInstance* first = Add(kPlain, 10, 0);
  // Distance is taken to the position, not the box. This box reaches x -1, yet the instance counts
  // as 10 away, level with the first, and the earlier one wins.
  CInstance* tie = Add(kPlain, -10, 0);
  CInstance* far = Add(kPlain, 0, 50);
  EXPECT_EQ(Command_InstanceNearest(0, 0, kPlain), first);
  EXPECT_EQ(Command_InstanceNearest(0, 0, kTargetAll), first);
  EXPECT_EQ(Command_InstanceFurthest(0, 0, kPlain), far);
  // An instance id is refused as a target although the instance exists.
  EXPECT_EQ(Command_InstanceNearest(0, 0, tie->i_id), nullptr);
  first->i_flags |= INSTANCE_DEACTIVATED;
  EXPECT_EQ(Command_InstanceNearest(0, 0, kPlain), tie);
  EXPECT_EQ(Command_InstanceNearest(0, 0, 99), nullptr);
}

TEST_F(InstanceQueries, PlaceLeavesPositionAndBoxExactlyAsTheyWere) {
  Add(kPlain, 100, 100);
  CInstance* self = Add(kParent, 0.5f, 0.25f);
  // Brings the box up to date first, so the copy below is not compared with one computed later.
  self->Compute_BoundingBox(true);
  const InstanceBox box = self->i_bbox;
  const uint32_t flags = self->i_flags;
  for (int target : {int(kPlain), kTargetAll, int(kWall)}) {
    SCOPED_TRACE(target);
    // At (95, 95) the tested box covers 95 to 104 and meets the plain instance at 100 to 109. No
    // wall exists, so that target finds nothing.
    EXPECT_EQ(Command_InstancePlace(self, 95, 95, target, nullptr) != nullptr, target != kWall);
    EXPECT_EQ(Command_IsEmpty(self, 95, 95, target), target == kWall);
    // The plain instance is in the way but not solid, so the place still counts as free.
    EXPECT_TRUE(Command_IsFree(self, 95, 95));
    UpdateTree();
    EXPECT_EQ(self->i_x, 0.5f);
    EXPECT_EQ(self->i_y, 0.25f);
    // Compared byte by byte, so even a rounding difference from moving self and back would fail.
    // The exact float checks above work because 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ(std::memcmp(&self->i_bbox, &box, sizeof box), 0);
    EXPECT_EQ(self->i_flags & ~INSTANCE_IN_COLLISION_TREE,
              flags & ~INSTANCE_IN_COLLISION_TREE);  // -3 files it
  }
  // Still filed where it stands.
  EXPECT_EQ(
      Command_CollisionRectangle(nullptr, 1, 1, 2, 2, CollisionDomain::Room, kParent, false, false, nullptr),
      self);
}

TEST_F(InstanceQueries, FreeSeesOnlySolidInstancesOfSelfsDomain) {
  CInstance* self = Add(kParent, 0, 0);
  Add(kPlain, 100, 100);
  CInstance* wall = Add(kWall, 200, 200);
  EXPECT_TRUE(Command_IsFree(self, 100, 100));
  // The same place is free but not empty: free looks at solid instances, empty at whichever target
  // is named.
  EXPECT_FALSE(Command_IsEmpty(self, 100, 100, kTargetAll));
  EXPECT_FALSE(Command_IsFree(self, 195, 195));
  EXPECT_TRUE(Command_IsMeeting(self, kWall, 195, 195));
  EXPECT_FALSE(Command_IsMeeting(self, kWall, 150, 150));
  // Each domain has its own tree. The wall is taken out while its flags still name the room's
  // tree, and put back once they name the UI's.
  CollisionRemove(wall);
  wall->i_flags |= INSTANCE_UI_SPACE;
  CollisionInsert(wall);
  EXPECT_TRUE(Command_IsFree(self, 195, 195));
  EXPECT_TRUE(Command_IsEmpty(self, 0, 0, kWall - 100));  // no such object
  EXPECT_TRUE(Command_IsEmpty(self, 0, 0, kChild));       // no instances
}

TEST_F(InstanceQueries, APlaceThatIsNotFiniteMeetsNothing) {
  Add(kPlain, 0, 0);
  CInstance* self = Add(kParent, 100, 100);
  self->i_flags |= INSTANCE_PRECISE_MASK;
  g_fSuppressErrors = true;  // the box that is not finite is reported, then the test goes on
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(Command_InstancePlace(self, bad, 0, kPlain, nullptr), nullptr);
    // The target for all objects goes through the trees, so both ways of searching face the bad
    // coordinate.
    EXPECT_EQ(Command_InstancePlace(self, 0, bad, kTargetAll, nullptr), nullptr);
    EXPECT_TRUE(Command_IsEmpty(self, bad, bad, kPlain));
    EXPECT_TRUE(Command_IsFree(self, bad, 0));
    // Self must be back at its old place even when the tested one was not finite.
    EXPECT_EQ(self->i_x, 100);
    EXPECT_EQ(self->i_y, 100);
  }
}

TEST_F(InstanceQueries, AStructAsSelfIsRefused) {
  QJObjectBase* shape = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  EXPECT_EQ(ErrorOf([&] { Command_InstancePlace(shape, 0, 0, kTargetAll, nullptr); }),
            "current self is not an instance");
  EXPECT_EQ(ErrorOf([&] { Command_IsFree(shape, 0, 0); }), "current self is not an instance");
  // With errors suppressed, a struct gives the same answers as an instance that meets nothing:
  // null, not meeting, empty and free.
  g_fSuppressErrors = true;
  EXPECT_EQ(Command_InstancePlace(shape, 0, 0, kTargetAll, nullptr), nullptr);
  EXPECT_FALSE(Command_IsMeeting(shape, kTargetAll, 0, 0));
  EXPECT_TRUE(Command_IsEmpty(shape, 0, 0, kTargetAll));
  EXPECT_TRUE(Command_IsFree(shape, 0, 0));
}

}  // namespace
}  // namespace commands_test

namespace commands_test {
namespace {

TEST_F(InstanceQueries, ALineWithANaNOrTwoEqualInfiniteEndsMeetsNothing) {
  // The wall covers 0 to 9, so an ordinary line from (0, 0) to (5, 5) would hit it. The null
  // results therefore come from the bad coordinates, not from an empty room.
  Add(kWall, 0, 0);
  const float nan = std::nanf(""), inf = INFINITY;
  // Comparisons with NaN are false, so a range check cannot be relied on to reject such a line.
  // Two equal infinite ends lead to the same trouble, since infinity minus infinity is NaN.
  struct Line {
    float x1, y1, x2, y2;
  };
  // The tree search takes every target -3 query; it refused such lines with an abort.
  for (const Line& l : {Line{nan, 0, 5, 5}, Line{0, 0, nan, 5}, Line{0, nan, 5, 5}, Line{inf, 0, inf, 5}}) {
    SCOPED_TRACE(testing::Message() << l.x1 << ", " << l.y1 << " to " << l.x2 << ", " << l.y2);
    EXPECT_EQ(Command_CollisionLine(nullptr, l.x1, l.y1, l.x2, l.y2, CollisionDomain::Room, kTargetAll, false,
                                    false, nullptr),
              nullptr);
  }
}

}  // namespace
}  // namespace commands_test
