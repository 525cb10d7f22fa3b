// A running room with the layer manager, and UI layers loaded from a chunk
// the game-data writer made; everything loaded is dropped after each case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/GameReader/GameImage.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerTree.h"
#include "tests/Files/Room/LayerTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/UILayerWriter.h"

namespace uilayer_test {

using namespace kz::uilayer;
using gamedata::UILayerSpec;
using gamedata::UINodeSpec;

class UILayerTest : public layer_test::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    m_savedRoom = Run_Room;
    Run_Room = Room();
  }
  void TearDown() override {
    UILayers_ResetState();
    Code_FreeEntries();
    Wad_SetImage(nullptr, 0);
    Run_Room = m_savedRoom;
    LayerTest::TearDown();
  }

  // Writes the layers as a chunk (and `extra` chunks before it) and loads it.
  bool Load(const std::vector<UILayerSpec>& layers) {
    gamedata::GameDataWriter writer;
    gamedata::WriteUILayers(writer, layers);
    return LoadImage(writer.Finish());
  }
  bool LoadImage(std::vector<uint8_t> image) {
    m_image = std::move(image);
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    uint8_t* body = gamedata::FindChunk(m_image, "UILR", &length);
    EXPECT_NE(body, nullptr);
    m_body = body;
    return body != nullptr && UILayers_Load(body, length, m_image.data());
  }

  static UILayer* Layer(size_t i) {
    return i < g_UILayers.size() ? static_cast<UILayer*>(g_UILayers[i].get()) : nullptr;
  }
  // The container bound to the i-th child node of a container's node.
  static UILayerContainer* ChildPanel(const UILayerContainer* parent, size_t i) {
    return FLEXPANEL_Get_UILayer_Container(YGNodeGetChild(parent->get_flexnode(), i));
  }
  static const UILayerElement* Element(const UILayerContainer* container, size_t i) {
    return static_cast<const UILayerElement*>(container->get_elements().at(i).get());
  }
  static std::vector<int> Orders(const UILayerContainer* container) {
    std::vector<int> orders;
    for (const auto& e : container->get_elements()) orders.push_back(e->get_creation_order());
    return orders;
  }

  std::vector<uint8_t> m_image;
  uint8_t* m_body = nullptr;
  CRoom* m_savedRoom = nullptr;
};

// A layer entry holding the offset 0.
inline UILayerSpec AbsentLayer() {
  UILayerSpec layer;
  layer.absent = true;
  return layer;
}

// A panel of a fixed size in points.
inline UINodeSpec SizedPanel(const std::string& name, float width, float height,
                             std::vector<UINodeSpec> children = {}) {
  UINodeSpec panel = gamedata::UIPanel(name, std::move(children));
  panel.item.width = gamedata::UIPoints(width);
  panel.item.height = gamedata::UIPoints(height);
  return panel;
}

}  // namespace uilayer_test
