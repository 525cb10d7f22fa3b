// Random sequences of layer and instance operations, with every invariant
// of the room's layers checked after each one.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

// The cast drops the fraction toward zero, so 12.7 belongs to depth 12 and -0.5 to depth 0, not
// -1.
int TruncatedDepth(float depth) { return static_cast<int>(depth); }

class LayerPropertyTest : public LayerTest {
 protected:
  // Checks everything the manager promises; returns false at the first break.
  void CheckInvariants() {
    CRoom* room = Room();
    // Layer order: UI layers first, each part in depth order.
    bool seenRoomLayer = false;
    // Trails one layer behind the walk. It serves the depth comparison and the back link check,
    // and after the loop it must equal the room's last layer, or null if there are none.
    const CLayer* previous = nullptr;
    int layerCount = 0;
    int elementCount = 0;
    int instanceElementCount = 0;
    std::set<int> boundInstances;
    for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
      ++layerCount;
      ASSERT_LE(layerCount, 1000) << "layer list loops";
      if (layer->IsGuiLayer()) {
        ASSERT_FALSE(seenRoomLayer) << "UI layer " << layer->m_id << " behind a room layer";
      } else {
        seenRoomLayer = true;
      }
      // Depths are compared just between neighbours of the same part. A UI layer at 60 may stand
      // directly before a room layer at -5.
      if (previous != nullptr && previous->IsGuiLayer() == layer->IsGuiLayer()) {
        ASSERT_LE(previous->m_depth, layer->m_depth) << "layer " << layer->m_id << " out of depth order";
      }
      ASSERT_EQ(layer->m_pPrev, previous);
      CLayer** mapped = room->m_LayerLookup.Find(layer->m_id);
      ASSERT_TRUE(mapped != nullptr && *mapped == layer);
      // This must come before the element walk below, which has no step limit of its own and would
      // not end on a ring.
      ASSERT_FALSE(ElementsHaveLoop(&layer->m_elements));
      // Element runs of a room layer: active instances, others, deactivated instances.
      int run = 0;
      int count = 0;
      for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
        ++count;
        ASSERT_EQ(e->m_pLayer, layer);
        CLayerElementBase** found = room->m_ElementLookup.Find(e->m_id);
        ASSERT_TRUE(found != nullptr && *found == e) << "element " << e->m_id << " missing from the map";
        ++elementCount;
        // The kinds are numbered in the order their runs must appear: 0 for an active instance, 1
        // for a non-instance element, 2 for a deactivated instance. In a room layer the number may
        // stay or rise from one element to the next, never fall.
        int kind = 1;
        if (e->m_type == eLayerElementType_Instance) {
          ++instanceElementCount;
          auto* ie = static_cast<CLayerInstanceElement*>(e);
          CLayerInstanceElement** byInstance = room->m_InstanceElementLookup.Find(ie->m_instanceID);
          ASSERT_TRUE(byInstance != nullptr && *byInstance == ie);
          CInstance* instance = ie->m_pInstance;
          ASSERT_NE(instance, nullptr);
          ASSERT_TRUE(boundInstances.insert(instance->i_id).second) << "instance on two elements";
          ASSERT_EQ(instance->i_layer, layer->m_id);
          ASSERT_TRUE(instance->Is(INSTANCE_ON_LAYER));
          ASSERT_EQ(instance->Is(INSTANCE_UI_SPACE), layer->m_layerType != kLayerTypeRoom);
          ASSERT_EQ(instance->Is(INSTANCE_GUI_SPACE), layer->m_layerType == kLayerTypeUIGui);
          // A dynamic layer stands for one whole-number depth, so an instance whose depth changes
          // has to leave it unless the truncated value stays the same.
          if (layer->m_dynamic) {
            ASSERT_EQ(TruncatedDepth(instance->i_depth), layer->m_depth);
          }
          kind = instance->Is(INSTANCE_DEACTIVATED) ? 2 : 0;
        }
        if (!layer->IsGuiLayer()) {
          ASSERT_GE(kind, run) << "element " << e->m_id << " out of its run in layer " << layer->m_id;
          run = kind;
        }
      }
      ASSERT_EQ(count, layer->m_elements.m_Count);
      previous = layer;
    }
    ASSERT_EQ(room->m_pLayersLast, previous);
    ASSERT_EQ(layerCount, room->m_LayerCount);
    ASSERT_EQ(layerCount, room->m_LayerLookup.GetCount());
    // The walk proved that each linked element is in the map. Equal totals add the converse: the
    // map holds no leftover entry for an element that is gone.
    ASSERT_EQ(elementCount, room->m_ElementLookup.GetCount());
    ASSERT_EQ(instanceElementCount, room->m_InstanceElementLookup.GetCount());
    for (CInstance* instance : m_instances)
      ASSERT_EQ(instance->Is(INSTANCE_ON_LAYER), boundInstances.count(instance->i_id) == 1);
  }

  CLayer* AnyLayer(std::mt19937& rng) {
    const int count = Room()->m_LayerCount;
    if (count == 0) return nullptr;
    return Ops::GetNthLayerInRoom(Room(), std::uniform_int_distribution<int>(0, count - 1)(rng));
  }
  // The layer is drawn first and the element second, so elements of short layers come up more
  // often. An empty layer yields null, and the callers skip the step.
  CLayerElementBase* AnyElement(std::mt19937& rng) {
    CLayer* layer = AnyLayer(rng);
    if (layer == nullptr || layer->m_elements.m_Count == 0) return nullptr;
    CLayerElementBase* e = layer->m_elements.m_pFirst;
    for (int n = std::uniform_int_distribution<int>(0, layer->m_elements.m_Count - 1)(rng); n > 0; --n)
      e = e->m_pNext;
    return e;
  }

  // Holds the current seed's instances. The checker uses it to find an instance that carries the
  // layer flag without sitting on an element, which the list walk alone would miss.
  std::vector<CInstance*> m_instances;
};

TEST_F(LayerPropertyTest, RandomOperationsKeepEveryInvariant) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The seed fixes the whole sequence, so a failure can be replayed from the traced seed and
    // step. The distributions are not specified bit for bit by the standard, so another standard
    // library may produce a different sequence.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Gives -20.0 to 99.9 in tenths. Negative and fractional depths matter because dynamic layers
    // are matched by the truncated value.
    auto depth = [&] { return static_cast<float>(pick(120) - 20) + static_cast<float>(pick(10)) / 10.0f; };
    m_instances.clear();
    // Seed 3 gets ids 3000 to 3023, so no id is shared with an instance of another seed.
    for (int i = 0; i < 24; ++i) m_instances.push_back(Instance(depth(), 1000 * static_cast<int>(seed) + i));
    Ops::AddLayer(Room(), 40, "named");
    Ops::AddLayer(Room(), 60, "ui", kLayerTypeUIView);
    for (int step = 0; step < 500; ++step) {
      CInstance* instance = m_instances[static_cast<size_t>(pick(24))];
      const int op = pick(11);
      SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
      switch (op) {
        case 0:
          Ops::AddInstance(Room(), instance);
          break;
        case 1:
          Ops::AddInstanceToLayer(Room(), AnyLayer(rng), instance, 0);
          break;
        case 2:
          Ops::RemoveInstance(Room(), instance);
          break;
        case 3: {
          // Activation changes come with the room's list flag.
          instance->i_flags ^= INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVE_LIST;
          Ops::UpdateInstanceActivation(Room(), instance);
          break;
        }
        case 4:
          // The new depth is stored first; the manager then moves the instance to fit it.
          instance->i_depth = depth();
          Ops::ChangeInstanceDepth(Room(), instance);
          break;
        case 5:
          instance->i_depth += static_cast<float>(pick(30) - 15);
          Ops::ChangeInstanceDepth(Room(), instance);
          break;
        case 6: {
          CLayer* layer = AnyLayer(rng);
          // Dynamic layers are left out: giving one a new depth would part it from the depths of
          // its instances, which the checker compares.
          if (layer != nullptr && !layer->m_dynamic)
            Ops::ChangeLayerDepth(Room(), layer, pick(120) - 20, pick(2) == 0);
          break;
        }
        case 7: {
          CLayerElementBase* e = AnyElement(rng);
          CLayer* to = AnyLayer(rng);
          if (e != nullptr && e->m_type != eLayerElementType_Instance && to != nullptr && !to->m_dynamic)
            Ops::MoveElement(Room(), e, to);
          break;
        }
        case 8: {
          CLayerElementBase* e = pick(2) == 0 ? static_cast<CLayerElementBase*>(Ops::GetNewSpriteElement())
                                              : static_cast<CLayerElementBase*>(Ops::GetNewTileElement());
          // An answer of -1 means that no layer was found and none could be created. The element
          // then still belongs to the test and goes back to the pool of its kind.
          if (Ops::AddNewElementAtDepth(Room(), pick(120) - 20, e, false, pick(2) == 0) != -1) break;
          if (e->m_type == eLayerElementType_Sprite)
            CLayerManager::m_SpriteElementPool.Give(static_cast<CLayerSpriteElement*>(e));
          else
            CLayerManager::m_TileElementPool.Give(static_cast<CLayerTileElement*>(e));
          break;
        }
        case 9: {
          CLayerElementBase* e = AnyElement(rng);
          if (e != nullptr) Ops::RemoveElement(Room(), e->m_id, true, false);
          break;
        }
        case 10: {
          CLayer* layer = AnyLayer(rng);
          // Removal is drawn one time in eight so that layers live long enough to fill. If the
          // named layer was the one removed, the next line puts one back, which keeps a
          // non-dynamic target in the room.
          if (layer != nullptr && pick(8) == 0) Ops::RemoveLayer(Room(), layer->m_id);
          if (Ops::GetLayerFromName(Room(), "named") == nullptr) Ops::AddLayer(Room(), pick(100), "named");
          break;
        }
      }
      CheckInvariants();
      // A fatal assertion ends just the function it stands in, so the test has to stop itself
      // before it works on broken lists.
      if (HasFatalFailure()) return;
    }
    Ops::CleanRoomLayers(Room());
    // Clearing the room parks its UI layers with their instances for the next room.
    for (CInstance* instance : m_instances)
      EXPECT_EQ(instance->Is(INSTANCE_ON_LAYER), instance->Is(INSTANCE_UI_SPACE));
  }
}

}  // namespace
}  // namespace layer_test
