// The room's depth index against walks of the list it stands for, through
// random runs of the operations that link, move, merge and remove layers.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "Files/Room/LayerDepthIndex.h"
#include "LayerTestSupport.h"

namespace layer_test {
namespace {

using Ops = CLayerManager;

// What AddInstance's walk finds: the first dynamic layer of the depth met
// before any deeper layer.
CLayer* WalkDynamic(CRoom* room, int depth) {
  for (CLayer* l = room->m_pLayersFirst; l != nullptr && l->m_depth <= depth; l = l->m_pNext)
    if (l->m_depth == depth && l->m_dynamic) return l;
  return nullptr;
}

// The layer after the last one of this depth or shallower.
CLayer* WalkFirstDeeper(CRoom* room, int depth) {
  CLayer* after = nullptr;
  for (CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext)
    if (l->m_depth <= depth) after = l;
  return after != nullptr ? after->m_pNext : room->m_pLayersFirst;
}

// The index's counts against the list, and its answers where it gives them.
void ExpectIndexMatches(CRoom* room) {
  std::map<int, std::pair<int, int>> counted;
  int descents = 0;
  for (CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext) {
    ++counted[l->m_depth].first;
    counted[l->m_depth].second += l->m_dynamic ? 1 : 0;
    if (l->m_pNext != nullptr && l->m_depth > l->m_pNext->m_depth) ++descents;
  }
  const RoomLayerDepths& index = room->m_LayerDepths;
  ASSERT_EQ(index.descents, descents);
  ASSERT_EQ(index.depths.size(), counted.size());
  for (const auto& [depth, entry] : index.depths) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(entry.layers, counted[depth].first);
    ASSERT_EQ(entry.dynamic, counted[depth].second);
    if (entry.any != nullptr) {
      ASSERT_EQ(entry.any->m_depth, depth);
      ASSERT_EQ(Ops::GetLayerFromID(room, entry.any->m_id), entry.any);
    }
  }
  for (int depth = -10; depth <= 110; depth += 5) {
    SCOPED_TRACE(depth);
    const LayerSearch dynamic = RoomLayers_DynamicAtDepth(room, depth);
    if (dynamic.known) {
      ASSERT_EQ(dynamic.layer, WalkDynamic(room, depth));
    }
    const LayerSearch deeper = RoomLayers_FirstDeeper(room, depth);
    if (deeper.known) {
      ASSERT_EQ(deeper.layer, WalkFirstDeeper(room, depth));
    }
    if (descents == 0) {
      ASSERT_TRUE(dynamic.known && deeper.known) << "a list in depth order is answered";
    }
  }
}

// Depths on a grid of 5 so that layers share depths and dynamic layers merge.
TEST_F(LayerTest, DepthIndexAnswersAsTheWalksDo) {
  for (const bool withUi : {false, true}) {
    SCOPED_TRACE(withUi);
    std::mt19937 rng(withUi ? 11 : 5);
    auto depth = [&] { return static_cast<int>(rng() % 21) * 5; };
    std::vector<CInstance*> instances;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      std::vector<CLayer*> layers;
      for (CLayer* l = Room()->m_pLayersFirst; l != nullptr; l = l->m_pNext) layers.push_back(l);
      CLayer* some = layers.empty() ? nullptr : layers[rng() % layers.size()];
      switch (rng() % 7) {
        case 0:
          Ops::AddDynamicLayer(Room(), depth());
          break;
        case 1:
          Ops::AddLayer(Room(), depth(), nullptr,
                        withUi && rng() % 3 == 0 ? kLayerTypeUIView : kLayerTypeRoom);
          break;
        case 2:
          if (some != nullptr) Ops::ChangeLayerDepth(Room(), some, depth(), rng() % 2 == 0);
          break;
        case 3:
          if (some != nullptr && rng() % 2 == 0) Ops::RemoveLayer(Room(), some->m_id);
          break;
        case 4: {
          CInstance* instance = Instance(static_cast<float>(depth()), 100001 + step);
          instances.push_back(instance);
          Ops::AddInstance(Room(), instance);
          break;
        }
        default:
          if (!instances.empty()) {
            CInstance* instance = instances[rng() % instances.size()];
            if (!instance->Is(INSTANCE_ON_LAYER)) break;
            instance->i_depth = static_cast<float>(depth() + static_cast<int>(rng() % 3));
            Ops::ChangeInstanceDepth(Room(), instance);
          }
          break;
      }
      ExpectIndexMatches(Room());
      if (HasFatalFailure()) return;
    }
    Ops::CleanRoomLayers(Room());
    EXPECT_TRUE(Room()->m_LayerDepths.depths.empty());
    EXPECT_EQ(Room()->m_LayerDepths.descents, 0);
  }
}

// A copied room's layers keep the source's order, and the copy's index
// follows it.
TEST_F(LayerTest, DepthIndexFollowsDuplicatedLayers) {
  Ops::AddDynamicLayer(Room(), 30);
  Ops::AddLayer(Room(), 10, "ten");
  Ops::AddLayer(Room(), 5, "ui", kLayerTypeUIView);
  Ops::AddDynamicLayer(Room(), 30);
  CRoom copy;
  Ops::DuplicateRoomLayers(&copy, Room());
  ExpectIndexMatches(&copy);
  EXPECT_EQ(copy.m_LayerDepths.depths.size(), 3u);
  Ops::CleanRoomLayers(&copy);
}

}  // namespace
}  // namespace layer_test
