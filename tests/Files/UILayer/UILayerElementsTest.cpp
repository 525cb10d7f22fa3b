// The element kinds on a running room: sprites and instances stretched and
// placed into their panels, tiled sprites clipped, texts measured with and
// without wrapping, and the container's creation orders.
#include <cmath>

#include "Files/Base/Setting.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/UILayer/UILayerElements.h"
#include "tests/Files/Font/FontTestSupport.h"
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

using gamedata::UIElementFlexSpec;

// Sprite 2 becomes 8 x 8 with its origin at (4, 4); sprite 1 32 x 16.
void ShapeSprites() {
  // The shared sprite data is changed in place, and set again for each test by SetUp. Box edges
  // are inclusive, so a width of 8 ends at 7.
  CSprite* small = Sprite_Data(instance_test::kSpriteOne);
  small->i_width = small->i_height = 8;
  small->i_xorigin = small->i_yorigin = 4;
  small->i_bbox = {0, 0, 7, 7};
  CSprite* wide = Sprite_Data(instance_test::kSpriteThree);
  wide->i_width = 32;
  wide->i_height = 16;
  wide->i_xorigin = wide->i_yorigin = 0;
  wide->i_bbox = {0, 0, 31, 15};
}

// Anchors 0 to 8 run row by row from the top left: 0 is top left, 4 the centre, 8 bottom right. 9
// is the custom anchor, which places like 0.
UIElementFlexSpec Flex(int anchor, bool sw, bool sh, bool keep, bool th = false, bool tv = false) {
  UIElementFlexSpec flex;
  flex.anchor = anchor;
  flex.stretchWidth = sw;
  flex.stretchHeight = sh;
  flex.stretchKeepAspect = keep;
  flex.tileHorizontal = th;
  flex.tileVertical = tv;
  return flex;
}

class UILayerElementsTest : public UILayerTest {
 protected:
  void SetUp() override {
    UILayerTest::SetUp();
    ShapeSprites();
  }
  // One GUI layer with a 100 x 50 panel holding `leaf`, created and laid out
  // in a 640 x 360 rectangle.
  const UILayerElement* Place(UINodeSpec leaf) {
    // The order matters: loading builds the layer tree, creating makes the room's elements, and
    // the layout then places them. The load is checked with EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value. Tests that place several leaves reset the
    // UI layers after each, so that Layer(0) is again the one just loaded.
    UILayerSpec layer;
    layer.name = "HUD";
    layer.children = {SizedPanel("p", 100, 50, {std::move(leaf)})};
    EXPECT_TRUE(Load({layer}));
    UILayers_Create();
    // The rectangle's right and bottom are inclusive, so 639 and 359 give 640 x 360.
    Layer(0)->layout(Rect{0, 0, 639, 359}, 4);
    return Element(ChildPanel(Layer(0), 0), 0);
  }
  // Finds the room's element that draws this UI element. It comes back as the base type, and the
  // caller casts it to the kind it placed.
  CLayerElementBase* Runner(const UILayerElement* element) {
    return CLayerManager::GetElementFromID(Room(), element->get_element_id());
  }
};

UINodeSpec SpriteLeaf(UIElementFlexSpec flex, float xscale = 1, float yscale = 1, int x = 0, int y = 0) {
  gamedata::UIAssetSpec sprite;
  sprite.index = instance_test::kSpriteOne;
  sprite.xscale = xscale;
  sprite.yscale = yscale;
  sprite.x = x;
  sprite.y = y;
  UINodeSpec leaf = gamedata::UISprite(sprite);
  leaf.flex = flex;
  return leaf;
}

TEST_F(UILayerElementsTest, SpritesStretchAndAnchorInTheirPanel) {
  struct Case {
    const char* what;
    UINodeSpec leaf;
    float scaleX, scaleY, x, y;
  };
  // The panel allows 100 / 8 = 12.5 across and 50 / 8 = 6.25 down. Keeping the aspect on both axes
  // takes the smaller. On one axis the other scale follows in the ratio of the sprite's own
  // scales: 1 and 2 stretched to 12.5 give 25. The sprite's offset is added to the anchor point,
  // 50 + 5 and 25 - 2, and the bottom right anchor is the last pixel inside, (99, 49).
  const Case cases[] = {
      {"both stretches keep aspect", SpriteLeaf(Flex(4, true, true, true)), 6.25f, 6.25f, 50, 25},
      {"both stretches", SpriteLeaf(Flex(0, true, true, false)), 12.5f, 6.25f, 0, 0},
      {"width only keeps the y scale", SpriteLeaf(Flex(0, true, false, false), 1, 2), 12.5f, 2, 0, 0},
      {"width only keep aspect", SpriteLeaf(Flex(0, true, false, true), 1, 2), 12.5f, 25, 0, 0},
      {"height only keep aspect", SpriteLeaf(Flex(0, false, true, true)), 6.25f, 6.25f, 0, 0},
      {"no stretch keeps the scales", SpriteLeaf(Flex(4, false, false, false), 3, 2, 5, -2), 3, 2, 55, 23},
      {"bottom right", SpriteLeaf(Flex(8, false, false, false)), 1, 1, 99, 49},
      {"custom anchor is top left", SpriteLeaf(Flex(9, false, false, false), 1, 1, 7, 3), 1, 1, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UILayerElement* element = Place(c.leaf);
    auto* sprite = static_cast<CLayerSpriteElement*>(Runner(element));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->m_scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(sprite->m_scaleY, c.scaleY);
    EXPECT_FLOAT_EQ(sprite->m_x, c.x);
    EXPECT_FLOAT_EQ(sprite->m_y, c.y);
    // The creation order given to the UI element must reach the room's element too.
    EXPECT_EQ(sprite->m_order, element->get_creation_order());
    UILayers_ResetState();
  }
}

TEST_F(UILayerElementsTest, TiledSpritesClipToTheirRectangle) {
  struct Case {
    bool th, tv, clipped;
    float clip[4];
  };
  // The rectangle is 100 x 50 with inclusive edges: 109 - 10 + 1 = 100.
  const Rect rect{10, 20, 109, 69};
  const Rect clip{0, 30, 50, 200};
  // On a tiled axis the clip is cut to the rectangle: left is the larger of 10 and 0, right the
  // smaller of 109 and 50. The other axis keeps the edges handed down. Without an outer clip the
  // tiled axis takes the rectangle's own edges, 10 and 109, while the other axis still shows the
  // values of the clip passed in.
  const Case cases[] = {
      {true, false, true, {10, 30, 50, 200}},    // narrowed horizontally only
      {false, true, true, {0, 30, 50, 69}},      // vertically only
      {true, true, true, {10, 30, 50, 69}},      // both
      {false, false, true, {0, 30, 50, 200}},    // the clip handed down
      {true, false, false, {10, 30, 109, 200}},  // unclipped: its own left and right
      {false, true, false, {0, 20, 50, 69}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.th) + std::to_string(c.tv) + std::to_string(c.clipped));
    UILayerElement* element =
        const_cast<UILayerElement*>(Place(SpriteLeaf(Flex(0, false, false, false, c.th, c.tv))));
    // Called directly to replace the placement that the layout in Place made, since the layout
    // would not pass a clip of the test's choosing.
    element->place(rect, clip, c.clipped);
    auto* sprite = static_cast<CLayerSpriteElement*>(Runner(element));
    ASSERT_NE(sprite->m_pClipRect, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sprite->m_pClipRect[i], c.clip[i]) << i;
    EXPECT_EQ(sprite->m_tiling[0], 10);
    EXPECT_EQ(sprite->m_tiling[2], 100) << "the rectangle's width";
    EXPECT_EQ(sprite->m_tileX, c.th);
    UILayers_ResetState();
  }
  // Neither tiled nor clipped: no clip rectangle at all.
  const UILayerElement* plain = Place(SpriteLeaf(Flex(0, false, false, false)));
  // This one keeps the placement made by the layout, which therefore hands no clip down to it.
  EXPECT_EQ(Runner(plain)->m_pClipRect, nullptr);
}

TEST_F(UILayerElementsTest, SequencesStretchToTheirPanelFromTheirOwnSize) {
  // The sequence is 40 x 20, so the panel asks for 100 / 40 = 50 / 20 = 2.5 on both axes.
  CSequence* sequence = g_SequenceManager.GetNewSequence();
  sequence->extra[0] = 40;  // width
  sequence->extra[1] = 20;  // height
  struct Case {
    const char* what;
    UIElementFlexSpec flex;
    float scaleX, scaleY;
  };
  // Unlike sprites, a stretched sequence does not carry its own scales of 2 and 3 into the other
  // axis: that becomes 1, or equals the stretched scale when the aspect is kept.
  const Case cases[] = {
      {"width only: the other axis at 1 whatever its own scale", Flex(0, true, false, false), 2.5f, 1},
      {"width only keep aspect", Flex(0, true, false, true), 2.5f, 2.5f},
      {"both keep aspect fits the height", Flex(0, true, true, true), 2.5f, 2.5f},
      {"no stretch keeps its own scales", Flex(0, false, false, false), 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gamedata::UIAssetSpec spec;
    spec.index = sequence->id;
    spec.xscale = 2;
    spec.yscale = 3;
    UINodeSpec leaf = gamedata::UISequence(spec);
    leaf.flex = c.flex;
    const UILayerElement* element = Place(leaf);
    // An available size of 1 x 1 and no node make no difference: the natural size is the
    // sequence's own, without the scales.
    const YGSize natural = element->measure_item(nullptr, 1, 1);
    EXPECT_EQ(natural.width, 40) << "unscaled";
    EXPECT_EQ(natural.height, 20);
    auto* runner = static_cast<CLayerSequenceElement*>(Runner(element));
    ASSERT_NE(runner, nullptr);
    EXPECT_FLOAT_EQ(runner->m_scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(runner->m_scaleY, c.scaleY);
    UILayers_ResetState();
  }
  // Freed only after the last reset has removed the elements that refer to it.
  g_SequenceManager.FreeSequence(sequence);
}

TEST_F(UILayerElementsTest, SpriteNaturalSizesFollowScaleAndAngle) {
  struct Case {
    float xscale, angle;
    float width, height, tolerance;
  };
  // The sprite is 32 x 16. Unrotated, the size is simply scaled. Rotated, it is the span of the
  // turned rectangle plus one: at 90 degrees the sides swap to 16 + 1 and 32 + 1, and with a scale
  // of 2 the height is 64 + 1. The tolerance allows for rounding in the sine and cosine.
  const Case cases[] = {{2, 0, 64, 16, 0}, {1, 90, 17, 33, 0.01f}, {2, 90, 17, 65, 0.01f}, {1, 0, 32, 16, 0}};
  for (const Case& c : cases) {
    gamedata::UIAssetSpec spec;
    spec.index = instance_test::kSpriteThree;
    spec.xscale = c.xscale;
    spec.angle = c.angle;
    ElementParams params;
    params.kind = NodeType::Sprite;
    params.asset.index = spec.index;
    params.asset.xscale = c.xscale;
    params.asset.angle = c.angle;
    // Measuring needs no loaded layer or room element, so the element is made directly and dropped
    // once its size has been returned.
    const YGSize size = UILayer_MakeElement(params)->measure_item(nullptr, 1000, 1000);
    EXPECT_NEAR(size.width, c.width, c.tolerance) << c.xscale << " " << c.angle;
    EXPECT_NEAR(size.height, c.height, c.tolerance) << c.xscale << " " << c.angle;
  }
  // An index without a sprite measures as 0 x 0 instead of failing.
  ElementParams missing;
  missing.kind = NodeType::Sprite;
  missing.asset.index = 77;
  const YGSize none = UILayer_MakeElement(missing)->measure_item(nullptr, 1, 1);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
}

UINodeSpec InstanceLeaf(UIElementFlexSpec flex, int id) {
  gamedata::UIInstanceSpec instance;
  instance.objectIndex = instance_test::kPlain;
  instance.instanceId = id;
  UINodeSpec leaf = gamedata::UIInstance(instance);
  leaf.flex = flex;
  return leaf;
}

TEST_F(UILayerElementsTest, InstancesArePlacedByTheirSpritesBoxAndOrigin) {
  struct Case {
    const char* what;
    UIElementFlexSpec flex;
    float x, y, scaleX, scaleY;
  };
  // On a stretched axis the instance is moved so that its scaled box fills or is centred in the
  // panel; x and y are where its origin lands. At 6.25 the box is 50 wide, its left edge at 25 and
  // the origin 4 * 6.25 further on, at 50. At 12.5 with the aspect kept it is 100 tall in a 50
  // panel, so y is 50 - 25 = 25. When only the width stretches without the aspect, y is just the
  // anchor's, here 0.
  const Case cases[] = {
      {"no stretch at the anchor", Flex(4, false, false, false), 50, 25, 1, 1},
      {"both keep aspect, centred", Flex(0, true, true, true), 50, 25, 6.25f, 6.25f},
      {"both stretches fill", Flex(0, true, true, false), 50, 25, 12.5f, 6.25f},
      {"width only", Flex(0, true, false, false), 50, 0, 12.5f, 1},
      {"width only keep aspect", Flex(0, true, false, true), 50, 0 + 4 * 12.5f - (8 * 12.5f - 50) / 2, 12.5f,
       12.5f},
      {"height only keep aspect", Flex(0, false, true, true), 50, 25, 6.25f, 6.25f},
      {"height only", Flex(4, false, true, false), 50, 25, 1, 6.25f},
  };
  // The plain object's sprite as an 8 x 8 square with its origin at (4, 4).
  CSprite* sprite = Sprite_Data(instance_test::kSpriteThree);
  // Replaces the 32 x 16 shape that SetUp gave this sprite; the scales in the table count on 8 x
  // 8.
  sprite->i_width = sprite->i_height = 8;
  sprite->i_xorigin = sprite->i_yorigin = 4;
  sprite->i_bbox = {0, 0, 7, 7};
  // Each case gets an id of its own, from 100701 on, so that a lookup cannot find an instance of
  // an earlier case.
  int id = 100700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* element = static_cast<const UILayerInstance*>(Place(InstanceLeaf(c.flex, ++id)));
    CInstance* instance = CInstance::Find(element->get_instance_id());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->i_id, id);
    EXPECT_FLOAT_EQ(instance->i_x, c.x);
    EXPECT_FLOAT_EQ(instance->i_y, c.y);
    EXPECT_FLOAT_EQ(instance->i_imagescalex, c.scaleX);
    EXPECT_FLOAT_EQ(instance->i_imagescaley, c.scaleY);
    EXPECT_EQ(Runner(element)->m_type, eLayerElementType_Instance);
    UILayers_ResetState();
    // Marked destroyed with its element; freed here rather than by a frame.
    EXPECT_TRUE(instance->Is(INSTANCE_MARKED));
    // The instance has to leave the collector's objects before the next line turns collection off,
    // because this condition reads the same flag. With the flag off, DeleteInstance frees the
    // instance directly, so none is left over for the next case.
    if (g_fGarbageCollection) RemoveGlobalObject(instance);
    Setting<bool> direct(g_fGarbageCollection, false);
    Room()->DeleteInstance(instance, false, true, false);
  }
}

TEST_F(UILayerElementsTest, InstancesOfMissingObjectsAreNotMade) {
  gamedata::UIInstanceSpec spec;
  spec.objectIndex = 99;
  spec.instanceId = 100900;
  const UILayerElement* element = Place(gamedata::UIInstance(spec));
  // The leaf itself still loads and sits in its panel; an element id of -1 marks that nothing was
  // made for it in the room.
  EXPECT_EQ(element->get_element_id(), -1);
  EXPECT_EQ(CInstance::Find(100900), nullptr);
}

TEST_F(UILayerElementsTest, TheLargestCreationOrderIsNeverBelowZero) {
  UILayerSpec layer;
  layer.children = {SizedPanel("p", 10, 10, {gamedata::UIText({}), gamedata::UIText({})})};
  ASSERT_TRUE(Load({layer}));
  UILayerContainer* panel = ChildPanel(Layer(0), 0);
  // Elements get their orders in steps of 10 above the panel's own: 10 and 20 at first, then -100
  // + 10 and -100 + 20 once the panel's order changes. The largest of those is -80, yet the result
  // is 0.
  EXPECT_EQ(panel->get_max_creation_order(), 20);
  panel->set_creation_order(-100);
  EXPECT_EQ(Orders(panel), (std::vector<int>{-90, -80}));
  EXPECT_EQ(panel->get_max_creation_order(), 0);
  EXPECT_EQ(Layer(0)->get_max_creation_order(), 0) << "no elements";
}

class UILayerTextTest : public UILayerElementsTest {
 protected:
  void SetUp() override {
    UILayerElementsTest::SetUp();
    Font_Init();
    GR_Text_ResetToDefault();
    m_page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    gamedata::FontSpec spec;
    spec.name = "fnt";
    spec.lineHeight = 20;
    spec.glyphs = font_test::Glyphs(" abcdefghijklmnopqrstuvwxyz", 10);
    spec.entry = 0;
    gamedata::PageEntrySpec entry;
    entry.width = entry.height = entry.cropWidth = entry.cropHeight = 64;
    entry.page = int16_t(m_page);
    ASSERT_TRUE(font_test::LoadFonts({spec}, {entry}, m_fontImage));
  }
  void TearDown() override {
    // The text elements go before the fonts they use, and the fonts before the page that holds
    // their glyphs. The base class comes last, as it was set up first.
    UILayers_ResetState();
    FINALIZE_Graphics_Text();
    FINALIZE_Font_Main();
    // The page stays -1 when SetUp did not get as far as creating it.
    if (m_page >= 0) GR_Texture_Free(m_page);
    g_wadVersion = 0;
    UILayerElementsTest::TearDown();
  }
  // Places a text in font 0. The frame width matters for wrapped text, so unwrapped cases pass 0.
  // A panel reached through Layer(0) afterwards is the one holding this text.
  const UILayerTextItem* Text(const char* text, bool wrap, float frameWidth, float xscale, float yscale,
                              UIElementFlexSpec flex = {}) {
    gamedata::UITextSpec spec;
    spec.font = 0;
    spec.text = text;
    spec.wrap = wrap;
    spec.frameWidth = frameWidth;
    spec.xscale = xscale;
    spec.yscale = yscale;
    UINodeSpec leaf = gamedata::UIText(spec);
    leaf.flex = flex;
    return static_cast<const UILayerTextItem*>(Place(leaf));
  }

  QuadCapture m_capture;
  std::vector<uint8_t> m_fontImage;
  int m_page = -1;
};

TEST_F(UILayerTextTest, WrappedTextMeasuresUnscaledAndUnwrappedScaled) {
  struct Case {
    bool wrap;
    float frame, xscale, yscale;
    float width, height;
  };
  // A frame of 40 holds "abc" but not the whole text, so it breaks at the space: the longer line
  // is 3 * 10 = 30 wide and two lines are 40 high. Scales of 2 and 3 multiply the unwrapped 70 x
  // 20 but leave both wrapped sizes alone.
  const Case cases[] = {
      {false, 0, 1, 1, 70, 20},    // "abc def": seven characters on one line
      {false, 0, 2, 3, 140, 60},   // scaled
      {true, 1000, 2, 3, 70, 20},  // wrapped in a wide frame: unscaled
      {true, 40, 2, 3, 30, 40},    // wrapped in a narrow frame: two lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wrap) + " " + std::to_string(c.frame));
    const UILayerTextItem* text = Text("abc def", c.wrap, c.frame, c.xscale, c.yscale);
    const YGSize size = text->measure_item(Layer(0)->get_flexnode(), 640, 360);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    UILayers_ResetState();
  }
}

TEST_F(UILayerTextTest, KeepAspectTextFollowsTheAvailableSizeOnItsFixedSide) {
  // "abcde" is 50 x 20 (ratio 2.5); its panel has a style width of 100 and
  // a style height of 50 (both set) or auto.
  const UILayerTextItem* text = Text("abcde", false, 0, 1, 1, Flex(0, true, false, true));
  YGNodeRef panel = ChildPanel(Layer(0), 0)->get_flexnode();
  // With a set width the height follows from the available width, 80 / 2.5 = 32, and not from the
  // style's 100. The measured width remains the text's own 50.
  YGSize size = text->measure_item(panel, 80, 30);
  EXPECT_EQ(size.width, 50);
  EXPECT_EQ(size.height, 32) << "the available width over the ratio";
  // Now only the height is set, so the width follows from it: 30 * 2.5 = 75. The set width has to
  // go first, because it decides when both are set.
  YGNodeStyleSetWidthAuto(panel);
  size = text->measure_item(panel, 80, 30);
  EXPECT_EQ(size.width, 75) << "the available height times the ratio";
  EXPECT_EQ(size.height, 20);
  YGNodeStyleSetHeightAuto(panel);
  size = text->measure_item(panel, 80, 30);
  EXPECT_EQ(size.width, 50) << "both auto: its own size";
  EXPECT_EQ(size.height, 20);
}

TEST_F(UILayerTextTest, StretchedTextScalesToThePanelAndKeepsItsFrame) {
  const UILayerTextItem* text = Text("abcde", false, 0, 1, 1, Flex(0, true, false, true));
  auto* runner = static_cast<CLayerTextElement*>(Runner(text));
  ASSERT_NE(runner, nullptr);
  // Base 50 x 20 into a 100-wide panel: twice as wide, and as tall with keep aspect.
  EXPECT_FLOAT_EQ(runner->m_xscale, 2);
  EXPECT_FLOAT_EQ(runner->m_yscale, 2);
  // The frame is kept before scaling: 100 / 2 = 50, which drawn at twice the size covers the
  // panel's width again.
  EXPECT_FLOAT_EQ(runner->m_frameW, 50) << "the rectangle's width in unscaled units";
  EXPECT_STREQ(runner->m_pText, "abcde");
}

}  // namespace
}  // namespace uilayer_test
