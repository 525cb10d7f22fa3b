// The draw-event walks: the quick path against the full walk, the layer
// scripts the walk runs once the shared script instance exists, where a room
// layer's walk stops, and the depth each walk delivers its events at.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Files/Base/Setting.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/DrawEvents.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Script/Script.h"
#include "tests/Files/RoomDraw/DrawTestSupport.h"

namespace {

using draw_test::DrawWorld;
using draw_test::kDrawer;
using draw_test::kDrawer2;
using draw_test::kPlain;

const float kRect[4] = {0, 0, 640, 480};

class DrawEventsTest : public DrawWorld {
 protected:
  // Throws away lines left by earlier calls, so the result holds just this walk's deliveries in
  // order.
  std::vector<std::string> Walk(int subtype, int mask) {
    TakeTrace();
    ExecuteDrawEvent(kRect, 8, subtype, mask);
    return TakeTrace();
  }
};

TEST_F(DrawEventsTest, TheQuickPathDeliversWhatTheFullWalkDelivers) {
  // The fixed seed keeps all 300 rounds the same from run to run, and the traced round number then
  // identifies a failure.
  std::mt19937 random(12345);
  const int types[] = {kLayerTypeRoom, kLayerTypeUIView, kLayerTypeUIGui};
  const int objects[] = {kDrawer, kDrawer2, kPlain};
  // Two objects answer 0 and 72, one answers 64.
  const int subtypes[] = {0, 64, 72};
  // What may have happened to an instance.
  const uint32_t states[] = {0, INSTANCE_VISIBLE, INSTANCE_DEACTIVATED, INSTANCE_MARKED, INSTANCE_DESTROYED};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Each round needs a fresh world, above all because the shared script instance made at the end
    // of the last one would rule out the quick path.
    TearDown();
    SetUp();
    std::vector<CLayer*> layers;
    const int layerCount = 1 + int(random() % 3);
    for (int i = 0; i < layerCount; ++i) {
      layers.push_back(Layer(int(random() % 50), types[random() % 3]));
      layers.back()->m_visible = random() % 4 != 0;
      // Elements that are not instances, which the layer manager keeps
      // behind a room layer's active instances.
      if (random() % 2 == 0)
        CLayerManager::AddNewElement(m_room.get(), layers.back(), CLayerManager::GetNewSpriteElement(),
                                     false);
    }
    std::vector<CInstance*> instances;
    const int instanceCount = int(random() % 5);
    for (int i = 0; i < instanceCount; ++i) {
      instances.push_back(Add(layers[random() % layers.size()], objects[random() % 3]));
      // INSTANCE_VISIBLE stands for the flag being taken away, 0 for an untouched instance, and
      // the other values for a flag being added.
      const uint32_t state = states[random() % 5];
      if (state == INSTANCE_VISIBLE)
        instances.back()->i_flags &= ~uint32_t(INSTANCE_VISIBLE);
      else
        instances.back()->i_flags |= state;
    }
    // The quick path stands for the full walk only while no object with the
    // event has a marked or skipped first instance.
    for (int object : {kDrawer, kDrawer2}) {
      // Only the head of each object's list is cleaned; later instances keep their marks, so both
      // walks must still skip them. The list may be empty when no instance of the object was
      // picked.
      const InstanceListNode* head = Object_Data(object)->m_Instances.head();
      if (head != nullptr) head->item->i_flags &= ~uint32_t(INSTANCE_MARKED | INSTANCE_DESTROYED);
    }
    // The flags were written directly, so the layer manager has to be told before the walks;
    // otherwise a deactivated instance could still sit among a room layer's active ones.
    for (CInstance* instance : instances) CLayerManager::UpdateInstanceActivation(m_room.get(), instance);
    const int subtype = subtypes[random() % 3];
    // The mask runs from 1 to 7, so it is never empty and may select several layer types at once.
    const int mask = 1 + int(random() % 7);
    // The quick walk has to come first: once the script instance exists, the same call takes the
    // full walk. No layer has a script here, so making that instance should change nothing in the
    // trace.
    const std::vector<std::string> quick = Walk(subtype, mask);
    CLayerManager::GetScriptInstance();  // the full walk from here on
    EXPECT_EQ(Walk(subtype, mask), quick);
  }
}

// Pins down where the two paths differ. The quick path gives up on an object whose first instance
// is marked or destroyed, while the full walk passes over that instance and reaches the second.
TEST_F(DrawEventsTest, AMarkedOrSkippedFirstInstanceLeavesTheQuickPathWithNothing) {
  for (uint32_t flag : {INSTANCE_MARKED, INSTANCE_DESTROYED}) {
    SCOPED_TRACE(flag);
    TearDown();
    SetUp();
    CLayer* layer = Layer(0);
    CInstance* first = Add(layer, kDrawer);
    CInstance* second = Add(layer, kDrawer);
    // The case depends on the flagged instance heading the object's list, so the test stops here
    // if insertion order ever changes.
    ASSERT_EQ(Object_Data(kDrawer)->m_Instances.head()->item, first);
    first->i_flags |= flag;
    EXPECT_TRUE(Walk(0, 1).empty());
    CLayerManager::GetScriptInstance();
    EXPECT_EQ(Walk(0, 1), (std::vector<std::string>{"0 v0 #" + std::to_string(second->i_id)}));
  }
}

// Kept apart from the draw trace, so script runs can be counted without the drawers' lines. It
// outlives a single test and must be cleared before use.
std::vector<std::string>& ScriptRuns() {
  static std::vector<std::string> runs;
  return runs;
}

// Records the layer id carried by the instance it runs on, which shows whether the walk set that
// id before the call.
RValue& LayerScript(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  ScriptRuns().push_back("script on layer " + std::to_string(self->i_layer) + " event " +
                         std::to_string(Current_Event_Number));
  return result;
}

TEST_F(DrawEventsTest, LayerScriptsRunOnlyOnceTheSharedInstanceExists) {
  QJCompiledFunction entry = {"kzl_Script_layer_test", LayerScript, nullptr};
  const int script = Script_StubAdd(&entry, false);
  CLayer* layer = Layer(0);
  RValue_SetReal(&layer->m_beginScript, script);
  Add(layer, kDrawer);
  Add(layer, kDrawer);
  ScriptRuns().clear();
  // Both drawers receive this event, yet the layer's script stays silent because the shared
  // instance has not been made.
  Walk(72, 1);
  EXPECT_TRUE(ScriptRuns().empty());
  // The pre-draw walk runs them always, and makes the shared instance.
  ExecutePreDrawEvent(kRect, 8, 76, false);
  EXPECT_EQ(ScriptRuns(),
            (std::vector<std::string>{"script on layer " + std::to_string(layer->m_id) + " event 76"}));
  ASSERT_NE(CLayerManager::m_pScriptInstance, nullptr);
  // The script saw the layer's id in i_layer, while the shared instance holds -1 after the walk,
  // so it stays tied to no layer between walks.
  EXPECT_EQ(CLayerManager::m_pScriptInstance->i_layer, -1);
  ScriptRuns().clear();
  Walk(72, 1);
  // One run for the layer, although two drawers on it receive the event.
  EXPECT_EQ(ScriptRuns().size(), 1u);
  Script_StubClear();
}

TEST_F(DrawEventsTest, ARoomLayerWalkStopsAtANonInstanceAndAtADeactivatedInstance) {
  for (int type : {kLayerTypeRoom, kLayerTypeUIView}) {
    SCOPED_TRACE(type);
    TearDown();
    SetUp();
    CLayer* layer = Layer(0, type);
    for (int i = 0; i < 3; ++i) Add(layer, kDrawer);
    // A sprite element between the second and the third instance element.
    CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
    CLayerManager::AddNewElement(m_room.get(), layer, sprite, false);
    // The sprite is unlinked before the list's first element is read, so it cannot count itself
    // among the two instances it is placed behind. The order becomes instance, instance, sprite,
    // instance.
    layer->m_elements.Unlink(sprite);
    layer->m_elements.InsertAfter(layer->m_elements.m_pFirst->m_pNext, sprite);
    std::vector<CInstance*> order;
    std::vector<std::string> lines;
    // Expected lines are read from the layer's own list, so the test does not depend on where
    // adding an instance places it.
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
      if (e->m_type != eLayerElementType_Instance) continue;
      order.push_back(static_cast<CLayerInstanceElement*>(e)->m_pInstance);
      lines.push_back("0 v0 #" + std::to_string(order.back()->i_id));
    }
    ASSERT_EQ(order.size(), 3u);
    CLayerManager::GetScriptInstance();
    const bool room = type == kLayerTypeRoom;
    const std::vector<std::string> active = {lines[0], lines[1]};
    // The room layer ends at the sprite and delivers two events; the view layer steps over it and
    // delivers all three.
    EXPECT_EQ(Walk(0, type), room ? active : lines);
    // Setting the flag without telling the layer manager leaves the instance at the front. The
    // room layer therefore stops before delivering anything, while the view layer only skips this
    // one and delivers the other two.
    order[0]->i_flags |= INSTANCE_DEACTIVATED;
    const std::vector<std::string> afterFirst = {lines[1], lines[2]};
    EXPECT_EQ(Walk(0, type), room ? std::vector<std::string>() : afterFirst);
    CInstance* first = order[0];
    first->i_flags &= ~uint32_t(INSTANCE_DEACTIVATED);
  }
}

// The layer at depth 100 is walked before the one at 10. Only the first object answers 64 and 76,
// which is why those cases expect a single line.
TEST_F(DrawEventsTest, EventsRunAtTheLayersDepthOrTheForcedOneAndPreDrawKeepsTheDepth) {
  Add(Layer(100), kDrawer);
  Add(Layer(10), kDrawer2);
  std::vector<std::string> depths;
  draw_test::OnDraw() = [&](CInstance*) {
    // The depth is read while the event runs, since a walk may change it again for the next layer.
    depths.push_back(std::to_string(Current_Event_Number) + " z" + std::to_string(int(GR_Depth)));
  };
  using Lines = std::vector<std::string>;
  const struct {
    const char* name;
    std::function<void()> walk;
    Lines own, forced;
  } cases[] = {
      {"drawing the layers",
       [] { DrawRoomLayers(kRect, kLayerTypeRoom); },
       {"0 z100", "0 z10"},
       {"0 z50", "0 z50"}},
      {"the full walk (two objects answer)",
       [] { ExecuteDrawEvent(kRect, 8, 72, kLayerTypeRoom); },
       {"72 z100", "72 z10"},
       {"72 z50", "72 z50"}},
      {"the quick path (one instance answers)",
       [] { ExecuteDrawEvent(kRect, 8, 64, kLayerTypeRoom); },
       {"64 z100"},
       {"64 z50"}},
      {"pre-draw", [] { ExecutePreDrawEvent(kRect, 8, 76, false); }, {"76 z-7"}, {"76 z-7"}},
  };
  for (bool force : {false, true}) {
    Setting<bool> forceDepth(CLayerManager::m_ForceDepth, force);
    // The value 50 is set in both rounds, so the unforced round also shows that it has no effect
    // while the switch is off.
    Setting<float> forcedDepth(CLayerManager::m_ForcedDepth, 50.0f);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (force ? ", forced" : ""));
      // Differs from both layer depths and from the forced one, so a line with z-7 proves that the
      // walk left the depth alone.
      GR_3D_Set_Depth(-7);
      depths.clear();
      c.walk();
      EXPECT_EQ(depths, force ? c.forced : c.own);
    }
  }
}

}  // namespace
