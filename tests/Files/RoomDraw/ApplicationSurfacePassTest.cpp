// The room drawing through the application surface, with the surface
// module's entries standing in: where the pass makes the surface its target
// and lets it go, where the deferred clear of the window happens, when the
// surface is presented, and how a view drawing into its own surface is set
// up and put back.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "tests/Files/RoomDraw/DrawTestSupport.h"

namespace {

using draw_test::DrawWorld;
using TraceLines = std::vector<std::string>;

constexpr int kAppSurface = 9;
constexpr int kViewSurface = 5;
constexpr int kViewSurfaceWidth = 200, kViewSurfaceHeight = 100;

class ApplicationSurfacePassTest;
ApplicationSurfacePassTest* g_test = nullptr;
bool g_useSurface = true;
int g_texture = 0;  // stands for the view surface's texture

class ApplicationSurfacePassTest : public DrawWorld {
 protected:
  void SetUp() override {
    DrawWorld::SetUp();
    g_test = this;
    g_useSurface = true;
    m_keepAspect = g_KeepAspectRatio;
    g_KeepAspectRatio = true;
    draw_test::TraceClears() = true;
    RoomDrawHooks& hooks = RoomDraw_Hooks();
    hooks.applicationSurfaceUpkeep = [] {
      g_ApplicationSurface = g_useSurface ? kAppSurface : kNoApplicationSurface;
      g_bUsingAppSurface = g_useSurface;
      g_ApplicationWidth = 640;
      g_ApplicationHeight = 480;
      Note("upkeep");
    };
    hooks.setSurfaceTarget = [](int surface) {
      Note("set " + std::to_string(surface));
      return true;
    };
    hooks.resetSurfaceTarget = [] {
      Note("reset");
      return true;
    };
    hooks.surfaceTexture = [](int surface, int* width, int* height) -> void* {
      if (surface != kViewSurface) return nullptr;
      *width = kViewSurfaceWidth;
      *height = kViewSurfaceHeight;
      return &g_texture;
    };
    hooks.renderSurfaceAspectAdjusted = [](int surface, int x, int y, int w, int h, bool keep, bool,
                                           bool states) {
      Note("present " + std::to_string(surface) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(w) + " " + std::to_string(h) + (keep ? " keep" : "") + (states ? " states" : ""));
    };
    // What each draw event sees of the view's surface and viewport.
    draw_test::OnDraw() = [](CInstance*) {
      if (Current_Event_Number != 0) return;
      std::string& line = draw_test::Trace().back();
      line += g_CurrViewSurfaceTexture == &g_texture ? " in surface" : " in target";
      line += " port " + std::to_string(g_ViewPortX) + " " + std::to_string(g_ViewPortW);
    };
  }
  void TearDown() override {
    g_Application_Surface_Autodraw = true;
    g_ApplicationSurface = kNoApplicationSurface;
    g_test = nullptr;
    g_KeepAspectRatio = m_keepAspect;
    DrawWorld::TearDown();
  }
  bool m_keepAspect = false;
  static void Note(const std::string& what) {
    draw_test::Trace().push_back(what + " c" + std::to_string(g_test->ColourClears()));
  }
};

// The trace without instance ids (one instance draws).
TraceLines WithoutIds(TraceLines lines) {
  for (std::string& line : lines) line = std::regex_replace(line, std::regex(" #[0-9]+"), "");
  return lines;
}

TEST_F(ApplicationSurfacePassTest, TheRoomDrawsIntoTheSurfaceAndTheWindowIsClearedAndShownAfterIt) {
  const struct {
    const char* name;
    bool useSurface, autodraw, clearDisplay, views;
    TraceLines expected;
    size_t clearsAfter = 1;  // the window's colour clears when the pass ends
  } cases[] = {
      {"through the surface: the window's clear waits until the room is drawn",
       true,
       true,
       true,
       false,
       {"upkeep c0", "set 9 c0", "72 v0 c0", "0 v0 c0 in target port 0 640", "73 v0 c0", "reset c0",
        "present 9 0 0 640 480 keep states c1"}},
      {"no presentation when scripts draw the surface themselves",
       true,
       false,
       true,
       false,
       {"upkeep c0", "set 9 c0", "72 v0 c0", "0 v0 c0 in target port 0 640", "73 v0 c0", "reset c0"},
       1},
      {"the room asks for no clear",
       true,
       true,
       false,
       false,
       {"upkeep c0", "set 9 c0", "72 v0 c0", "0 v0 c0 in target port 0 640", "73 v0 c0", "reset c0",
        "present 9 0 0 640 480 keep states c0"},
       0},
      {"without the surface the window is cleared at once and nothing is presented",
       false,
       true,
       true,
       false,
       {"upkeep c0", "72 v0 c1", "0 v0 c1 in target port 0 640", "73 v0 c1"}},
      {"view 0 draws into its own surface, view 1 through its port into the application surface",
       true,
       true,
       false,
       true,
       {"upkeep c0", "set 9 c0", "set 5 c0", "72 v0 c0", "0 v0 c0 in surface port 0 200", "73 v0 c0",
        "reset c0", "72 v1 c0", "0 v1 c0 in target port 320 320", "73 v1 c0", "reset c0",
        "present 9 0 0 640 480 keep states c0"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Add(Layer(0), draw_test::kDrawer2);
    g_useSurface = c.useSurface;
    g_Application_Surface_Autodraw = c.autodraw;
    m_room->m_clearDisplayBuffer = c.clearDisplay;
    if (c.views) {
      ShowView(0, 0, 0, 320, 480, 320, 480);
      ShowView(1, 320, 0, 320, 480, 320, 480);
      m_room->m_Views[0].surfaceId = kViewSurface;
    }
    m_backEnd.ClearLog();
    Draw_Room();
    EXPECT_EQ(WithoutIds(TakeTrace()), c.expected);
    EXPECT_EQ(ColourClears(), c.clearsAfter);
    EXPECT_EQ(g_CurrViewSurfaceTexture, nullptr);
  }
}

// Where the present will replace every pixel of the window, the window's
// colour clear is left out; its depth and stencil stay owed, cleared before
// anything else touches the window (the GUI drawing, or the next frame
// before its own clear), and dropped by the next frame's own clear. A
// present that leaves pixels uncovered, or a post-draw event that draws on
// the window, gets the clear first.
TEST_F(ApplicationSurfacePassTest, APresentOverTheWholeWindowLeavesOutOnlyTheColourClear) {
  static bool s_covers = false;
  RoomDraw_Hooks().surfaceCoversWindow = [](int surface, int x, int y, int w, int h, bool keep) {
    Note("covers? " + std::to_string(surface) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(w) + " " + std::to_string(h) + (keep ? " keep" : ""));
    return s_covers;
  };
  // Depth and stencil without colour: the surface's own clear at the start
  // of the room, and the window's when it is owed no colour.
  const auto depthStencilClears = [this] {
    size_t count = 0;
    for (const GraphicsCall& call : m_backEnd.Calls(GraphicsOp::Clear))
      if (call.b == (kClearDepth | kClearStencil)) ++count;
    return count;
  };
  const TraceLines room = {"upkeep c0",
                           "set 9 c0",
                           "72 v0 c0",
                           "0 v0 c0 in target port 0 640",
                           "73 v0 c0",
                           "reset c0",
                           "covers? 9 0 0 640 480 keep c0"};
  Add(Layer(0), draw_test::kDrawer2);
  m_room->m_clearDisplayBuffer = true;

  s_covers = true;
  TraceLines expected = room;
  expected.push_back("present 9 0 0 640 480 keep states c0");
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    m_backEnd.ClearLog();
    Draw_Room();
    EXPECT_EQ(WithoutIds(TakeTrace()), expected);
    EXPECT_EQ(ColourClears(), 0u);
    // The second frame's clear supersedes what the first still owed.
    EXPECT_EQ(depthStencilClears(), 1u);
  }
  // Anything else on the window first gets depth and stencil cleared, once.
  m_backEnd.ClearLog();
  Graphics::Clear(0, 1.0f, 0, kClearColour);
  Graphics::Clear(0, 1.0f, 0, kClearColour);
  EXPECT_EQ(depthStencilClears(), 1u);
  EXPECT_EQ(ColourClears(), 2u);

  s_covers = false;
  m_backEnd.ClearLog();
  Draw_Room();
  expected = room;
  expected.push_back("present 9 0 0 640 480 keep states c1");
  EXPECT_EQ(WithoutIds(TakeTrace()), expected);
  EXPECT_EQ(depthStencilClears(), 1u);
}

// A post-draw event that draws on the window finds it cleared, whether or
// not the present will cover it afterwards.
TEST_F(ApplicationSurfacePassTest, APostDrawEventDrawsOnTheClearedWindow) {
  static bool s_covers = false;
  RoomDraw_Hooks().surfaceCoversWindow = [](int, int, int, int, int, bool) { return s_covers; };
  draw_test::OnDraw() = [](CInstance*) {
    if (Current_Event_Number == 77) Graphics::Clear(0xFF00FF00, 1.0f, 0, kClearColour);
  };
  Add(Layer(0), draw_test::kDrawer);
  m_room->m_clearDisplayBuffer = true;
  for (bool covers : {false, true}) {
    SCOPED_TRACE(covers ? "covered" : "not covered");
    s_covers = covers;
    m_backEnd.ClearLog();
    Draw_Room();
    std::vector<uint32_t> colours;
    for (const GraphicsCall& call : m_backEnd.Calls(GraphicsOp::Clear))
      if ((call.b & kClearColour) != 0) colours.push_back(call.value);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1], 0xFF00FF00u);
  }
}

// On demand (headless), a frame owes the window its clear and the surface
// until something touches the window; the next frame's room drops what the
// last one still owed, and the first touch draws it once, before itself.
TEST_F(ApplicationSurfacePassTest, OnDemandTheWindowGetsItsClearAndTheSurfaceOnlyWhenTouched) {
  RoomDraw_SetPresentOnDemand(true);
  Add(Layer(0), draw_test::kDrawer2);
  m_room->m_clearDisplayBuffer = true;
  const TraceLines room = {"upkeep c0", "set 9 c0", "72 v0 c0", "0 v0 c0 in target port 0 640",
                           "73 v0 c0",  "reset c0"};
  Draw_Room();
  EXPECT_EQ(WithoutIds(TakeTrace()), room);
  Draw_Room();
  EXPECT_EQ(WithoutIds(TakeTrace()), room);
  EXPECT_EQ(ColourClears(), 0u);
  Graphics::Clear(0, 1.0f, 0, kClearColour);
  EXPECT_EQ(WithoutIds(TakeTrace()), (TraceLines{"present 9 0 0 640 480 keep states c1"}));
  EXPECT_EQ(ColourClears(), 2u);
  Graphics::Clear(0, 1.0f, 0, kClearColour);
  EXPECT_TRUE(TakeTrace().empty());
  RoomDraw_SetPresentOnDemand(false);
}

}  // namespace
