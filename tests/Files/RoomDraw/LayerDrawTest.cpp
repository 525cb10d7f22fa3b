// Drawing layers and their elements: scripts and effects around a layer,
// clip rectangles as scissor rectangles, view-space layers, and what each
// element kind draws.
#include <gtest/gtest.h>

#include <algorithm>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/RoomDraw/DrawTestSupport.h"
#include "tests/common/ConsoleCapture.h"

namespace {

using draw_test::DrawWorld;
using draw_test::kDrawer;
using draw_test::kPlain;

// Draws hand-built layers into the recording back end and compares what comes out: draw requests,
// scissor calls, viewport fills, hook calls and trace lines. A test makes a layer, adds elements
// to it and calls DrawRoomLayers with this culling rectangle and a layer type, often several times
// with changed fields. Since the records pile up, the loops clear them before each case. Scripts,
// effects and shaders are replaced by small functions that log their calls in order. View-space
// layers are tested through SetLayerView and RestoreLayerView directly.
const float kRect[4] = {0, 0, 100, 100};

class LayerDrawTest : public DrawWorld {};

// One log for both the script and the effect hook, so that their order relative to each other can
// be compared.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

RValue& BeginScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  Calls().push_back("script");
  return result;
}

bool EffectCall(CLayer*, const char* name) {
  Calls().push_back(name);
  return true;
}

TEST_F(LayerDrawTest, ScriptsAndEffectCallsAroundVisibleLayersOnly) {
  QJCompiledFunction entry = {"kzl_Script_layer_begin", BeginScript, nullptr};
  const int script = Script_StubAdd(&entry, false);
  RoomDraw_Hooks().callLayerEffect = EffectCall;
  // An enabled effect encloses the layer's script. Disabling or removing the effect leaves the
  // script running, while an invisible layer runs neither.
  const struct {
    const char* name;
    bool visible, effectDefined, effectEnabled;
    std::vector<std::string> calls;
  } cases[] = {
      {"invisible", false, true, true, {}},
      {"effect enabled", true, true, true, {"layer_begin", "script", "layer_end"}},
      {"effect disabled", true, true, false, {"script"}},
      {"no effect", true, false, true, {"script"}},
  };
  CLayer* layer = Layer(0);
  RValue_SetReal(&layer->m_beginScript, script);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Calls().clear();
    layer->m_visible = c.visible;
    layer->m_effectEnabled = c.effectEnabled;
    // The value 3 merely makes the effect defined. The last case leaves the enabled flag on, to
    // show that the flag without an effect calls nothing.
    if (c.effectDefined)
      RValue_SetReal(&layer->m_effect, 3);
    else
      RValue_SetUndefined(&layer->m_effect);
    DrawRoomLayers(kRect, kLayerTypeRoom);
    EXPECT_EQ(Calls(), c.calls);
  }
  // Removes the stub again so that the script index does not carry over into other tests.
  Script_StubClear();
}

// The array comes from new[] and is left with the element; the test does not free it. Right and
// bottom are inclusive: 10 to 109 is a scissor 100 wide, 20 to 69 one 50 high.
float* Clip(float left, float top, float right, float bottom) {
  return new float[4]{left, top, right, bottom};
}

TEST_F(LayerDrawTest, IdenticalClipsSetTheScissorOnceAndAnUnclippedElementRestoresIt) {
  SetGuiView();  // one to one on the 640 x 480 window
  CLayer* layer = Layer(0, kLayerTypeUIGui);
  for (int i = 0; i < 3; ++i) {
    CLayerSpriteElement* element = CLayerManager::GetNewSpriteElement();
    // Both clips hold equal numbers in separate arrays, so the repeat must be recognised by value
    // and not by pointer.
    if (i < 2) element->m_pClipRect = Clip(10, 20, 109, 69);
    CLayerManager::AddNewElement(m_room.get(), layer, element, false);
  }
  // Gives the scissor a known full-window state to go back to, then the log is cleared so that
  // this call is not counted.
  m_backEnd.ScissorRect(0, 0, 640, 480);
  m_backEnd.ClearLog();
  DrawRoomLayers(kRect, kLayerTypeUIGui);
  // Three elements but two calls: the second clip changes nothing, and the third element, which
  // has no clip, brings the full window back.
  EXPECT_EQ(m_backEnd.Log(GraphicsOp::ScissorRect),
            (std::vector<std::string>{"ScissorRect(10, 20, 100, 50)", "ScissorRect(0, 0, 640, 480)"}));
}

TEST_F(LayerDrawTest, AViewSpaceLayerDrawsInItsViewsPortAndRestoresIt) {
  m_room->m_enableViews = true;
  CViewKZ& view = m_room->m_Views[1];
  view.xport = 100, view.yport = 50, view.wport = 320, view.hport = 240;
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewX(30);
  camera->SetViewY(40);
  camera->SetViewWidth(640);
  camera->SetViewHeight(480);
  camera->BuildView();
  // SetLayerView works on the active camera, so without this the camera checks below would see no
  // change.
  g_CM.SetActiveCamera(camera->GetID());
  // Selects the view whose port is used: m_Views[1], filled in above.
  Current_View = 1;
  g_DisplayScaleX = g_DisplayScaleY = 2.0f;
  // A port unlike both the view's port and its scaled form, so that a missing restore cannot go
  // unnoticed.
  GR_D3D_Set_View_Port(5, 6, 7, 8);
  for (int type : {kLayerTypeRoom, kLayerTypeUIGui, kLayerTypeUIView}) {
    SCOPED_TRACE(type);
    CLayer* layer = Layer(type, type);
    SetLayerView(layer);
    const bool moves = type == kLayerTypeUIView;
    // The view's port times the display scale of 2: 100, 50, 320, 240 becomes 200, 100, 640, 480.
    const std::vector<int> portTimesScale = {200, 100, 640, 480}, before = {5, 6, 7, 8};
    EXPECT_EQ((std::vector<int>{g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH}),
              moves ? portTimesScale : before);
    // For the view-space layer the camera moves to the origin, so its elements are placed relative
    // to the view and not to the room.
    EXPECT_FLOAT_EQ(camera->GetViewX(), moves ? 0.0f : 30.0f);
    EXPECT_FLOAT_EQ(camera->GetViewY(), moves ? 0.0f : 40.0f);
    // Called for every type, since it must leave the port and camera alone where SetLayerView
    // changed nothing.
    RestoreLayerView(layer);
    EXPECT_EQ((std::vector<int>{g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH}),
              (std::vector<int>{5, 6, 7, 8}));
    EXPECT_FLOAT_EQ(camera->GetViewX(), 30.0f);
    EXPECT_FLOAT_EQ(camera->GetViewWidth(), 640.0f);
  }
}

TEST_F(LayerDrawTest, ATileTouchingTheCullingRectangleAlongAnEdgeIsDrawn) {
  LoadSprite();
  // The tile is 8 x 8 and touching counts as inside: at y -8 its bottom edge is at 0, the top of
  // kRect, and it is drawn; at -8.5 it ends at -0.5 and is not.
  const struct {
    const char* name;
    float x, y;
    bool drawn;
  } cases[] = {
      {"inside", 50, 50, true},
      {"left edge on the right side", 100, 50, true},
      {"past the right side", 100.5f, 50, false},
      {"bottom edge on the top side", 50, -8, true},
      {"above the top side", 50, -8.5f, false},
  };
  CLayer* layer = Layer(0);
  CLayerTileElement* tile = CLayerManager::GetNewTileElement();
  tile->m_visible = true;
  tile->m_index = 0;
  tile->m_w = tile->m_h = 8;
  CLayerManager::AddNewElement(m_room.get(), layer, tile, false);
  // Turns off the sprite's own culling, so that a missing request comes from the layer's test
  // against kRect.
  CSprite::ms_ignoreCull = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tile->m_x = c.x;
    tile->m_y = c.y;
    m_backEnd.requests.clear();
    DrawRoomLayers(kRect, kLayerTypeRoom);
    EXPECT_EQ(!m_backEnd.requests.empty(), c.drawn);
  }
}

TEST_F(LayerDrawTest, ALegacyTileListCullsEachTileAtItsOwnPlaceAndDrawsItAtTheLayerOffset) {
  LoadSprite();
  // The scaled height counts: 8 * 2 = 16, so a tile at y -16 ends exactly at 0 and is drawn, while
  // one at -17 ends at -1 and is not.
  const struct {
    const char* name;
    float x, y;
    bool drawn;
  } cases[] = {
      {"inside", 50, 50, true},
      {"left edge on the right side", 100, 50, true},
      {"past the right side", 101, 50, false},
      {"bottom edge on the top side", 50, -16, true},  // 8 high at scale 2
      {"above the top side", 50, -17, false},
  };
  // Far off to the right: the culling does not take the offset.
  CLayer* layer = Layer(0);
  layer->m_xoffset = 1000;
  layer->m_yoffset = 3;
  CLayerOldTilemapElement* tiles = CLayerManager::GetNewOldTilemapElement();
  // 33 tiles need a second slab, which makes the drawing walk on past the first one.
  tiles->m_slabs = CLayerManager::GetTilesFromPool(33);
  // The slots set below must lie in two different slabs, so the test stops here if there is just
  // one.
  ASSERT_EQ(tiles->m_slabs.m_Count, 2);
  CLayerManager::AddNewElement(m_room.get(), layer, tiles, false);
  // The first slab holds a free slot and a tile without a sprite; the tile
  // itself sits in the second.
  CTileSlab::Slot& noSprite = tiles->m_slabs.m_pFirst->slots[1];
  // LoadSprite fills sprite slot 0 only, so index 7 has nothing to draw. The tile is in use and
  // has a size, which leaves the missing sprite as the reason to skip it.
  noSprite.inUse = 1;
  noSprite.words[0] = 7;
  noSprite.words[3] = noSprite.extra = 8;
  CTileSlab::Slot& tile = tiles->m_slabs.m_pLast->slots[0];
  tile.inUse = 1;
  tile.words[0] = 0;   // sprite
  tile.words[1] = 0;   // left
  tile.words[2] = 0;   // top
  tile.words[3] = 8;   // width
  tile.extra = 8;      // height
  tile.floats[0] = 1;  // x scale
  tile.floats[1] = 2;  // y scale
  tile.colour = 0xFFFFFF;
  tile.alpha = 1;
  CSprite::ms_ignoreCull = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A slot stores whole numbers, which is why the cases here step by a full pixel and not by
    // half of one.
    tile.x = int32_t(c.x);
    tile.y = int32_t(c.y);
    m_backEnd.requests.clear();
    DrawRoomLayers(kRect, kLayerTypeRoom);
    // Exactly one request also proves that the free slot and the tile without a sprite drew
    // nothing.
    ASSERT_EQ(m_backEnd.requests.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    // Takes the bounding box of the vertices, so the check does not depend on their order.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const BatchVertex& v : m_backEnd.requests[0].vertices) {
      left = std::min(left, v.x), top = std::min(top, v.y);
      right = std::max(right, v.x), bottom = std::max(bottom, v.y);
    }
    // The offset is added when drawing: the tile at (50, 50) appears at (1050, 53), far outside
    // kRect, although it was culled at (50, 50).
    EXPECT_FLOAT_EQ(left, c.x + 1000);
    EXPECT_FLOAT_EQ(top, c.y + 3);
    EXPECT_FLOAT_EQ(right - left, 8);
    EXPECT_FLOAT_EQ(bottom - top, 16);
  }
}

TEST_F(LayerDrawTest, ABackgroundWithoutASpriteFillsTheViewport) {
  CLayer* layer = Layer(0);
  CLayerBackgroundElement* element = CLayerManager::GetNewBackgroundElement();
  // The element keeps this pointer and the test does not delete it. No sprite index is set, so the
  // colour alone is drawn.
  element->m_pBackground = new CBackKZ2();
  element->m_pBackground->blend = 0x123456;
  element->m_pBackground->alpha = 0.5f;
  CLayerManager::AddNewElement(m_room.get(), layer, element, false);
  // Only an opaque colour may be filled without drawing.
  m_backEnd.fillsViewport = true;
  // The strip's corners are in clip space, so the drawing may not leave a changed world matrix
  // behind for what follows.
  const std::array<float, 16> world = m_backEnd.Matrix(eMatrix_World);
  DrawRoomLayers(kRect, kLayerTypeRoom);
  ASSERT_EQ(m_backEnd.requests.size(), 1u);
  const VertexRequest& strip = m_backEnd.requests[0];
  EXPECT_EQ(strip.type, 5);
  EXPECT_EQ(strip.format, 16);
  ASSERT_EQ(strip.vertices.size(), 4u);
  // Each corner is read as four 32-bit values: x, y, z and the packed colour, hence the step of 4
  // below.
  const auto* corners = reinterpret_cast<const float*>(strip.vertices.data());
  // Clip-space corners at z = 1, the colour with its alpha byte.
  const float expected[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i * 4], expected[i][0]);
    EXPECT_EQ(corners[i * 4 + 1], expected[i][1]);
    EXPECT_EQ(corners[i * 4 + 2], 1.0f);
    // Alpha 0.5 * 255 = 127.5 is cut down to 127, or 0x7F, in the top byte above the blend colour.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(corners)[i * 4 + 3], 0x7F123456u);
  }
  EXPECT_EQ(m_backEnd.Matrix(eMatrix_World), world);
  // The back end offers to fill the viewport, but the colour is half transparent and has to be
  // blended by drawing.
  EXPECT_TRUE(m_backEnd.viewportFills.empty());
}

TEST_F(LayerDrawTest, AnOpaqueBackgroundColourIsFilledByTheBackEndWhereItCanAndDrawnWhereNot) {
  CLayerBackgroundElement* element = CLayerManager::GetNewBackgroundElement();
  element->m_pBackground = new CBackKZ2();
  element->m_pBackground->blend = 0x123456;
  element->m_pBackground->alpha = 1.0f;
  CLayerManager::AddNewElement(m_room.get(), Layer(0), element, false);
  // The same element goes both ways: one fill and no request where the back end can fill, no fill
  // and one request where it cannot.
  for (bool fills : {true, false}) {
    SCOPED_TRACE(fills ? "filled by the back end" : "drawn");
    m_backEnd.fillsViewport = fills;
    m_backEnd.viewportFills.clear();
    m_backEnd.requests.clear();
    DrawRoomLayers(kRect, kLayerTypeRoom);
    // Alpha 1 becomes 0xFF in the top byte; the vector holds one such colour or none.
    EXPECT_EQ(m_backEnd.viewportFills, std::vector<uint32_t>(fills ? 1 : 0, 0xFF123456u));
    ASSERT_EQ(m_backEnd.requests.size(), fills ? 0u : 1u);
    if (!fills) {
      EXPECT_EQ(m_backEnd.requests[0].type, 5);
    }
  }
}

TEST_F(LayerDrawTest, ANineSliceBackgroundSpriteRaisesTheError) {
  LoadSprite(true);
  CSprite* sprite = Sprite_Data(0);
  // Without nine-slice enabled on the loaded sprite the error could not arise, so the test stops
  // here.
  ASSERT_TRUE(sprite->NineSliceEnabled());
  CLayer* layer = Layer(0);
  CLayerBackgroundElement* element = CLayerManager::GetNewBackgroundElement();
  element->m_pBackground = new CBackKZ2();
  element->m_pBackground->index = 0;
  CLayerManager::AddNewElement(m_room.get(), layer, element, false);
  // Stays empty if nothing is thrown, and then the search below fails.
  std::string message;
  try {
    DrawRoomLayers(kRect, kLayerTypeRoom);
  } catch (const QJKZLException& exception) {
    message = exception.message();
  }
  EXPECT_NE(message.find("Background can't draw sprites that have nine-slice drawing enabled"),
            std::string::npos)
      << message;
  // Leaving by the exception must not leave the shared sprite with a changed origin.
  EXPECT_EQ(sprite->i_xorigin, 0);
}

TEST_F(LayerDrawTest, AnInstanceWithoutADrawEventDrawsItsSprite) {
  LoadSprite();
  CLayer* layer = Layer(0);
  CInstance* plain = Add(layer, kPlain, 50, 50);
  plain->SetSpriteIndex(0);
  // Has the same sprite and place as the plain instance, but its draw event replaces the default
  // drawing. That leaves one request, from the plain one, and one trace line, from this one.
  CInstance* drawer = Add(layer, kDrawer, 50, 50);
  drawer->SetSpriteIndex(0);
  CSprite::ms_ignoreCull = true;
  DrawRoomLayers(kRect, kLayerTypeRoom);
  EXPECT_EQ(m_backEnd.requests.size(), 1u);
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"0 v0 #" + std::to_string(drawer->i_id)}));
}

}  // namespace

namespace {

std::vector<int>& ShaderCalls() {
  static std::vector<int> calls;
  return calls;
}
void SetShader(int shader) { ShaderCalls().push_back(shader); }
// Logs -100, which is no layer's shader id here, so resets stand out from sets in the log.
void ResetShader() { ShaderCalls().push_back(-100); }

TEST_F(LayerDrawTest, LayerShadersAreSetAroundTheLayerOrIgnoredWithOneMessage) {
  Layer(0)->m_shaderID = 3;
  Layer(10)->m_shaderID = 4;
  Layer(20);  // no shader
  {
    // No shader hooks are set yet. Depth 10 is drawn before depth 0, so shader 4 is the one named;
    // shader 3 and the whole second drawing add no further message.
    runner_test::ConsoleCapture console;
    DrawRoomLayers(kRect, kLayerTypeRoom);
    DrawRoomLayers(kRect, kLayerTypeRoom);
    EXPECT_EQ(console.Text(), "Layer shader 4 ignored: shaders are not available\n");
  }
  RoomDraw_Hooks().setShader = SetShader;
  RoomDraw_Hooks().resetShader = ResetShader;
  ShaderCalls().clear();
  DrawRoomLayers(kRect, kLayerTypeRoom);
  // Each shader is reset before the next layer begins, and the layer at depth 20 makes no call at
  // all.
  EXPECT_EQ(ShaderCalls(), (std::vector<int>{4, -100, 3, -100}));  // deepest first
}

}  // namespace
