/*
 * Checks how instances find, share, change and leave the depth layers of a room. Each test sets an
 * instance's i_depth, i_layer or i_flags by hand and then calls the layer manager, which reads
 * those fields, links an element into a layer and writes the resulting layer id and depth back to
 * the instance. The assertions follow both directions, from the instance to its layer and from the
 * layer's element list to the instance. Layers made for a depth are dynamic and vanish when
 * emptied or merged, so tests save a layer's id before a call that may remove it.
 */
#include <gtest/gtest.h>

#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

TEST_F(LayerTest, DepthPicksTheDynamicLayerOfItsTruncation) {
  struct Case {
    float depth;
    int layerDepth;
  };
  // The conversion cuts towards zero, so -7.9 gives -7, where rounding down would give -8. 3e10
  // does not fit an int and is held at the largest int, 2147483647.
  const Case cases[] = {{-0.5f, 0}, {99.9f, 99}, {-7.9f, -7}, {3e10f, 2147483647}};
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    CInstance* instance = Instance(c.depth, id++);
    Ops::AddInstance(Room(), instance);
    // Has to be an ASSERT, since the next lines read through the layer pointer.
    ASSERT_NE(LayerOf(instance), nullptr);
    EXPECT_EQ(LayerOf(instance)->m_depth, c.layerDepth);
    EXPECT_TRUE(LayerOf(instance)->m_dynamic);
    // Adding writes the layer's depth back to the instance, so 99.9 reads as 99 afterwards.
    EXPECT_EQ(instance->i_depth, static_cast<float>(c.layerDepth));
    EXPECT_TRUE(instance->Is(INSTANCE_ON_LAYER));
  }
}

TEST_F(LayerTest, InstancesOfOneDepthShareOneDynamicLayer) {
  CLayer* named = Ops::AddLayer(Room(), 50, "named");
  CInstance* a = Instance(50, 1);
  // 50.7 truncates to 50 and so lands on the layer already made for the first instance.
  CInstance* b = Instance(50.7f, 2);
  Ops::AddInstance(Room(), a);
  Ops::AddInstance(Room(), b);
  // The named layer has the right depth but is not dynamic, so adding by depth passes it over.
  EXPECT_NE(LayerOf(a), named);
  EXPECT_EQ(LayerOf(a), LayerOf(b));
  EXPECT_EQ(LayerOf(a)->m_elements.m_Count, 2);
  EXPECT_EQ(named->m_elements.m_Count, 0);
  // The dynamic layer goes behind the named one of the same depth.
  EXPECT_EQ(LayerIds(), (std::vector<int>{named->m_id, a->i_layer}));
  // An instance naming a layer goes there whatever its depth.
  CInstance* c = Instance(900, 3);
  // Must be set before AddInstance, which looks at i_layer before it considers the depth.
  c->i_layer = named->m_id;
  Ops::AddInstance(Room(), c);
  EXPECT_EQ(LayerOf(c), named);
  // The depth of 900 is replaced by the depth of the layer the instance joined.
  EXPECT_EQ(c->i_depth, 50.0f);
}

TEST_F(LayerTest, DepthChangesMoveMakeOrMergeLayers) {
  // Alone on its layer: a small change takes the layer along.
  CInstance* a = Instance(10, 1);
  Ops::AddInstance(Room(), a);
  CLayer* layer = LayerOf(a);
  a->i_depth = 25;
  // The move from 10 to 25 is a difference of 15 and counts as small. The moves of 30 further
  // down, 25 to 55 and 10 to 40, count as large.
  Ops::ChangeInstanceDepth(Room(), a);
  EXPECT_EQ(LayerOf(a), layer);
  EXPECT_EQ(layer->m_depth, 25);
  // A large change makes a new layer and drops the old one.
  const int oldId = layer->m_id;
  a->i_depth = 55;
  Ops::ChangeInstanceDepth(Room(), a);
  // The old layer lost its last element and was removed, so from here on it is looked up by the
  // saved id and not through the layer pointer.
  EXPECT_NE(a->i_layer, oldId);
  EXPECT_EQ(Ops::GetLayerFromID(Room(), oldId), nullptr);
  EXPECT_EQ(LayerOf(a)->m_depth, 55);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 1);
  // The same from depth 10 to 40.
  CInstance* b = Instance(10, 2);
  Ops::AddInstance(Room(), b);
  const int tenId = b->i_layer;
  b->i_depth = 40;
  Ops::ChangeInstanceDepth(Room(), b);
  EXPECT_EQ(Ops::GetLayerFromID(Room(), tenId), nullptr);
  EXPECT_EQ(LayerOf(b)->m_depth, 40);
  // The list runs from the smallest depth to the largest, whatever order the layers were made in.
  EXPECT_EQ(LayerDepths(), (std::vector<int>{40, 55}));
  // Unchanged truncated depth: nothing happens.
  a->i_depth = 55.9f;
  Ops::ChangeInstanceDepth(Room(), a);
  EXPECT_EQ(LayerOf(a)->m_depth, 55);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 2);
}

TEST_F(LayerTest, SmallMoveOntoAnotherDynamicDepthMergesTheRuns) {
  // Target layer at 40: active T1, a sprite, deactivated T2.
  CInstance* t1 = Instance(40, 1);
  CInstance* t2 = Instance(40, 2);
  Ops::AddInstance(Room(), t1);
  CLayer* target = LayerOf(t1);
  const int targetSprite = Ops::AddNewElement(Room(), target, Ops::GetNewSpriteElement(), false);
  // The flags go on before AddInstance, because they decide that the element is linked at the end
  // of the list, behind the sprite.
  t2->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Ops::AddInstance(Room(), t2);
  // Moving layer at 30: active M1, a tile, deactivated M2; M1 is the only
  // element when it moves, so the others are added afterwards by hand.
  CInstance* m1 = Instance(30, 3);
  Ops::AddInstance(Room(), m1);
  CLayer* moving = LayerOf(m1);
  ASSERT_NE(moving, target);
  const int movingTile = Ops::AddNewElement(Room(), moving, Ops::GetNewTileElement(), false);
  CInstance* m2 = Instance(30, 4);
  m2->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Ops::AddInstance(Room(), m2);
  // The merge below is only a useful check if the moving layer starts out with active instance,
  // tile and deactivated instance in this order.
  ASSERT_EQ(ElementIds(moving), (std::vector<int>{ElementOf(m1), movingTile, ElementOf(m2)}));
  const int movingId = moving->m_id;
  // The target takes over the elements and the moving layer is removed, so the moving pointer must
  // not be read after this call.
  Ops::ChangeLayerDepth(Room(), moving, 40, true);
  EXPECT_EQ(Ops::GetLayerFromID(Room(), movingId), nullptr);
  // The merge works group by group: active instances, then other elements, then deactivated
  // instances. Within each group the moved elements go in front of the target's, which gives M1
  // T1, tile sprite, M2 T2.
  EXPECT_EQ(ElementIds(target), (std::vector<int>{ElementOf(m1), ElementOf(t1), movingTile, targetSprite,
                                                  ElementOf(m2), ElementOf(t2)}));
  for (CInstance* i : {m1, m2}) EXPECT_EQ(i->i_layer, target->m_id);
  // Each element carries a pointer to its layer, and one left unchanged by the merge would still
  // point at the removed layer.
  for (CLayerElementBase* e = target->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    EXPECT_EQ(e->m_pLayer, target);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 1);

  // Through the depth change of a lone instance.
  CInstance* lone = Instance(45, 5);
  Ops::AddInstance(Room(), lone);
  lone->i_depth = 40;
  // 45 to 40 is a small change, but a dynamic layer already stands at 40. The lone layer is merged
  // into it instead of being moved beside it.
  Ops::ChangeInstanceDepth(Room(), lone);
  EXPECT_EQ(LayerOf(lone), target);
  EXPECT_EQ(target->m_elements.m_pFirst->m_id, ElementOf(lone));
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 1);
}

TEST_F(LayerTest, AddingAnInstanceTwiceDoesNothing) {
  CLayer* other = Ops::AddLayer(Room(), 3, "other");
  CInstance* a = Instance(10, 1);
  Ops::AddInstance(Room(), a);
  CLayer* first = LayerOf(a);
  Ops::AddInstance(Room(), a);
  // The on-layer flag stops this call even though it names a different layer, and no line is
  // printed.
  Ops::AddInstanceToLayer(Room(), other, a, 0);
  EXPECT_EQ(LayerOf(a), first);
  EXPECT_EQ(first->m_elements.m_Count, 1);
  EXPECT_EQ(other->m_elements.m_Count, 0);
  EXPECT_TRUE(m_lines.lines.empty());
  // Without the on-layer flag the element map still refuses it, with a line.
  a->i_flags &= ~INSTANCE_ON_LAYER;
  Ops::AddInstanceToLayer(Room(), other, a, 0);
  EXPECT_EQ(other->m_elements.m_Count, 0);
  EXPECT_EQ(m_lines.lines,
            (std::vector<std::string>{"Attempting to add instance 1 multiple times to a layer\n"}));
}

TEST_F(LayerTest, RemovingFromTheWrongLayerIsReported) {
  CLayer* other = Ops::AddLayer(Room(), 3, "other");
  CInstance* a = Instance(10, 1);
  Ops::AddInstance(Room(), a);
  CLayer* home = LayerOf(a);
  Ops::RemoveInstanceFromLayer(Room(), other, a);
  EXPECT_EQ(LayerOf(a), home);
  // The message carries the id of the layer that was passed in, not of the one the instance is on.
  EXPECT_EQ(m_lines.lines,
            (std::vector<std::string>{"Layer system integrity compromised, instance 1 not on layer " +
                                      std::to_string(other->m_id) + "\n"}));
  // The right layer: the instance is off and the empty dynamic layer gone.
  const int homeId = home->m_id;
  Ops::RemoveInstance(Room(), a);
  EXPECT_EQ(a->i_layer, -1);
  EXPECT_FALSE(a->Is(INSTANCE_ON_LAYER));
  EXPECT_EQ(Ops::GetLayerFromID(Room(), homeId), nullptr);
  // The lookup entry has to go together with the element, or the instance would still count as
  // being on a layer.
  EXPECT_EQ(Room()->m_InstanceElementLookup.GetCount(), 0);
}

TEST_F(LayerTest, ActivationMovesTheElementToItsEnd) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CInstance* a = Instance(0, 1);
  CInstance* b = Instance(0, 2);
  Ops::AddInstanceToLayer(Room(), layer, a, 0);
  Ops::AddInstanceToLayer(Room(), layer, b, 0);
  const int sprite = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  b->i_flags |= INSTANCE_DEACTIVATED;
  // The call reads the flag changed just above and relinks the element to match: to the back when
  // deactivated, to the front when active. The sprite keeps its place between the two groups.
  Ops::UpdateInstanceActivation(Room(), b);
  EXPECT_EQ(ElementIds(layer), (std::vector<int>{ElementOf(a), sprite, ElementOf(b)}));
  b->i_flags &= ~INSTANCE_DEACTIVATED;
  Ops::UpdateInstanceActivation(Room(), b);
  EXPECT_EQ(ElementIds(layer), (std::vector<int>{ElementOf(b), ElementOf(a), sprite}));
}

TEST_F(LayerTest, RoomHooksReachTheManager) {
  CInstance* a = Instance(12, 1);
  // Goes through the manager object that the room code calls, not the static functions used in the
  // other tests.
  Room_LayerManager()->AddInstance(Room(), a);
  ASSERT_NE(LayerOf(a), nullptr);
  EXPECT_EQ(Room_LayerManager()->LayerDepth(LayerOf(a)), 12.0f);
  a->i_depth = 100;
  Room_LayerManager()->ChangeInstanceDepth(Room(), a);
  EXPECT_EQ(LayerOf(a)->m_depth, 100);
  Room_LayerManager()->RemoveInstance(Room(), a);
  // The change from 12 to 100 dropped the first layer, and the removal emptied and dropped the
  // second.
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 0);
}

}  // namespace
}  // namespace layer_test
