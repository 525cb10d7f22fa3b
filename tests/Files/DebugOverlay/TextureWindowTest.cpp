// The texture inspector: display and magnifier geometry, and the filter and
// blend changes its draw-list callbacks make while the overlay is drawn,
// each put back in the same list.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/DebugOverlay/DebugWindows.h"
#include "Files/DebugOverlay/TextureWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/InputSource.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/DebugOverlay/BatchCapture.h"

namespace {

// The width is the largest power of two strictly below the content width, so an exact power drops
// to the next one down: 513 gives 512 but 512 gives 256. A content width of 1, 0 or less gives 0.
TEST(TextureViewGeometry, DisplayWidthIsAPowerOfTwoBelowTheContent) {
  struct Case {
    float content;
    int width;
  } cases[] = {{600, 512}, {512, 256}, {513, 512}, {1025, 1024}, {3, 2}, {2, 1}, {1, 0}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(TextureView_DisplayWidth(c.content), c.width) << c.content;
}

// The expected side is 128 halved once per zoom step, so zoom 3 gives 16. The corner is the mouse
// less half the side, then held inside the image. At mouse x 611 and zoom 1, 611 - 32 = 579 is
// pulled back to 100 + 512 - 64 = 548; at x 101 and zoom 2, 85 is raised to 100.
TEST(TextureViewGeometry, MagnifierSquareAndSide) {
  const ImVec2 origin(100, 50);
  const ImVec2 size(512, 256);
  struct Case {
    ImVec2 mouse;
    int zoom;
    float side, shown, x, y;
  } cases[] = {
      {{300, 150}, 1, 64, 128, 268, 118},  // centred on the mouse
      {{300, 150}, 3, 16, 256, 292, 142},  // the shown side is capped at 256
      {{300, 150}, 5, 4, 256, 298, 148},
      {{611, 150}, 1, 64, 128, 548, 118},  // near the right edge: stops at it
      {{101, 51}, 2, 32, 256, 100, 50},    // near the top left corner
      {{300, 305}, 1, 64, 128, 268, 242},  // near the bottom
      {{300, 150}, 9, 4, 256, 298, 148},   // zoom kept within 1 to 5
  };
  for (const Case& c : cases) {
    const TextureMagnifier m = TextureView_Magnifier(c.mouse, origin, size, c.zoom);
    EXPECT_FLOAT_EQ(m.side, c.side) << c.zoom;
    EXPECT_FLOAT_EQ(m.shown, c.shown) << c.zoom;
    EXPECT_FLOAT_EQ(m.min.x, c.x) << c.mouse.x;
    EXPECT_FLOAT_EQ(m.min.y, c.y) << c.mouse.y;
    // Whatever the mouse position, the sampled square may touch the image's right and bottom edges
    // but not cross them.
    EXPECT_LE(m.min.x + m.side, origin.x + size.x);
    EXPECT_LE(m.min.y + m.side, origin.y + size.y);
  }
}

// Each test gets an installed overlay with a frame already run and two table entries, one 64 x 32
// and one zero-sized. The state touched here is global, so the destructor has to put it back for
// the next test.
struct TextureWindow : ::testing::Test {
  TextureWindow() {
    GraphicsPerf_Reset();
    DebugOverlay_Install(nullptr);
    g_DeviceWidth = 1280;
    g_DeviceHeight = 720;
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    Frame();
    texture.m_Width = 64;
    texture.m_Height = 32;
    empty.m_Width = 0;
    empty.m_Height = 0;
    id = GR_Texture_Add(&texture, 64, 32);
    emptyId = GR_Texture_Add(&empty, 0, 0);
  }
  ~TextureWindow() override {
    // The ids are released while the Texture members they were added with still exist; members are
    // destroyed only after this body ends.
    GR_Texture_Free(emptyId);
    GR_Texture_Free(id);
    DebugWindows_Destroy();
    GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen;
    Frame();
    GraphicsPerf_Reset();
    // Assigning default-constructed values clears the focus and draw hooks left in these shared
    // objects.
    Input_OverlayFocus() = InputOverlayFocus();
    VirtualKeys_DrawHooks() = VirtualKeysDrawHooks();
    Step_ResetHooks();
    InputSource_SetTypedHook(nullptr);
    g_States.Reset();
  }
  static void Frame() {
    GraphicsPerf::BeginFrame();
    GraphicsPerf::EndFrame();
  }
  // Use this only after a frame has run with kPerfWindowTexture set, since that frame makes the
  // window. The cast is unchecked.
  static KZTextureView* View() { return static_cast<KZTextureView*>(g_pTextureView); }
  // The filter and blend writes that reached the back end, in order.
  std::vector<std::string> StateWrites() {
    std::vector<std::string> writes;
    for (const GraphicsCall& call : (*batch).calls) {
      // Only stage 0 counts, and only sampler states 0 and 1, the two filters.
      if (call.op == GraphicsOp::SetSamplerState && call.a == 0 && (call.b == 0 || call.b == 1))
        writes.push_back(call.Text());
      // 6 and 7 are the source and destination blend factors, 34 and 35 the same pair for alpha.
      if (call.op == GraphicsOp::SetRenderState &&
          (call.a == 6 || call.a == 7 || call.a == 34 || call.a == 35))
        writes.push_back(call.Text());
    }
    return writes;
  }

  // As a member, the capture is constructed before the fixture's constructor body and destroyed
  // after the destructor body, so it spans every frame run in either.
  ScopedBatchCapture batch;
  Texture texture;
  Texture empty;
  int id = -1;
  int emptyId = -1;
};

TEST_F(TextureWindow, CallbacksSetPointFilteringAndAlphaBlendThenRestoreBoth) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowTexture;
  Frame();  // makes the window
  View()->m_textureIndex = id;
  View()->m_drawAlpha = true;
  View()->m_tooltipZoom = false;
  // The starting filters and blend factors all differ from what the callbacks set, so each change
  // and each restore is a real change of value. State 7, for example, goes from 6 to 5 and back to
  // 6.
  g_States.SetSamplerState(0, eSamplerState_MagFilter, 1);
  g_States.SetSamplerState(0, eSamplerState_MinFilter, 1);
  const uint32_t blend[4] = {5, 5, 6, 6};
  const eRenderState states[4] = {eRenderState_SrcBlend, eRenderState_SrcBlendAlpha, eRenderState_DestBlend,
                                  eRenderState_DestBlendAlpha};
  for (int i = 0; i < 4; ++i) g_States.SetRenderState(states[i], blend[i]);
  // Flushing before the log is cleared sends the setup's own writes to the back end first, which
  // keeps them out of the expected list.
  g_States.Flush();
  (*batch).ClearLog();
  Frame();
  EXPECT_GT(View()->m_displaySize.x, 0);
  // The image keeps the texture's proportions: 64 x 32 makes the height half the width.
  EXPECT_FLOAT_EQ(View()->m_displaySize.y, View()->m_displaySize.x / 2);
  const std::vector<std::string> writes = StateWrites();
  // The order matters as well as the values: filtering is set first and restored last, with the
  // blend change nested inside it.
  const std::vector<std::string> expected = {
      "SetSamplerState(0, 0, 0)", "SetSamplerState(0, 1, 0)",  // point filtering
      "SetRenderState(6, 1)",     "SetRenderState(7, 5)",      // zero, source alpha
      "SetRenderState(34, 1)",    "SetRenderState(35, 2)",     // zero, one
      "SetRenderState(6, 5)",     "SetRenderState(7, 6)",      // put back
      "SetRenderState(34, 5)",    "SetRenderState(35, 6)",     //
      "SetSamplerState(0, 0, 1)", "SetSamplerState(0, 1, 1)",
  };
  EXPECT_EQ(writes, expected);
  // The log shows what reached the back end; these check that the state manager's own values agree
  // with it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_States.GetRenderState(states[i]), blend[i]);
  EXPECT_EQ(g_States.GetSamplerState(0, eSamplerState_MagFilter), 1u);
  EXPECT_EQ(g_States.GetSamplerState(0, eSamplerState_MinFilter), 1u);
  // The texture is drawn between the changes: a reservation with it.
  bool drawn = false;
  for (const Reservation& r : (*batch).reservations) drawn = drawn || r.texture == &texture;
  EXPECT_TRUE(drawn);
}

// With m_drawAlpha off, no blend write may reach the back end. Filter writes are still allowed, so
// only SetRenderState entries fail the test.
TEST_F(TextureWindow, WithoutDrawAlphaTheBlendIsOnlyStoredAndRestored) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowTexture;
  Frame();
  View()->m_textureIndex = id;
  View()->m_drawAlpha = false;
  (*batch).ClearLog();
  Frame();
  for (const std::string& write : StateWrites())
    EXPECT_EQ(write.find("SetRenderState"), std::string::npos) << write;
}

// A 0 x 0 texture has no proportions to scale by. The selected view must report a display width of
// 0, and no reservation may carry the texture.
TEST_F(TextureWindow, AZeroSizedTextureShowsNoImage) {
  GraphicsPerf::ms_DisplayFlags = kPerfOverlayOpen | kPerfWindowTexture;
  Frame();
  View()->m_textureIndex = emptyId;
  (*batch).ClearLog();
  Frame();
  EXPECT_FLOAT_EQ(View()->m_displaySize.x, 0);
  for (const Reservation& r : (*batch).reservations) EXPECT_NE(r.texture, &empty);
}

}  // namespace
