// The room drawing pass: which draw events reach which instances in which
// order through views, layers and the GUI pass; each view's port and camera;
// the clears; the unbalanced surface stack; the step's draw phase; a GUI size
// set during the GUI pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "Files/Base/Setting.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Quja/GuiSpaceBuiltins.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/RoomDraw/DrawTestSupport.h"
#include "tests/Platform/FakeClock.h"

namespace {

using draw_test::DrawWorld;
using draw_test::kDrawer;
using draw_test::kPlain;
using TraceLines = std::vector<std::string>;

class RoomDrawPassTest : public DrawWorld {};

std::string Id(const CInstance* instance) { return "#" + std::to_string(instance->i_id); }

TEST_F(RoomDrawPassTest, TwoViewsThenPostDrawThenTheGuiPassInOrder) {
  ShowView(0, 0, 0, 320, 480, 320, 480);
  ShowView(1, 320, 0, 320, 480, 320, 480);
  CInstance* room = Add(Layer(100), kDrawer);
  CInstance* ui = Add(Layer(50, kLayerTypeUIView), kDrawer);
  CInstance* gui = Add(Layer(0, kLayerTypeUIGui), kDrawer);
  const std::string r = Id(room), u = Id(ui), g = Id(gui);
  Current_View = 3;

  Draw_Room();

  const TraceLines expected = {
      // Pre-draw reaches every visible layer, deepest first.
      "76 v3 " + r, "76 v3 " + u, "76 v3 " + g,
      // Each visible view draws the room layers and the view-space UI layers.
      "72 v0 " + r, "72 v0 " + u, "0 v0 " + r, "0 v0 " + u, "73 v0 " + r, "73 v0 " + u, "72 v1 " + r,
      "72 v1 " + u, "0 v1 " + r, "0 v1 " + u, "73 v1 " + r, "73 v1 " + u,
      // The post-draw and the GUI pass see the view loop's last index; draw
      // begin and end and the draw event reach the GUI-space layers, the GUI
      // events the others.
      "77 v7 " + r, "77 v7 " + u, "72 v7 " + g, "74 v7 " + r, "74 v7 " + u, "0 v7 " + g, "64 v7 " + r,
      "64 v7 " + u, "73 v7 " + g, "75 v7 " + r, "75 v7 " + u};
  EXPECT_EQ(TakeTrace(), expected);
  EXPECT_EQ(Current_View, 0);
  EXPECT_FALSE(g_InGUI_Zone);
}

TEST_F(RoomDrawPassTest, WithoutViewsTheRoomIsDrawnOnceAtViewZero) {
  CInstance* room = Add(Layer(0), kDrawer);
  const std::string r = Id(room);
  Draw_Room();
  const TraceLines expected = {"76 v0 " + r, "72 v0 " + r, "0 v0 " + r,  "73 v0 " + r,
                               "77 v0 " + r, "74 v0 " + r, "64 v0 " + r, "75 v0 " + r};
  EXPECT_EQ(TakeTrace(), expected);
}

TEST_F(RoomDrawPassTest, EachViewDrawsInItsPortThroughItsCameraAndNoViewsShowTheWholeRoom) {
  const struct {
    const char* name;
    bool views;
    int secondSurface;  // the second view's surface id
    // View, viewport and culling rectangle (truncated: a camera's reaches
    // just under a pixel beyond its view) of each draw event.
    std::vector<std::string> draws;
  } cases[] = {
      {"two views, the second camera 200 to the right",
       true,
       -1,
       {"v0 port 0 0 320 480 cull 0 0 320 480", "v1 port 320 0 320 480 cull 199 0 520 480"}},
      {"the second view names a surface that does not exist: its port",
       true,
       3,
       {"v0 port 0 0 320 480 cull 0 0 320 480", "v1 port 320 0 320 480 cull 199 0 520 480"}},
      {"no views, a 1280 x 960 room on the 640 x 480 window",
       false,
       -1,
       {"v0 port 0 0 640 480 cull 0 0 1280 960"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Add(Layer(0), kDrawer);
    if (c.views) {
      ShowView(0, 0, 0, 320, 480, 320, 480);
      ShowView(1, 320, 0, 320, 480, 320, 480);
      CCamera* second = g_CM.GetCamera(m_room->m_Views[1].cameraID);
      second->SetViewX(200);
      second->BuildView();
      m_room->m_Views[1].surfaceId = c.secondSurface;
    } else {
      m_room->m_width = 1280;
      m_room->m_height = 960;
    }
    std::vector<std::string> draws;
    draw_test::OnDraw() = [&](CInstance*) {
      if (Current_Event_Number != 0) return;
      std::string line = "v" + std::to_string(Current_View) + " port";
      for (int value : {g_ViewPortX, g_ViewPortY, g_ViewPortW, g_ViewPortH})
        line += " " + std::to_string(value);
      line += " cull";
      for (float value : g_roomExtents) line += " " + std::to_string(int(value));
      draws.push_back(line);
    };
    Draw_Room();
    EXPECT_EQ(draws, c.draws);
    EXPECT_EQ(g_CM.GetActiveCamera(), nullptr);
  }
}

RValue& CameraScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  draw_test::Trace().push_back("camera " + std::to_string(Current_Object));
  return result;
}

TEST_F(RoomDrawPassTest, EachViewsCameraScriptsRunAroundItsDrawing) {
  QJCompiledFunction entry = {"kzl_Script_camera_test", CameraScript, nullptr};
  RValue script;
  RValue_SetReal(&script, Script_StubAdd(&entry, false));
  g_CM.StartRoom();  // the instance camera scripts run on
  CInstance* instance = Add(Layer(0), kDrawer);
  ShowView(0, 0, 0, 320, 480, 320, 480);
  ShowView(2, 320, 0, 320, 480, 320, 480);
  std::string cameras[2];
  for (int i = 0; i < 2; ++i) {
    CCamera* camera = g_CM.GetCamera(m_room->m_Views[i * 2].cameraID);
    camera->SetBeginScript(&script);
    camera->SetEndScript(&script);
    cameras[i] = "camera " + std::to_string(camera->GetID());
  }
  Draw_Room();
  const std::string r = Id(instance);
  // The pre-draw, then each shown view between its camera's begin and end
  // scripts; none runs for the post-draw or the GUI pass.
  const TraceLines expected = {"76 v0 " + r, cameras[0],   "72 v0 " + r, "0 v0 " + r,  "73 v0 " + r,
                               cameras[0],   cameras[1],   "72 v2 " + r, "0 v2 " + r,  "73 v2 " + r,
                               cameras[1],   "77 v7 " + r, "74 v7 " + r, "64 v7 " + r, "75 v7 " + r};
  EXPECT_EQ(TakeTrace(), expected);
  Script_StubClear();
}

TEST_F(RoomDrawPassTest, TheStepsDrawPhaseDrawsTheRoom) {
  Add(Layer(0), kDrawer);
  RoomDraw_Init();
  EXPECT_EQ(Step_Hooks().drawRoom, &Draw_Room);
  DoAStep_Draw();
  EXPECT_EQ(Lines(0).size(), 1u);
}

// Clears of depth and stencil only, without the colour.
size_t DepthStencilClears(const TextureBackEnd& backEnd) {
  size_t count = 0;
  for (const GraphicsCall& call : backEnd.Calls(GraphicsOp::Clear))
    if (call.b == (kClearDepth | kClearStencil)) ++count;
  return count;
}

TEST_F(RoomDrawPassTest, ClearsHappenOnceAndBeforeWhatPreDrawDraws) {
  draw_test::TraceClears() = true;
  const struct {
    const char* name;
    bool preDrawInstance, clearDisplay, views;
    int visibleViews;
    bool clearViewport;
    size_t clears;
    size_t depthClears;       // one per drawing of the room when it clears
    const char* preDrawLine;  // the pre-draw line's clear count, or null
  } cases[] = {
      {"the pre-draw walk clears right before its first event", true, true, false, 0, false, 1, 1, "c1"},
      {"no pre-draw event: the pass clears", false, true, false, 0, false, 1, 1, nullptr},
      {"nothing asks for a clear", true, false, false, 0, false, 0, 0, "c0"},
      {"views on, none visible, viewport background", false, false, true, 0, true, 1, 0, nullptr},
      {"two views, display buffer", false, true, true, 2, false, 1, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    draw_test::TraceClears() = true;
    Add(Layer(0), c.preDrawInstance ? kDrawer : kPlain);
    for (int i = 0; i < c.visibleViews; ++i) ShowView(i, 320 * i, 0, 320, 480, 320, 480);
    m_room->m_clearDisplayBuffer = c.clearDisplay;
    m_room->m_enableViews = c.views;
    m_room->m_clearViewportBackground = c.clearViewport;
    m_backEnd.ClearLog();
    Draw_Room();
    EXPECT_EQ(ColourClears(), c.clears);
    EXPECT_EQ(DepthStencilClears(m_backEnd), c.depthClears);
    const TraceLines preDraw = Lines(76);
    if (c.preDrawLine == nullptr) {
      EXPECT_TRUE(preDraw.empty());
    } else {
      ASSERT_EQ(preDraw.size(), 1u);
      EXPECT_NE(preDraw[0].find(c.preDrawLine), std::string::npos) << preDraw[0];
    }
  }
}

TEST_F(RoomDrawPassTest, TheRoomsDepthClearCountsAsAWaitForTheGpuUntilTheFrameEnds) {
  FakeClock clock(1000000, 7);  // every reading moves 7 microseconds on
  Add(Layer(0), kPlain);
  g_GLSleepTime = 0;
  m_room->m_clearDisplayBuffer = false;
  Draw_Room();
  EXPECT_EQ(g_GLSleepTime, 0);
  m_room->m_clearDisplayBuffer = true;
  Draw_Room();
  EXPECT_EQ(g_GLSleepTime, 7);  // one reading before the clear, one after
  GraphicsPerf::BeginFrame();
  GraphicsPerf::EndFrame();
  EXPECT_EQ(g_GLSleepTime, 0);
  GraphicsPerf_Reset();
}

TEST_F(RoomDrawPassTest, AGuiSizeSetDuringTheGuiPassAppliesToTheRestOfIt) {
  CInstance* room = Add(Layer(100), kDrawer);
  Add(Layer(0, kLayerTypeUIGui), kDrawer);
  // Each event inside the GUI pass notes where GUI x 320 lands in the window
  // and the culling rectangle's right side.
  TraceLines inGui;
  draw_test::OnDraw() = [&](CInstance* self) {
    if (!g_InGUI_Zone) return;
    inGui.push_back(std::to_string(Current_Event_Number) + " x" +
                    std::to_string(int(gui_x_to_mouse_x(320, 0))) + " cull " +
                    std::to_string(int(g_roomExtents[2])));
    if (Current_Event_Number == 74 && self == room) {
      RValue size[2], result;
      RValue_SetReal(&size[0], 320);
      RValue_SetReal(&size[1], 240);
      RValue_SetUndefined(&result);
      F_DisplaySetGuiSize(result, self, self, 2, size);
    }
  };
  Draw_Room();
  // One to one on the 640 x 480 window until the draw GUI begin event sets
  // the size; from then on GUI x 320 is the window's right edge, and the
  // GUI-space layers are culled to the new size.
  const TraceLines expected = {"72 x320 cull 640", "74 x320 cull 640", "0 x640 cull 320",
                               "64 x640 cull 640", "73 x640 cull 640", "75 x640 cull 640"};
  EXPECT_EQ(inGui, expected);
}

int g_stackDepth = 0;
int StackDepth() { return g_stackDepth; }

TEST_F(RoomDrawPassTest, AnUnbalancedSurfaceStackEndsTheFrameBeforeTheGuiPass) {
  Add(Layer(0), kDrawer);
  g_stackDepth = 2;
  RoomDraw_Hooks().surfaceStackDepth = StackDepth;
  std::string message;
  try {
    Draw_Room();
  } catch (const QJKZLException& e) {
    message = e.message();
  }
  EXPECT_NE(message.find("Unbalanced surface stack. You MUST use surface_reset_target() for each set. {2}"),
            std::string::npos)
      << message;
  EXPECT_EQ(Lines(77).size(), 1u);
  EXPECT_TRUE(Lines(64).empty());
  EXPECT_TRUE(Lines(74).empty());
  EXPECT_FALSE(g_InGUI_Zone);
}

}  // namespace

namespace {

bool MouseAt(int device, int* x, int* y) {
  *x = device == 0 ? 100 : 0;
  *y = device == 0 ? 50 : 0;
  return true;
}

TEST_F(RoomDrawPassTest, TheCursorSpriteIsDrawnAtTheMouseInWindowPixels) {
  LoadSprite();
  RoomDraw_Hooks().rawMouse = MouseAt;
  Setting<int32_t> cursor(Cursor_Sprite, 0);
  m_backEnd.requests.clear();
  Draw_Room();
  ASSERT_EQ(m_backEnd.requests.size(), 1u);
  const std::vector<BatchVertex>& v = m_backEnd.requests[0].vertices;
  float left = v[0].x, top = v[0].y;
  for (const BatchVertex& corner : v) left = std::min(left, corner.x), top = std::min(top, corner.y);
  EXPECT_FLOAT_EQ(left, 100.0f);
  EXPECT_FLOAT_EQ(top, 50.0f);
  const std::array<float, 16> view = m_backEnd.Matrix(eMatrix_View);
  EXPECT_FLOAT_EQ(view[12], -320.0f);
  EXPECT_FLOAT_EQ(view[13], -240.0f);
  EXPECT_FLOAT_EQ(view[14], 16000.0f);
  EXPECT_FALSE(CSprite::ms_ignoreCull);
}

}  // namespace
