// The application surface presented on the window, letterboxed to its
// aspect.
#include "Files/GameReader/HeaderFields.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Surface/SurfacePresent.h"
#include "SurfaceFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;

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

TEST_F(SurfacePresent, NothingIsDrawnWithoutAnApplicationSurface) {
  RenderSurface_AspectAdjusted(3, 0, 0, 64, 48, true, false, true);
  ExpectImage(0, 0, 0, 0, kRed, 0xFF000000);
}

}  // namespace
