/*
 * Runs the graphics life cycle, from opening through frames and resets to closing, against a
 * recording back end and checks which calls reach it and in what order. The fixture's window
 * supplies the display size, and a fake clock makes the time of a present predictable. Releases
 * that go through hooks rather than the back end are counted in two shared counters. Frames depend
 * on the initialised flag, which a test gets either from GR_D3D_Init or by setting it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Graphics/GraphicsFrame.h"
#include "tests/Files/Graphics/GraphicsSetupFixture.h"
#include "tests/Platform/FakeClock.h"

namespace {

using GraphicsFrame = GraphicsSetupFixture;

// A call that was never logged yields the log's size, which is why the positions are first checked
// to be below it before their order means anything.
size_t IndexOf(const std::vector<std::string>& log, const std::string& call) {
  return size_t(std::find(log.begin(), log.end(), call) - log.begin());
}

int g_surfaceReleases = 0;
int g_vertexBufferInvalidations = 0;

// Zeroes the counters too, so it has to run before the action being counted. The counters sit
// outside the tests because the hooks capture nothing.
void InstallCountingHooks() {
  g_surfaceReleases = g_vertexBufferInvalidations = 0;
  GraphicsFrameHooks hooks;
  hooks.freeAllSurfaces = [] { ++g_surfaceReleases; };
  hooks.invalidateFrozenVertexBuffers = [] { ++g_vertexBufferInvalidations; };
  GraphicsFrame_SetHooks(hooks);
}

TEST_F(GraphicsFrame, InitOpensTheRegionAndSetsUpStatesViewportAndView) {
  window->displayWidth = 800;
  window->displayHeight = 600;
  int nativeWindow = 0;
  // The requested width of 1024 exceeds the display and is cut to 800; the height of 480 fits and
  // is kept.
  ASSERT_TRUE(GR_D3D_Init(&nativeWindow, 1024, 480, 3));
  EXPECT_EQ(region_width, 800);
  EXPECT_EQ(region_height, 480);
  const std::vector<std::string> log = graphics->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "OpenWindow(800, 480, 3)");
  EXPECT_EQ(graphics->calls[0].pointer, &nativeWindow);
  EXPECT_EQ(log[1], "SetMatrix(2)");  // world to the identity first
  const size_t clear = IndexOf(log, "Clear(0x0, 1, 0, 7)");
  const size_t viewport = IndexOf(log, "SetViewPort(0, 0, 800, 480)");
  const size_t init = IndexOf(log, "Init()");
  ASSERT_LT(clear, log.size());
  ASSERT_LT(viewport, log.size());
  EXPECT_LT(IndexOf(log, "SetTextureBlending(1)"), clear);  // default settings before the clear
  EXPECT_LT(clear, viewport);
  EXPECT_LT(viewport, init);
  EXPECT_EQ(init, log.size() - 1);
  // The reset marks everything dirty: the settings flush sends it, then force.
  EXPECT_EQ(graphics->Count(GraphicsOp::SetRenderState), 2u * 38u);
  EXPECT_EQ(g_ViewAreaW, 800.0f);
  EXPECT_NEAR(g_roomExtents[3], 480.999f, 1e-3f);
  // The white texture has its id; this back end makes no device textures.
  EXPECT_EQ(g_SolidWhiteTexture, 0);
  EXPECT_EQ(g_SolidWhiteTexturePtr, nullptr);
}

TEST_F(GraphicsFrame, RefusedWindowAsksNothingMoreOfTheBackEnd) {
  graphics->openSucceeds = false;
  EXPECT_FALSE(GR_D3D_Init(nullptr, 640, 480, 0));
  EXPECT_EQ(graphics->Log(), std::vector<std::string>{"OpenWindow(640, 480, 0)"});
}

TEST_F(GraphicsFrame, FrameBracketsBeginEndAndTimeThePresent) {
  // Set by hand because GR_D3D_Init is not run here, and a frame does not start without it.
  g_GraphicsInitialised = true;
  FakeClock clock(5000, 250);  // every reading moves 250 µs on
  EXPECT_TRUE(GR_D3D_Start_Frame());
  EXPECT_TRUE(GR_D3D_Finish_Frame(false));
  EXPECT_TRUE(GR_D3D_Finish_Frame(true));
  std::vector<std::string> frame;
  for (const GraphicsCall& call : graphics->calls)
    if (call.op == GraphicsOp::SceneBegin || call.op == GraphicsOp::SceneEnd || call.op == GraphicsOp::Flip)
      frame.push_back(call.Text());
  EXPECT_EQ(frame, (std::vector<std::string>{"SceneBegin()", "SceneEnd()", "SceneEnd()", "Flip()"}));
  // One clock reading before the flip and one after it lie a single step of 250 apart.
  EXPECT_EQ(g_FlipTimeMicroseconds, 250);

  graphics->ClearLog();
  EXPECT_TRUE(GR_D3D_Refresh());
  GR_D3D_PartialReset();
  EXPECT_EQ(graphics->Log(),
            (std::vector<std::string>{"SceneBegin()", "SceneEnd()", "Flip()", "UpdateWindowSize()"}));
}

TEST_F(GraphicsFrame, ResetAppliesTheWholeStateAgainOnlyWhenTheBackEndRecovers) {
  InstallCountingHooks();
  // Sends what is still pending, so the reset has to mark the states dirty again for them to
  // appear in the log.
  g_States.Flush();
  graphics->ClearLog();
  graphics->resetSucceeds = false;
  EXPECT_FALSE(GR_D3D_Reset());
  EXPECT_EQ(g_surfaceReleases, 1);
  EXPECT_EQ(graphics->Log(), std::vector<std::string>{"GraphicsReset()"});

  graphics->ClearLog();
  graphics->resetSucceeds = true;
  EXPECT_TRUE(GR_D3D_Reset());
  const std::vector<std::string> log = graphics->Log();
  // The reset and the clear come first, then 118 state calls: 80 sampler states and 38 render
  // states.
  ASSERT_EQ(log.size(), 2u + 118u);
  EXPECT_EQ(log[1], "Clear(0x0, 1, 0, 7)");
  EXPECT_EQ(graphics->Count(GraphicsOp::SetSamplerState), 80u);
}

TEST_F(GraphicsFrame, EndReleasesEverythingAndClosesTheBackEnd) {
  InstallCountingHooks();
  ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
  graphics->ClearLog();
  GR_D3D_End();
  EXPECT_EQ(g_surfaceReleases, 1);
  EXPECT_EQ(g_vertexBufferInvalidations, 1);
  EXPECT_EQ(graphics->Log(), (std::vector<std::string>{"FreeAllVertexData()", "Quit()"}));
  EXPECT_FALSE(g_GraphicsInitialised);
  // Closing clears the initialised flag, so a late frame is refused.
  EXPECT_FALSE(GR_D3D_Start_Frame());
}

}  // namespace
