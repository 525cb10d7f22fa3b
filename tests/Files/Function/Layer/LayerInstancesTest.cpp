// Instances on layers, element queries and the draw depth.
#include <cstring>

#include "Files/Code/ScriptRef.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Room/LayerGCProxy.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;
using instance_test::kChild;
using instance_test::kOther;
using instance_test::kPlain;

// The number may be an object index or an instance id. The layer holds only a kChild instance, so
// the match on kPlain comes through the parent object. Instance 100002 is alive but sits on the
// other layer, so asking for it by id must give false.
TEST_F(LayerBuiltinsTest, HasInstanceAsksForOneInstanceOrAnObjectWithItsChildren) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CLayer* other = Ops::AddLayer(Room(), 1, "o");
  CInstance* child = Live(kChild, 100001);
  CInstance* elsewhere = Live(kPlain, 100002);
  Ops::AddInstanceToLayer(Room(), layer, child, 0);
  Ops::AddInstanceToLayer(Room(), other, elsewhere, 0);
  const RValue handle = LayerRef(layer->m_id);
  const struct {
    int n;
    bool has;
  } cases[] = {{kPlain, true}, {kChild, true}, {kOther, false}, {100001, true}, {100002, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const RValue& result = Call("layer_has_instance", {handle, Number(c.n)});
    // The kind is checked too: the answer is a real bool, not the number 1 or 0.
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.val != 0, c.has);
  }
}

// Covers a move between layers, two repeats that must change nothing, and a target room that is
// not running, where only the id can be stored.
TEST_F(LayerBuiltinsTest, AddInstanceMovesALiveInstanceOrPlacesAnIdInAnotherRoom) {
  CLayer* from = Ops::AddLayer(Room(), 0, "from");
  CLayer* to = Ops::AddLayer(Room(), 5, "to");
  CInstance* moved = Live(kPlain, 100001);
  // The instance starts on a layer, so the call below has to take it off one list as well as put
  // it on another.
  Ops::AddInstanceToLayer(Room(), from, moved, 0);
  Call("layer_add_instance", {Str("to"), Number(100001)});
  EXPECT_EQ(moved->i_layer, to->m_id);
  EXPECT_EQ(ElementIds(from), std::vector<int>{});
  // Again onto the layer it is on: nothing changes.
  Call("layer_add_instance", {Str("to"), Number(100001)});
  EXPECT_EQ(to->m_elements.m_Count, 1);

  // Its only instance added to its own dynamic layer leaves that layer be.
  CInstance* lone = Live(kPlain, 100002);
  // Set before AddInstance, which places the instance by its depth. Neither layer made above has
  // depth 33, so it ends up on a dynamic layer.
  lone->i_depth = 33;
  Ops::AddInstance(Room(), lone);
  CLayer* dynamic = LayerOf(lone);
  ASSERT_TRUE(dynamic != nullptr && dynamic->m_dynamic);
  // Taking the instance off first would leave its dynamic layer empty for a moment. The handle was
  // read before the call, and the same layer must still be there afterwards.
  Call("layer_add_instance", {LayerRef(dynamic->m_id), Number(100002)});
  EXPECT_EQ(LayerOf(lone), dynamic);

  const int stored = Template();
  CLayer* far = Ops::AddLayer(Room_Data(stored), 0, "far");
  Call("layer_set_target_room", {Number(stored)});
  // No instance 100777 is created in this test. In the running room such an id is an error; in a
  // stored room it is accepted as it stands.
  Call("layer_add_instance", {Str("far"), Number(100777)});
  ASSERT_EQ(far->m_elements.m_Count, 1);
  // The cast holds because the only element on this layer came from layer_add_instance.
  auto* element = static_cast<CLayerInstanceElement*>(far->m_elements.m_pFirst);
  EXPECT_EQ(element->m_instanceID, 100777);
  EXPECT_EQ(element->m_pInstance, nullptr);
  EXPECT_EQ(to->m_elements.m_Count, 1) << "the running room is not touched";
}

// Both calls work through the shared g_InstanceActivateDeactive list, so its count shows how many
// instances each call really changed.
TEST_F(LayerBuiltinsTest, DeactivatingThenActivatingALayerRestoresWhatItChanged) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  std::vector<CInstance*> instances;
  for (int id = 100001; id <= 100003; ++id) {
    instances.push_back(Instance(0, id));
    Ops::AddInstanceToLayer(Room(), layer, instances.back(), 0);
  }
  // An element without an instance, which both calls have to pass over.
  Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  const RValue handle = LayerRef(layer->m_id);
  EXPECT_EQ(Real("instance_deactivate_layer", {handle}), 0);
  for (CInstance* instance : instances) EXPECT_TRUE(instance->Is(INSTANCE_DEACTIVATED));
  EXPECT_EQ(g_InstanceActivateDeactive.count, 3);
  // Emptied so that the next count belongs to the second call alone.
  g_InstanceActivateDeactive.Clear();
  Call("instance_deactivate_layer", {handle});
  EXPECT_EQ(g_InstanceActivateDeactive.count, 0) << "the second call stops at the first deactivated instance";
  Call("instance_activate_layer", {handle});
  for (CInstance* instance : instances) EXPECT_FALSE(instance->Is(INSTANCE_DEACTIVATED));
  // Three again: activating queues the same instances that deactivating did, starting from the
  // empty list.
  EXPECT_EQ(g_InstanceActivateDeactive.count, 3);
}

// Records the destroy order through the room's destroy command and then checks that the sprite is
// the only element left.
TEST_F(LayerBuiltinsTest, DestroyInstancesRemovesEveryInstanceElementAndNothingElse) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  std::vector<int> destroyed;
  // A lambda without captures can still reach a static, so the command gets at the test's vector
  // through this pointer. The vector is a local, which makes the pointer good only while this test
  // runs.
  static std::vector<int>* s_destroyed = nullptr;
  s_destroyed = &destroyed;
  Room_SetDestroyCommand([](CInstance* instance) { s_destroyed->push_back(instance->i_id); });
  for (int id = 100001; id <= 100003; ++id) Ops::AddInstanceToLayer(Room(), layer, Instance(0, id), 0);
  const int sprite = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  Call("layer_destroy_instances", {Str("l")});
  EXPECT_EQ(ElementIds(layer), std::vector<int>{sprite});
  // The order is the reverse of the one in which the instances were added.
  EXPECT_EQ(destroyed, (std::vector<int>{100003, 100002, 100001}));
}

// A marked instance still has its element on the layer, yet the listing skips it: three elements
// are present and two are returned, in the order they were added.
TEST_F(LayerBuiltinsTest, AllElementsLeavesOutInstancesAboutToGo) {
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CInstance* staying = Instance(0, 100001);
  CInstance* going = Instance(0, 100002);
  Ops::AddInstanceToLayer(Room(), layer, staying, 0);
  Ops::AddInstanceToLayer(Room(), layer, going, 0);
  const int sprite = Ops::AddNewElement(Room(), layer, Ops::GetNewSpriteElement(), false);
  // Marked after it was added, so the listing has to check the flag itself.
  going->i_flags |= INSTANCE_MARKED;
  const RValue& all = Call("layer_get_all_elements", {Str("l")});
  ASSERT_EQ(all.Kind(), VALUE_ARRAY);
  // Stops the test on a wrong length, because the next two lines index the array.
  ASSERT_EQ(all.pRefArray->m_length, 2);
  // The array holds element ids, not instance ids.
  EXPECT_EQ(all.pRefArray->m_Array[0].val, ElementOf(staying));
  EXPECT_EQ(all.pRefArray->m_Array[1].val, sprite);

  EXPECT_EQ(Real("layer_get_element_type", {Number(sprite)}), eLayerElementType_Sprite);
  EXPECT_EQ(Real("layer_get_element_layer", {Number(sprite)}), layer->m_id);
  // An element that exists but is no instance gives the same -4 reference as the built-in's
  // default, with no separate error value.
  const RValue& noone = Call("layer_instance_get_instance", {Number(sprite)});
  EXPECT_EQ(noone.v64, Ref(REFTYPE_INSTANCE, -4).v64);
  EXPECT_EQ(Call("layer_instance_get_instance", {Number(ElementOf(staying))}).v64,
            Ref(REFTYPE_INSTANCE, 100001).v64);

  CLayer* target = Ops::AddLayer(Room(), 9, "t");
  Call("layer_element_move", {Number(sprite), Str("t")});
  EXPECT_EQ(ElementIds(target), std::vector<int>{sprite});
}

TEST_F(LayerBuiltinsTest, TilemapCellsInTheDataFileAreDecodedOnceByTheFirstListing) {
  // Two runs: the word 7 three times, then the word 9 once.
  alignas(4) uint8_t file[] = {0x82, 7, 0, 0, 0, 0x01, 9, 0, 0, 0};
  // The two bounds enclose exactly the local array, so MemoryInWad takes a pointer into it for
  // data still in the file.
  Setting<uint8_t*> base(g_pWADBaseAddress, file);
  Setting<uint8_t*> end(g_pWADEndAddress, file + sizeof file);
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  CLayerTilemapElement* tilemap = Ops::GetNewTilemapElement();
  // Two by two makes four cells, which the two runs fill exactly: 3 + 1.
  tilemap->m_mapWidth = 2;
  tilemap->m_mapHeight = 2;
  // Until the first listing this points at the packed bytes, not at cells. The array's alignment
  // of 4 keeps the cast to uint32_t valid.
  tilemap->m_pTiles = reinterpret_cast<uint32_t*>(file);
  const int id = Ops::AddNewElement(Room(), layer, tilemap, false);
  ASSERT_EQ(Call("layer_get_all_elements", {Str("l")}).pRefArray->m_Array[0].val, id);
  // Must hold before the cells are read: a pointer still inside the file range would mean that
  // nothing was decoded.
  ASSERT_FALSE(MemoryInWad(tilemap->m_pTiles));
  EXPECT_EQ(std::vector<uint32_t>(tilemap->m_pTiles, tilemap->m_pTiles + 4),
            (std::vector<uint32_t>{7, 7, 7, 9}));
  const uint32_t* owned = tilemap->m_pTiles;
  Call("layer_get_all_elements", {Str("l")});
  // An unchanged pointer shows that the second listing did not decode again. Reading finished
  // cells as runs would spoil them.
  EXPECT_EQ(tilemap->m_pTiles, owned);
}

// The depth change is queued as well as applied, and an instance must not be queued twice.
TEST_F(LayerBuiltinsTest, LayerDepthQueuesEachInstanceOnceAndOnlyOnAChange) {
  CLayer* layer = Ops::AddLayer(Room(), 10, "l");
  CInstance* a = Instance(10, 100001);
  CInstance* b = Instance(10, 100002);
  Ops::AddInstanceToLayer(Room(), layer, a, 0);
  Ops::AddInstanceToLayer(Room(), layer, b, 0);
  // The layer already has depth 10, so nothing may be queued.
  Call("layer_depth", {Str("l"), Number(10)});
  EXPECT_EQ(g_InstanceChangeDepth.count, 0);
  // Puts one instance on the list beforehand. After the call the count is 2, not 3, so the call
  // did not add it a second time.
  g_InstanceChangeDepth.AppendOnce(a);
  Call("layer_depth", {Str("l"), Number(-20)});
  EXPECT_EQ(layer->m_depth, -20);
  EXPECT_EQ(g_InstanceChangeDepth.count, 2);
  // The instances already carry the new depth while they are still on the list.
  EXPECT_EQ(a->i_depth, -20.0f);
  EXPECT_EQ(b->i_depth, -20.0f);
}

// The flag and the depth are stored separately. Switching the flag off with -20000 still stores a
// depth, clamped to -16000. The flag may be a bool or a number.
TEST_F(LayerBuiltinsTest, ForcedDrawDepthIsClampedAndReported) {
  EXPECT_EQ(Real("layer_is_draw_depth_forced"), 0);
  Call("layer_force_draw_depth", {Bool(true), Number(20000)});
  EXPECT_EQ(Real("layer_get_forced_depth"), 16000);
  EXPECT_EQ(Real("layer_is_draw_depth_forced"), 1);
  Call("layer_force_draw_depth", {Number(0), Number(-20000)});
  EXPECT_EQ(Real("layer_get_forced_depth"), -16000);
  EXPECT_EQ(Real("layer_is_draw_depth_forced"), 0);
}

TEST_F(LayerBuiltinsTest, LayerGetAllNeedsARoomAndSkipsDynamicLayers) {
  // The only layer in the room, so the result has to be an array of length 0 rather than a number.
  Ops::AddDynamicLayer(Room(), 3);
  const RValue& none = Call("layer_get_all");
  ASSERT_EQ(none.Kind(), VALUE_ARRAY);
  EXPECT_EQ(none.pRefArray->m_length, 0);
  Run_Room = nullptr;
  // Without a room the result is the plain number -1, so a caller cannot count on getting an
  // array.
  EXPECT_EQ(Real("layer_get_all"), -1);
}

// A body for the method values below. The tests only store and compare those methods, so it just
// hands the result back.
RValue& NothingToDo(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

// Whether the slot table still holds object (compared by address only:
// collections move objects between slots, and it may have been freed).
bool Alive(const QJObjectBase* object) {
  // Goes over the whole capacity, because a moved object may turn up in any slot.
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot)
    if (g_slotObjects.at(slot) == object) return true;
  return false;
}

// The root source is a plain function without arguments, so the object it reports has to come from
// a static. Null means it holds nothing.
QJObjectBase* s_heldProxy = nullptr;
QJObjectBase* HeldProxy() { return s_heldProxy; }

// A layer keeps its method scripts alive through a proxy object that the collector can see. The
// test follows both methods and the proxy by address through three sweeps: layer alive, layer
// destroyed with the proxy still held, and proxy let go.
TEST_F(LayerBuiltinsTest, MethodScriptsLiveWithTheirLayerThroughOneProxy) {
  Setting<bool> collecting(g_fGarbageCollection, true);
  CLayer* layer = Ops::AddLayer(Room(), 0, "l");
  const RValue handle = LayerRef(layer->m_id);
  RValue begin, end;
  QJSetScriptRef(&begin, NothingToDo, nullptr);
  QJSetScriptRef(&end, NothingToDo, nullptr);
  // Kept as bare addresses for Alive. They hold no reference, so they do not keep the methods from
  // being collected, and they must not be followed after a sweep.
  QJObjectBase* beginMethod = begin.pObj;
  QJObjectBase* endMethod = end.pObj;
  Call("layer_script_begin", {handle, begin});
  Layer_GCProxy* proxy = layer->m_pGCProxy;
  ASSERT_NE(proxy, nullptr);
  Call("layer_script_end", {handle, end});
  EXPECT_EQ(layer->m_pGCProxy, proxy) << "one proxy per layer";
  EXPECT_EQ(proxy->m_kind, OBJECT_KIND_CONTAINER);
  // The arguments' copies are the fixture's; only the layer holds them.
  SweepUnreachableForTest();
  EXPECT_TRUE(Alive(beginMethod));
  EXPECT_TRUE(Alive(endMethod));
  EXPECT_EQ(Call("layer_get_script_begin", {handle}).pObj, beginMethod);

  // Something still holds the proxy of the destroyed layer: it marks nothing.
  s_heldProxy = proxy;
  // Keeps the proxy reachable once its layer is gone, so that the next sweep meets a proxy without
  // a layer.
  GC_AddDynamicRootSource(HeldProxy);
  Call("layer_destroy", {handle});
  // Destroying the layer cuts the link back. Otherwise the surviving proxy would lead the
  // collector to a layer that is no longer there.
  EXPECT_EQ(proxy->m_pLayer, nullptr);
  SweepUnreachableForTest();
  EXPECT_FALSE(Alive(beginMethod));
  EXPECT_FALSE(Alive(endMethod));
  EXPECT_TRUE(Alive(proxy));
  // Both the root and the static are dropped before the last sweep; with nothing else holding the
  // proxy, it has to go as well.
  GC_RemoveDynamicRootSource(HeldProxy);
  s_heldProxy = nullptr;
  SweepUnreachableForTest();
  EXPECT_FALSE(Alive(proxy));
}

}  // namespace
}  // namespace layer_builtins_test
