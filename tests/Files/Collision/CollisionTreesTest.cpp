/*
 * Checks which instances the collision trees hold, under which box and in which domain. A test
 * adds or changes instances and then searches a tree. By default the search helper refiles dirty
 * boxes first, and passing false shows the tree as the last refresh left it. The tests also cover
 * updates during a search, boxes that are not finite, removal, rebuilding and the choice of a
 * domain from the running context.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Collision/CollisionInstanceList.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Collision/CollisionTestSupport.h"

namespace collision_test {
namespace {

using Ids = std::vector<int>;

class CollisionTreesTest : public CollisionGame {};

TEST_F(CollisionTreesTest, WhichInstancesTheTreesHold) {
  struct Case {
    const char* name;
    int object;
    uint32_t objectFlags;  // added to the object
    bool addAll;
    bool managed;  // a managed instance while a rollback game runs
    bool filed;
  };
  const Case cases[] = {
      {"object with collision events", kA, 0, false, false, true},
      {"solid object", kWall, 0, false, false, true},
      {"named by a collision event only", kTarget, 0, false, false, true},
      {"no events, not solid", kBystander, 0, false, false, false},
      {"named by a query", kBystander, OBJECT_IN_COLLISION, false, false, true},
      {"every object wanted", kBystander, 0, true, false, true},
      {"managed in a rollback game", kA, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before the settings: the old room's clear forgets query marks.
    NewRoom();
    Setting<bool> addAll(g_fast_collision_add_all_objects, c.addAll);
    Setting<bool> managed(g_enableManagedObjects, c.managed);
    // The flag has to be on the object before the instance is added and the tree rebuilt, because
    // the choice is made from the object. The setting ends with the iteration, so the next case
    // starts from the loaded flags.
    Setting<uint32_t> flags(Object_Data(c.object)->m_Flags, Object_Data(c.object)->m_Flags | c.objectFlags);
    CInstance* instance = Add(c.object, 10, 10);
    if (c.managed) instance->i_flags |= INSTANCE_MANAGED;
    // Passing false keeps the query marks on the objects. With true, the case named by a query
    // would lose its mark and not be filed.
    RebuildTree(false);
    EXPECT_EQ(AllInTree(), c.filed ? Ids{instance->i_id} : Ids{});
    EXPECT_EQ(instance->Is(INSTANCE_IN_COLLISION_TREE), c.filed);
  }
}

TEST_F(CollisionTreesTest, AnEntryFollowsItsInstanceAtTheNextSearch) {
  CInstance* a = Add(kA, 10, 10);
  CInstance* wall = Add(kWall, 50, 50);
  // The box sprite covers 0 to 9, so at (10, 10) the instance covers 10 to 19. The point (12, 12)
  // hits it and misses the wall, which starts at 50.
  EXPECT_EQ(InTree(0, 12, 12, 12, 12), Ids{a->i_id});
  a->SetPosition(100, 100);
  // Not refiled until a search refreshes the dirty boxes.
  EXPECT_EQ(InTree(0, 12, 12, 12, 12, false), Ids{a->i_id});
  EXPECT_EQ(InTree(0, 12, 12, 12, 12), Ids{});
  EXPECT_EQ(InTree(0, 105, 105, 105, 105), Ids{a->i_id});
  EXPECT_EQ(AllInTree().size(), 2u);
  EXPECT_TRUE(Collision_DirtyList().Empty());
  (void)wall;
}

TEST_F(CollisionTreesTest, ARefreshDuringASearchLeavesTheEntryUntilTheNextRefresh) {
  CInstance* a = Add(kA, 10, 10);
  // Files the entry under its first box, so there is something to leave behind when the instance
  // moves.
  AllInTree();
  InstanceRTree* tree = GetCollisionTreeForDomain(CollisionDomain::Room);
  // Stands for a search in progress. Computing the box now updates the instance but must not move
  // its entry, since that would change the tree under the search.
  tree->m_busy = true;
  a->SetPosition(100, 100);
  a->Compute_BoundingBox(true);
  tree->m_busy = false;
  EXPECT_EQ(InTree(0, 12, 12, 12, 12, false), Ids{a->i_id});
  // Filed under neither its old box nor its current one: the next refresh
  // still finds the entry, and the instance is filed once.
  a->SetPosition(200, 200);
  EXPECT_EQ(AllInTree(), Ids{a->i_id});
  EXPECT_EQ(InTree(0, 205, 205, 205, 205), Ids{a->i_id});
}

TEST_F(CollisionTreesTest, ANonFiniteBoxRaisesKeepsTheValuesAndLeavesTheTree) {
  CInstance* a = Add(kA, 10, 10);
  Add(kB, 40, 40);
  AllInTree();
  // The last finite box, under which the entry has to stay while the computed one cannot be used.
  const InstanceBox before = a->i_bbox;
  for (float bad : {std::nanf(""), INFINITY}) {
    SCOPED_TRACE(bad);
    a->i_imagescalex = bad;
    EXPECT_THROW(a->Compute_BoundingBox(true), QJKZLException);
    // With errors suppressed the same call returns instead of throwing and sets
    // Code_Error_Occured, which is cleared first so that an older error is not counted.
    g_fSuppressErrors = true;
    Code_Error_Occured = false;
    a->Compute_BoundingBox(true);
    EXPECT_TRUE(Code_Error_Occured);
    g_fSuppressErrors = false;
    EXPECT_FALSE(std::isfinite(a->i_bbox.right));
    EXPECT_TRUE(a->Is(INSTANCE_IN_COLLISION_TREE));
    // This search refreshes first, and the entry is still found under the old box. A box that is
    // not finite neither moves the entry nor removes it.
    EXPECT_EQ(InTree(0, before.left, before.top, before.right, before.bottom), Ids{a->i_id});
    EXPECT_EQ(AllInTree().size(), 2u);
  }
  // A finite box again refiles it under that box.
  a->i_imagescalex = 1;
  a->SetPosition(100, 100);
  EXPECT_EQ(InTree(0, 105, 105, 105, 105), Ids{a->i_id});
  EXPECT_EQ(AllInTree().size(), 2u);
}

TEST_F(CollisionTreesTest, LeavingTheTrees) {
  CInstance* a = Add(kA, 10, 10);
  CInstance* wall = Add(kWall, 12, 12);
  CInstance* b = Add(kB, 14, 14);
  EXPECT_EQ(AllInTree().size(), 3u);
  // Removed: out of the tree and both lists.
  a->SetPosition(11, 11);
  CollisionRemove(a);
  EXPECT_FALSE(Collision_DirtyList().Contains(a) || Collision_TestList().Contains(a));
  EXPECT_FALSE(a->Is(INSTANCE_IN_COLLISION_TREE));
  EXPECT_EQ(AllInTree(), (Ids{wall->i_id, b->i_id}));
  // A solid instance whose new object nothing names leaves; with every
  // object wanted it stays.
  for (bool addAll : {true, false}) {
    SCOPED_TRACE(addAll ? "every object wanted" : "default");
    Setting<bool> all(g_fast_collision_add_all_objects, addAll);
    // As kBystander the instance has no events and is not solid. With every object wanted both it
    // and b stay, giving 2, and otherwise only b is left, giving 1.
    wall->ChangeObjectIndex(kBystander);
    EXPECT_EQ(AllInTree().size(), addAll ? 2u : 1u);
    // Back to the solid object, and the search files it again, so the second round starts with the
    // wall in the tree.
    wall->ChangeObjectIndex(kWall);
    AllInTree();
  }
  // Destroyed instances leave no entry behind.
  NewRoom();
  EXPECT_EQ(AllInTree(), Ids{});
}

TEST_F(CollisionTreesTest, RebuildingFilesEachDomainAndForgetsQueryMarksOnRequest) {
  CInstance* room = Add(kA, 10, 10);
  CInstance* ui = Add(kA, 10, 10);
  CInstance* gui = Add(kB, 10, 10);
  CInstance* asleep = Add(kB, 10, 10);
  CInstance* named = Add(kBystander, 10, 10);
  ui->i_flags |= INSTANCE_UI_SPACE;
  // Carries both space flags, and the GUI one decides: the instance is expected in domain 2 and
  // not in domain 1.
  gui->i_flags |= INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE;
  Object_Data(kBystander)->m_Flags |= OBJECT_IN_COLLISION;
  m_room->m_Active.Remove(asleep);
  // The tree flag is set by hand although the instance is asleep. The rebuild has to clear it as
  // well as leave the instance out.
  asleep->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_COLLISION_TREE;
  m_room->m_Deactive.Append(asleep);
  RebuildTree(false);
  // The ids come in search order, not in the order of adding: named was added last and is found
  // first.
  EXPECT_EQ(AllInTree(0), (Ids{named->i_id, room->i_id}));
  EXPECT_EQ(AllInTree(1), Ids{ui->i_id});
  EXPECT_EQ(AllInTree(2), Ids{gui->i_id});
  EXPECT_FALSE(asleep->Is(INSTANCE_IN_COLLISION_TREE));
  // Passing true also clears OBJECT_IN_COLLISION on the objects. Nothing else qualifies
  // kBystander, so named drops out and only room is left.
  RebuildTree(true);
  EXPECT_EQ(Object_Data(kBystander)->m_Flags & OBJECT_IN_COLLISION, 0u);
  EXPECT_EQ(AllInTree(0), Ids{room->i_id});
  // A room's clear also drops the switch that keeps every object's instances.
  g_fast_collision_add_all_objects = true;
  m_room->Clear();
  EXPECT_FALSE(g_fast_collision_add_all_objects);
}

TEST_F(CollisionTreesTest, TheDomainOfTheContext) {
  CInstance* gui = Add(kA, 0, 0);
  gui->i_flags |= INSTANCE_GUI_SPACE | INSTANCE_UI_SPACE;
  CInstance* ui = Add(kA, 0, 0);
  ui->i_flags |= INSTANCE_UI_SPACE;
  EXPECT_EQ(GetCollisionDomainForContext(gui), CollisionDomain::GUI);
  EXPECT_EQ(GetCollisionDomainForContext(ui), CollisionDomain::UI);
  EXPECT_EQ(GetCollisionDomainForContext(nullptr), CollisionDomain::Room);
  // Without an instance given, the object the running code works on.
  Setting<bool> collecting(g_fGarbageCollection, true);
  ContextStackScope working(gui);
  EXPECT_EQ(GetCollisionDomainForContext(nullptr), CollisionDomain::GUI);
}

}  // namespace
}  // namespace collision_test
