// The layer built-ins on the runner layers of UI layers loaded from the
// game data: the root node's handle, the layout offsets, and showing a
// layer, which lays it out at once.
#include "Files/GameReader/GameImage.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerTree.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/UILayerWriter.h"

namespace layer_builtins_test {
namespace {

// Runs the layer built-ins on layers that belong to UI layers, which are written to a game-data
// image, loaded and created in SetUp. The "HUD" layer holds a 20 by 10 panel with one text
// element, and that text's rectangle and placement count show whether a layout took place. Scripts
// reach a UI layer through the handle of its runner layer or by name, and offsets set that way
// must land on the UI layer. TearDown resets the UI layers before the image is detached.
class UILayerBuiltinsTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    gamedata::UINodeSpec panel = gamedata::UIPanel("p", {gamedata::UIText({})});
    panel.item.width = gamedata::UIPoints(20);
    panel.item.height = gamedata::UIPoints(10);
    gamedata::UILayerSpec hud;
    hud.name = "HUD";
    hud.children = {panel};
    gamedata::UILayerSpec other;
    other.name = "other";
    gamedata::GameDataWriter writer;
    // "HUD" is written second, so a lookup that just took the first UI layer would fail the tests.
    gamedata::WriteUILayers(writer, {other, hud});
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    uint8_t* body = gamedata::FindChunk(m_image, "UILR", &length);
    ASSERT_TRUE(UILayers_Load(body, length, m_image.data()));
    UILayers_Create();
  }
  void TearDown() override {
    UILayers_ResetState();
    Wad_SetImage(nullptr, 0);
    LayerBuiltinsTest::TearDown();
  }
  static kz::uilayer::UILayer* Hud() { return UILayers_Get_By_Name("HUD"); }
  static const kz::uilayer::UILayerElement* Text() {
    // Goes from the root's first child node to its panel and on to the panel's first element. The
    // cast holds because SetUp gives that panel a single text element.
    const auto* panel = FLEXPANEL_Get_UILayer_Container(YGNodeGetChild(Hud()->get_flexpanel_node(), 0));
    return static_cast<const kz::uilayer::UILayerElement*>(panel->get_elements().at(0).get());
  }
  RValue HudHandle() { return LayerRef(Hud()->get_layer()->m_id); }

  std::vector<uint8_t> m_image;
};

TEST_F(UILayerBuiltinsTest, TheFlexpanelNodeOfAUILayerByName) {
  const RValue& node = Call("layer_get_flexpanel_node", {Str("HUD")});
  ASSERT_EQ(node.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(node.v64), uint32_t(REFTYPE_FLEXPANEL));
  EXPECT_EQ(RefIndexOf(node.v64), FLEXPANEL_Get_Index(Hud()->get_flexpanel_node()));
  // UI layer names are matched with case, so "hud" finds nothing and the result stays undefined.
  EXPECT_EQ(Call("layer_get_flexpanel_node", {Str("hud")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("layer_get_flexpanel_node", {Str("nothing")}).Kind(), VALUE_UNDEFINED);
}

TEST_F(UILayerBuiltinsTest, OffsetsMoveTheUILayerNotItsRunnerLayer) {
  const RValue handle = HudHandle();
  Call("layer_x", {handle, Number(100)});
  Call("layer_y", {handle, Number(-7)});
  EXPECT_EQ(Hud()->get_xoffset(), 100);
  EXPECT_EQ(Hud()->get_yoffset(), -7);
  // The runner layer's own offset stays 0, so the getters below have to read the UI layer to
  // answer 100 and -7.
  EXPECT_EQ(Hud()->get_layer()->m_xoffset, 0);
  EXPECT_EQ(Real("layer_get_x", {handle}), 100);
  EXPECT_EQ(Real("layer_get_y", {Str("HUD")}), -7);
  UILayers_Layout(kz::uilayer::Rect{0, 0, 64, 64}, 4);
  // The right and bottom edges are inclusive: 100 + 20 - 1 = 119 and -7 + 10 - 1 = 2.
  EXPECT_EQ(Text()->get_rect(), (kz::uilayer::Rect{100, -7, 119, 2}));
}

TEST_F(UILayerBuiltinsTest, ShowingAUILayerLaysItOutAtOnce) {
  const RValue handle = HudHandle();
  Call("layer_set_visible", {handle, Bool(false)});
  EXPECT_FALSE(Hud()->get_layer()->m_visible);
  const int before = Text()->get_placements();
  // The offset is changed while the layer is hidden. The layout below passes it over, so the new
  // offset has to wait until the layer is shown.
  Call("layer_x", {handle, Number(5)});
  UILayers_Layout(kz::uilayer::Rect{0, 0, 64, 64}, 4);
  EXPECT_EQ(Text()->get_placements(), before) << "hidden";
  Call("layer_set_visible", {handle, Bool(true)});
  EXPECT_TRUE(Hud()->get_layer()->m_visible);
  // No layout call is made after showing, so the single extra placement comes from the visibility
  // call itself, and the left edge of 5 shows that it used the waiting offset.
  EXPECT_EQ(Text()->get_placements(), before + 1);
  EXPECT_EQ(Text()->get_rect().left, 5);
}

}  // namespace
}  // namespace layer_builtins_test
