// The application surface presented on the window, letterboxed to its
// aspect.
#include <utility>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Surface/SurfacePresent.h"
#include "SurfaceFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kRGB = 0x00FFFFFF;

class SurfacePresent : public SurfaceTest {
 protected:
  void TearDown() override {
    g_ApplicationSurface = kNoApplicationSurface;
    g_ApplicationWidth = m_savedSize[0];
    g_ApplicationHeight = m_savedSize[1];
    SurfaceTest::TearDown();
  }
  // A red application surface of that size (the application size follows).
  static void ApplicationSurface(int w, int h) {
    g_ApplicationSurface = FilledSurface(1, 1, kRed);
    ASSERT_EQ(GR_Surface_Create(w, h, g_ApplicationSurface, eTextureFormat_RGBA8), g_ApplicationSurface);
    ASSERT_TRUE(QJKZL_surface_set_target(g_ApplicationSurface, -1));
    GR_Draw_Clear(kRed);
    ASSERT_TRUE(QJKZL_surface_reset_target());
  }
  int32_t m_savedSize[2] = {g_ApplicationWidth, g_ApplicationHeight};
};

TEST_F(SurfacePresent, AnAspectLikeTheWindowsFillsTheWholeRectangle) {
  ApplicationSurface(16, 12);
  RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, 64, 48, true, false, true);
  ExpectImage(0, 0, 64, 48, kRed, 0xFF000000);
}

TEST_F(SurfacePresent, AWiderSurfaceGetsBarsAboveAndBelow) {
  ApplicationSurface(32, 8);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, 64, 48, true, false, true);
  // Drawn without blending, the game's own request kept for what follows.
  EXPECT_EQ(g_States.GetRenderState(eRenderState_AlphaBlendEnable), 1u);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  ExpectImage(0, 16, 64, 32, kRed, 0xFF000000);
}

TEST_F(SurfacePresent, ANarrowerSurfaceGetsBarsLeftAndRightUnlessTheAspectIsFree) {
  ApplicationSurface(8, 12);
  RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, 64, 48, true, false, false);
  ExpectImage(16, 0, 48, 48, kRed, 0xFF000000);
  RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, 64, 48, false, false, false);
  ExpectImage(0, 0, 64, 48, kRed, 0xFF000000);
}

// Every pixel of the window, top row first.
std::vector<uint32_t> WindowPixels() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < GLHarness_Height(); ++y)
    for (int x = 0; x < GLHarness_Width(); ++x) pixels.push_back(GLHarness_Pixel(x, y));
  return pixels;
}

// A frame on an application surface of the window's size, each pixel its
// own colour and alpha (fully clear and fully opaque among them, and no row
// or column like another), presented by copy and by the quad: the window
// holds the same pixels either way, with the texture filter on or off and
// under a scissor rectangle smaller than the window; and the copy was what
// ran (the quad would have drawn a batch).
TEST_F(SurfacePresent, ACopyAtTheSurfacesOwnSizeLeavesThePixelsTheQuadLeaves) {
  const int w = GLHarness_Width(), h = GLHarness_Height();
  ApplicationSurface(w, h);
  std::vector<uint32_t> frame;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      frame.push_back(uint32_t(x * 4) | uint32_t(y * 5) << 8 | uint32_t((x * 7 + y * 3) & 0xFF) << 16 |
                      uint32_t(x == 0   ? 0
                               : y == 0 ? 0xFF
                                        : (x * 13 + y * 29) & 0xFF)
                          << 24);
  Graphics::Surface_SetRect(frame.data(),
                            GR_Texture_Get_Surface(GR_Surface_Get_Texture(g_ApplicationSurface)), 0, 0, w, h);
  const struct {
    const char* name;
    bool interpolate;
    int scissor[4];
  } cases[] = {
      {"nearest", false, {0, 0, w, h}},
      {"interpolated", true, {0, 0, w, h}},
      {"scissored", false, {5, 7, 30, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GR_D3D_Set_Texture_Interpolation(c.interpolate);
    std::vector<uint32_t> shown[2];
    for (bool copy : {true, false}) {
      Graphics::SetViewPort(0, 0, w, h);
      GR_Draw_Clear(0xFF336699);
      Graphics::ScissorRect(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
      SurfacePresent_AllowCopy(copy);
      const int batches = g_numVertexBatches;
      RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, w, h, true, false, true);
      EXPECT_EQ(g_numVertexBatches - batches, copy ? 0 : 1) << (copy ? "copy" : "quad");
      shown[copy] = WindowPixels();
    }
    SurfacePresent_AllowCopy(true);
    EXPECT_TRUE(shown[true] == shown[false]);
    // The surface's own pixels where the scissor lets them through (the
    // window keeps no alpha), the clear outside it.
    const int x = c.scissor[0], y = c.scissor[1];
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
      EXPECT_EQ(shown[true][size_t((y + dy) * w + x + dx)] & kRGB,
                SurfacePixel(g_ApplicationSurface, x + dx, y + dy) & kRGB);
    }
    if (x > 0) {
      EXPECT_EQ(shown[true][size_t(y * w)], 0xFF336699u);
    }
  }
  GR_D3D_Set_Texture_Interpolation(false);
  Graphics::SetViewPort(0, 0, w, h);
}

// The present says it covers the window only when it copies onto the window
// at the window's own size, with the scissor rectangle over all of it and
// every colour channel written; and where it says so, no pixel of what the
// window held before is left.
TEST_F(SurfacePresent, ThePresentCoversTheWindowOnlyWhenItReplacesEveryPixel) {
  const int w = GLHarness_Width(), h = GLHarness_Height();
  Setting<int> deviceWidth(g_DeviceWidth, w), deviceHeight(g_DeviceHeight, h);
  const struct {
    const char* name;
    int surfaceW, surfaceH;
    int scissor[4];
    uint32_t colourMask;
    bool ontoSurface, allowCopy, covers;
  } cases[] = {
      {"the window's own size", w, h, {0, 0, w, h}, 15, false, true, true},
      {"the scissor a column short", w, h, {0, 0, w - 1, h}, 15, false, true, false},
      {"the scissor a row short", w, h, {0, 1, w, h - 1}, 15, false, true, false},
      {"alpha not written", w, h, {0, 0, w, h}, 7, false, true, false},
      {"letterboxed", w, h / 2, {0, 0, w, h}, 15, false, true, false},
      {"scaled up", w / 2, h / 2, {0, 0, w, h}, 15, false, true, false},
      {"onto a surface, not the window", w, h, {0, 0, w, h}, 15, true, true, false},
      {"copying not allowed", w, h, {0, 0, w, h}, 15, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApplicationSurface(c.surfaceW, c.surfaceH);
    const int other = c.ontoSurface ? FilledSurface(w, h, kRed) : -1;
    if (c.ontoSurface) {
      ASSERT_TRUE(QJKZL_surface_set_target(other, -1));
    }
    WindowView();
    GR_Draw_Clear(0xFF336699);
    Graphics::ScissorRect(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, c.colourMask);
    SurfacePresent_AllowCopy(c.allowCopy);
    EXPECT_EQ(RenderSurface_CoversWindow(g_ApplicationSurface, 0, 0, w, h, true), c.covers);
    if (c.covers) {
      RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, w, h, true, false, true);
      size_t left = 0;
      for (uint32_t pixel : WindowPixels()) left += (pixel & kRGB) != (kRed & kRGB);
      EXPECT_EQ(left, 0u);
    }
    SurfacePresent_AllowCopy(true);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, 15);
    if (c.ontoSurface) {
      ASSERT_TRUE(QJKZL_surface_reset_target());
      GR_Surface_Free(other, true);
    }
    GR_Surface_Free(g_ApplicationSurface, true);
  }
  WindowView();
}

// A surface that lands scaled is drawn as the quad, never copied.
// The states the present switches off are in force again after it, whether
// it copied the surface or drew it, so what is drawn next (the GUI pass)
// blends, tests depth and stencil and culls as the game asked.
TEST_F(SurfacePresent, TheStatesThePresentSwitchesOffAreInForceAgainAfterIt) {
  const int w = GLHarness_Width(), h = GLHarness_Height();
  ApplicationSurface(w, h);
  const struct {
    eRenderState state;
    GLenum capability;
  } states[] = {{eRenderState_AlphaBlendEnable, GL_BLEND},
                {eRenderState_ZTestEnable, GL_DEPTH_TEST},
                {eRenderState_StencilEnable, GL_STENCIL_TEST},
                {eRenderState_CullMode, GL_CULL_FACE}};
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copied" : "drawn");
    Graphics::SetViewPort(0, 0, w, h);
    for (const auto& s : states) g_States.SetRenderState(s.state, 1);
    VertexBatch_Flush();
    SurfacePresent_AllowCopy(copy);
    const int batches = g_numVertexBatches;
    RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, w, h, true, false, true);
    EXPECT_EQ(g_numVertexBatches - batches, copy ? 0 : 1);
    for (const auto& s : states) EXPECT_EQ(g_GL.IsEnabled(s.capability), GL_TRUE) << "state " << int(s.state);
    for (const auto& s : states) g_States.SetRenderState(s.state, 0);
    VertexBatch_Flush();
  }
  SurfacePresent_AllowCopy(true);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  VertexBatch_Flush();
}

TEST_F(SurfacePresent, ASurfaceNotAtItsOwnSizeIsDrawnNotCopied) {
  ApplicationSurface(16, 12);
  const int batches = g_numVertexBatches;
  RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, 64, 48, true, false, true);
  EXPECT_EQ(g_numVertexBatches - batches, 1);
  ExpectImage(0, 0, 64, 48, kRed, 0xFF000000);
}

TEST_F(SurfacePresent, NothingIsDrawnWithoutAnApplicationSurface) {
  RenderSurface_AspectAdjusted(3, 0, 0, 64, 48, true, false, true);
  ExpectImage(0, 0, 0, 0, kRed, 0xFF000000);
}

}  // namespace
