/*
 * Drives CLayerManager directly against the room of the LayerTest fixture and checks what it
 * leaves behind: the order of layers and of the elements inside them, the lookups by id, name and
 * kind, and who holds an element after a failed or finished call. A typical test builds layers,
 * applies a change and compares the walked list, as ids, with an expected vector. The element
 * pools and the layer id watermark are static state of the manager, not of the room, so elements
 * that end up outside a layer are given back by hand.
 */
#include <gtest/gtest.h>

#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

TEST_F(LayerTest, LayersKeepDepthOrderWithUiLayersInFront) {
  CLayer* a = Ops::AddLayer(Room(), 100, "a");
  CLayer* b = Ops::AddLayer(Room(), 100, "b");
  CLayer* back = Ops::AddLayer(Room(), 1000, "back");
  CLayer* front = Ops::AddLayer(Room(), 0, "front");
  CLayer* ui = Ops::AddLayer(Room(), 500, "ui", kLayerTypeUIView);
  CLayer* gui = Ops::AddLayer(Room(), 20, "gui", kLayerTypeUIGui);
  // The UI layers come first in their own depth order, 20 then 500, and the room layers follow
  // with 0, 100, 100, 1000. Of the two at 100 the one added later stands behind, so a precedes b.
  EXPECT_EQ(LayerIds(), (std::vector<int>{gui->m_id, ui->m_id, front->m_id, a->m_id, b->m_id, back->m_id}));
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 6);
  // Positions count from zero and include the UI layers: 0 gui, 1 ui, 2 front, 3 a. Position 6
  // equals the count and yields null.
  EXPECT_EQ(Ops::GetNthLayerInRoom(Room(), 3), a);
  EXPECT_EQ(Ops::GetNthLayerInRoom(Room(), 6), nullptr);
  EXPECT_EQ(Ops::GetLayerFromName(Room(), "BACK"), back);
  EXPECT_EQ(Ops::GetLayerDepth(Room(), ui->m_id), 500);
  EXPECT_EQ(Ops::GetLayerDepth(Room(), 9999), -1);
  // The UI layer at 500 is deeper than 100, so a walk by depth stops there.
  EXPECT_EQ(Ops::GetLayerWithDepth(Room(), 100, false), nullptr);
}

TEST_F(LayerTest, ElementsArePlacedAfterTheActiveInstances) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CInstance* p = Instance(0, 1);
  CInstance* q = Instance(0, 2);
  CInstance* r = Instance(0, 3);
  // Both flags are set before r joins the layer, since placement depends on them: a deactivated
  // instance belongs behind everything else in a room layer.
  r->i_flags |= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
  Ops::AddInstanceToLayer(Room(), layer, r, 0);
  Ops::AddInstanceToLayer(Room(), layer, p, 0);
  Ops::AddInstanceToLayer(Room(), layer, q, 0);
  ASSERT_EQ(ElementIds(layer), (std::vector<int>{ElementOf(q), ElementOf(p), ElementOf(r)}));
  // The sprite goes directly behind p, the last active instance, and not to the tail. The tile
  // added next takes the same spot, which pushes the sprite back.
  const int sprite = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  EXPECT_EQ(ElementIds(layer), (std::vector<int>{ElementOf(q), ElementOf(p), sprite, ElementOf(r)}));
  const int tile = Ops::AddNewElement(Room(), layer, Ops::GetNewTileElement(), false);
  EXPECT_EQ(ElementIds(layer), (std::vector<int>{ElementOf(q), ElementOf(p), tile, sprite, ElementOf(r)}));

  // An instance element goes to the head even before a sprite.
  CLayer* other = Ops::AddLayer(Room(), 5, "o");
  const int lone = Ops::AddNewElement(Room(), other, Ops::GetNewSpriteElement(), false);
  CInstance* s = Instance(0, 4);
  Ops::AddInstanceToLayer(Room(), other, s, 0);
  EXPECT_EQ(ElementIds(other), (std::vector<int>{ElementOf(s), lone}));
}

TEST_F(LayerTest, UiLayerElementsFollowTheirOrder) {
  CLayer* ui = Ops::AddLayer(Room(), 0, "ui", kLayerTypeUIGui);
  std::vector<int> ids;
  // Added as 2, 5, 2, 0, 9, these read back as 9, 5, 2, 2, 0. The order is set before the element
  // is added, because it decides the position at that moment.
  for (int order : {2, 5, 2, 0, 9}) {
    CLayerElementBase* e = Ops::GetNewSpriteElement();
    e->m_order = order;
    ids.push_back(Ops::AddNewElement(Room(), ui, e, false));
  }
  // Falling order, equal orders in insertion order, order 0 at the end.
  EXPECT_EQ(ElementIds(ui), (std::vector<int>{ids[4], ids[1], ids[0], ids[2], ids[3]}));
}

// The last argument lets the call create a dynamic layer. Without it, a depth that no layer has
// yields -1 and the element still belongs to the caller, which is why the same sprite can be
// offered again.
TEST_F(LayerTest, AddNewElementAtDepthNeedsALayerUnlessDynamic) {
  Ops::AddLayer(Room(), 7, "named");
  CLayerSpriteElement* sprite = Ops::GetNewSpriteElement();
  EXPECT_EQ(Ops::AddNewElementAtDepth(Room(), 8, sprite, false, false), -1);
  EXPECT_EQ(sprite->m_pLayer, nullptr);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 1);
  // A named layer of that depth is not dynamic: a dynamic one is made.
  const int id = Ops::AddNewElementAtDepth(Room(), 7, sprite, false, true);
  ASSERT_NE(id, -1);
  EXPECT_TRUE(sprite->m_pLayer->m_dynamic);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 2);
  // A layer exists at depth 7, so this succeeds without permission to create one. Element ids rise
  // by one, hence id + 1.
  EXPECT_EQ(Ops::AddNewElementAtDepth(Room(), 7, Ops::GetNewTileElement(), false, false), id + 1);
  CLayerTileElement* unplaced = Ops::GetNewTileElement();
  EXPECT_EQ(Ops::AddNewElementAtDepth(nullptr, 7, unplaced, false, true), -1);
  CLayerManager::m_TileElementPool.Give(unplaced);
}

TEST_F(LayerTest, RemovedElementLeavesTheLookupCache) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  const int id = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  CLayer* found = nullptr;
  ASSERT_NE(Ops::GetElementFromID(Room(), id, &found), nullptr);
  EXPECT_EQ(found, layer);
  // The room remembers an element between lookups. Removal must clear that pointer, or a later
  // lookup could answer with a record that has gone back to the pool.
  EXPECT_NE(Room()->m_pLastElement, nullptr);
  Ops::RemoveElement(Room(), id, true, false);
  EXPECT_EQ(Room()->m_pLastElement, nullptr);
  EXPECT_EQ(Ops::GetElementFromID(Room(), id), nullptr);
  // A fresh element from the pool may reuse the record but never the id.
  const int next = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  EXPECT_GT(next, id);
  EXPECT_EQ(Ops::GetElementFromID(Room(), id), nullptr);
}

TEST_F(LayerTest, FindsElementsByKindAndName) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CLayerSpriteElement* first = Ops::GetNewSpriteElement();
  CLayerSpriteElement* second = Ops::GetNewSpriteElement();
  Ops::AddNewElement(Room(), layer, first, false);
  Ops::AddNewElement(Room(), layer, second, false);
  // Each new one goes in front of the earlier one.
  ASSERT_EQ(ElementIds(layer), (std::vector<int>{second->m_id, first->m_id}));
  // With two sprites in the list the answer is the one nearer the tail, added earlier, although
  // second stands at the head.
  EXPECT_EQ(Ops::GetFirstElementOfType(layer, eLayerElementType_Sprite), first);
  EXPECT_EQ(Ops::GetFirstElementOfType(layer, eLayerElementType_Tile), nullptr);
  char name[] = "Hero";
  // The name sits in an array on the test's stack while the element stays linked in the room, so
  // the pointer is cleared again before the array goes out of scope.
  first->m_pName = name;
  CLayer* where = nullptr;
  EXPECT_EQ(Ops::GetElementFromName(Room(), "hero", &where), first);
  EXPECT_EQ(where, layer);
  first->m_pName = nullptr;
}

TEST_F(LayerTest, RemovingALayerDestroysItsInstancesOnce) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  // The callback captures nothing and reaches the room, the layer id and the record of calls
  // through statics. These outlive one run of the test, hence the assignments and the clear before
  // use.
  static CRoom* room;
  static int layerId;
  static std::vector<int> destroyed;
  room = Room();
  layerId = layer->m_id;
  destroyed.clear();
  // The destroy event asks for the layer's removal again.
  Room_SetDestroyCommand([](CInstance* instance) {
    destroyed.push_back(instance->i_id);
    CLayerManager::RemoveLayer(room, layerId);
  });
  CInstance* a = Instance(0, 1);
  CInstance* b = Instance(0, 2);
  Ops::AddInstanceToLayer(Room(), layer, a, 0);
  Ops::AddInstanceToLayer(Room(), layer, b, 0);
  Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  // Each destroy event calls RemoveLayer for the same layer while this outer call is still at
  // work. The inner calls must not destroy an instance twice. Instance 2 was added last and stands
  // at the head, so it goes first.
  Ops::RemoveLayer(Room(), layerId);
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
  EXPECT_EQ(Ops::GetLayerFromID(Room(), layerId), nullptr);
  EXPECT_EQ(Ops::GetNumLayersInRoom(Room()), 0);
  EXPECT_EQ(Room()->m_ElementLookup.GetCount(), 0);
  EXPECT_EQ(Room()->m_InstanceElementLookup.GetCount(), 0);
  EXPECT_FALSE(a->Is(INSTANCE_ON_LAYER));
  EXPECT_EQ(a->i_layer, -1);
}

TEST_F(LayerTest, RemovingAnElementOfUnknownKindIsAnError) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CLayerSpriteElement* sprite = Ops::GetNewSpriteElement();
  const int id = Ops::AddNewElement(Room(), layer, sprite, false);
  sprite->m_type = 10;
  // With errors suppressed the failure shows in Code_Error_Occured, cleared first so that a set
  // flag must come from the next call. With suppression off, the same failure arrives as an
  // exception.
  g_fSuppressErrors = true;
  Code_Error_Occured = false;
  Ops::RemoveElement(Room(), layer, sprite, false);
  EXPECT_TRUE(Code_Error_Occured);
  // Out of the map, still in the list.
  EXPECT_EQ(Ops::GetElementFromID(Room(), id), nullptr);
  EXPECT_EQ(layer->m_elements.m_pFirst, sprite);
  g_fSuppressErrors = false;
  std::string message;
  try {
    Ops::RemoveElement(Room(), layer, sprite, false);
  } catch (const QJKZLException& exception) {
    message = exception.message();
  }
  EXPECT_NE(message.find("Trying to remove layer element of unknown type: 10"), std::string::npos) << message;
  // Both removals stopped before unlinking, so the test finishes the job and restores the real
  // type before the record returns to the sprite pool.
  layer->m_elements.Unlink(sprite);
  sprite->m_type = eLayerElementType_Sprite;
  CLayerManager::m_SpriteElementPool.Give(sprite);
}

TEST_F(LayerTest, MovingAnInstanceElementRebindsItsInstance) {
  CLayer* room = Ops::AddLayer(Room(), 0, "room");
  CLayer* gui = Ops::AddLayer(Room(), 10, "gui", kLayerTypeUIGui);
  CInstance* a = Instance(0, 1);
  Ops::AddInstanceToLayer(Room(), room, a, 0);
  // The depth is written without telling the manager, so it differs from both layers, 0 and 10. A
  // move that copied the layer's depth would turn the 3 into 10.
  a->i_depth = 3;
  Ops::MoveElement(Room(), CLayerManager::GetElementFromID(Room(), ElementOf(a)), gui);
  EXPECT_EQ(a->i_layer, gui->m_id);
  EXPECT_EQ(a->i_depth, 3.0f);  // moving keeps the depth
  EXPECT_TRUE(a->Is(INSTANCE_ON_LAYER | INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE));
  EXPECT_EQ(room->m_elements.m_Count, 0);
  EXPECT_EQ(Ops::GetLayerIDForInstance(Room(), 1), gui->m_id);
}

TEST_F(LayerTest, PoolsRefillByDoublingSizes) {
  // The instance-element pool starts with 256 and refills 256, then 512.
  std::vector<CLayerInstanceElement*> taken;
  for (int i = 0; i < 256; ++i) taken.push_back(Ops::GetNewInstanceElement());
  // Taking the last free element does not refill the pool; the next take does. It adds 256 and
  // uses one, leaving 255.
  EXPECT_EQ(CLayerManager::m_InstanceElementPool.FreeCount(), 0);
  taken.push_back(Ops::GetNewInstanceElement());
  EXPECT_EQ(CLayerManager::m_InstanceElementPool.FreeCount(), 255);
  for (int i = 0; i < 255; ++i) taken.push_back(Ops::GetNewInstanceElement());
  taken.push_back(Ops::GetNewInstanceElement());
  EXPECT_EQ(CLayerManager::m_InstanceElementPool.FreeCount(), 511);
  EXPECT_EQ(taken.back()->m_id, -1);
  EXPECT_EQ(taken.back()->m_instanceID, -1);
  // These 513 elements never joined a layer, so no layer cleanup would return them.
  for (CLayerInstanceElement* e : taken) CLayerManager::m_InstanceElementPool.Give(e);
}

TEST_F(LayerTest, RunTimeLayerIdsStayAboveLoadedOnes) {
  // A new layer takes the next id after the watermark: 10 gives 11, 50 gives 51. Setting 5 while
  // the counter stands at 51 changes nothing, so the last layer gets 52.
  CLayerManager::SetLayerIndexWatermark(10);
  CLayer* first = Ops::AddDynamicLayer(Room(), 0);
  EXPECT_EQ(first->m_id, 11);
  // A room with higher ids is loaded later.
  CLayerManager::SetLayerIndexWatermark(50);
  EXPECT_EQ(Ops::AddLayer(Room(), 0, nullptr)->m_id, 51);
  // A lower watermark does not bring ids back.
  CLayerManager::SetLayerIndexWatermark(5);
  EXPECT_EQ(Ops::AddLayer(Room(), 0, nullptr)->m_id, 52);
}

TEST_F(LayerTest, ChangingLayerDepthRelinksByDirection) {
  CLayer* a = Ops::AddLayer(Room(), 0, "a");
  CLayer* b = Ops::AddLayer(Room(), 10, "b");
  CLayer* c = Ops::AddLayer(Room(), 20, "c");
  Ops::ChangeLayerDepth(Room(), a, 20, false);  // deeper: behind the layers it now equals
  EXPECT_EQ(LayerIds(), (std::vector<int>{b->m_id, c->m_id, a->m_id}));
  Ops::ChangeLayerDepth(Room(), a->m_id, 10, false);  // nearer: ahead of them
  EXPECT_EQ(LayerIds(), (std::vector<int>{a->m_id, b->m_id, c->m_id}));
  // An unchanged depth leaves the position alone. Treating it as a move deeper would put a behind
  // b, which is also at 10.
  Ops::ChangeLayerDepth(Room(), a, 10, false);
  EXPECT_EQ(LayerIds(), (std::vector<int>{a->m_id, b->m_id, c->m_id}));
  EXPECT_TRUE(IsLayerListInOrder(Room()));
}

TEST_F(LayerTest, DepthChangesNeverWalkALayerAcrossTheUiBorder) {
  CLayer* ui = Ops::AddLayer(Room(), 500, "ui", kLayerTypeUIView);
  CLayer* near = Ops::AddLayer(Room(), 0, "near");
  CLayer* far = Ops::AddLayer(Room(), 1000, "far");
  Ops::ChangeLayerDepth(Room(), far, -5, false);
  EXPECT_EQ(LayerIds(), (std::vector<int>{ui->m_id, far->m_id, near->m_id}));
  Ops::ChangeLayerDepth(Room(), ui, 2000, false);
  EXPECT_EQ(LayerIds(), (std::vector<int>{ui->m_id, far->m_id, near->m_id}));
  // The other UI layer now has depth 2000, so gui enters ahead of it at 600. At 3000 it passes ui
  // but halts before the room layers, though they are at -5 and 0.
  CLayer* gui = Ops::AddLayer(Room(), 600, "gui", kLayerTypeUIGui);
  Ops::ChangeLayerDepth(Room(), gui, 3000, false);
  EXPECT_EQ(LayerIds(), (std::vector<int>{ui->m_id, gui->m_id, far->m_id, near->m_id}));
}

TEST_F(LayerTest, RenamingFreesTheOwnedName) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "first");
  Ops::RenameLayer(layer, "second");
  EXPECT_STREQ(layer->m_pName, "second");
  Ops::RenameLayer(layer, nullptr);
  EXPECT_EQ(layer->m_pName, nullptr);
  EXPECT_EQ(Ops::GetLayerFromName(Room(), "second"), nullptr);
}

TEST_F(LayerTest, ConsistencyChecksSeeLoops) {
  LinkedList<CLayerElementBase> list;
  EXPECT_FALSE(ElementsHaveLoop(&list));
  EXPECT_FALSE(ElementsHaveLoop(nullptr));
  CLayerSpriteElement a, b, c;
  list.AddTail(&a);
  list.AddTail(&b);
  list.AddTail(&c);
  EXPECT_FALSE(ElementsHaveLoop(&list));
  // Tying the tail back to the head makes the ring a, b, c, a. The check has to end on such a
  // list, since the property test calls it before walking the elements itself.
  c.m_pNext = &a;
  EXPECT_TRUE(ElementsHaveLoop(&list));
}

}  // namespace
}  // namespace layer_test
