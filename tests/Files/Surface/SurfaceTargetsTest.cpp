// The target stack: nesting limits, entries without a binding change, what
// a reset brings back (pixels, viewport, camera), depth binding and cameras
// destroyed while saved.
#include "Files/Camera/Camera.h"
#include "Files/Graphics/Bitmap.h"
#include "SurfaceFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;

TEST_F(SurfaceTest, SeventeenTargetsNestAndTheEighteenthIsRefused) {
  const int a = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  const int b = GR_Surface_Create(4, 4, -1, eTextureFormat_RGBA8);
  for (int i = 0; i < kSurfaceStackSize; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(QJKZL_surface_set_target(i % 2 == 0 ? a : b, -1));
    EXPECT_EQ(countRenderBufferStack(), i + 2);  // the window's entry and one per change
  }
  EXPECT_EQ(ErrorOf([&] { QJKZL_surface_set_target(b, -1); }),
            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
  EXPECT_EQ(Surface_StackDepth(), kSurfaceStackSize);
  for (int i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(countRenderBufferStack(), 1);
  EXPECT_EQ(QJKZL_surface_get_target(), -1);
  EXPECT_EQ(ErrorOf([] { QJKZL_surface_reset_target(); }),
            "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

TEST_F(SurfaceTest, SettingTheCurrentTargetAgainPushesOnlyAStackEntry) {
  const int s = GR_Surface_Create(16, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(s, -1));
  const uint32_t framebuffer = g_CurrentFrameBuffer;
  CCamera* camera = g_CM.GetActiveCamera();
  ASSERT_TRUE(QJKZL_surface_set_target(s, -1));
  EXPECT_EQ(Surface_StackDepth(), 2);
  EXPECT_EQ(countRenderBufferStack(), 2);

  GR_D3D_Set_View_Port(1, 2, 3, 4);  // changed inside: the matching reset must leave it
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(countRenderBufferStack(), 2);
  EXPECT_EQ(g_CurrentFrameBuffer, framebuffer);
  EXPECT_EQ(g_ViewPortX, 1);
  EXPECT_EQ(g_ViewPortW, 3);
  EXPECT_EQ(g_CM.GetActiveCamera(), camera);
  EXPECT_EQ(QJKZL_surface_get_target(), s);

  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(countRenderBufferStack(), 1);
  EXPECT_EQ(g_ViewPortW, GLHarness_Width());
  EXPECT_EQ(g_ViewPortH, GLHarness_Height());
}

TEST_F(SurfaceTest, AfterEachResetDrawingLandsOnTheSamePixels) {
  const int outer = GR_Surface_Create(32, 16, -1, eTextureFormat_RGBA8);
  const int inner = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(outer, -1));
  GR_Draw_Clear(kBlue);
  ASSERT_TRUE(QJKZL_surface_set_target(inner, -1));
  GR_Draw_Clear(kGreen);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  FillRect(2, 2, 6, 6, kRed);  // inside the outer surface, in its own pixels
  ASSERT_TRUE(QJKZL_surface_reset_target());
  FillRect(10, 20, 30, 40, kRed);
  ExpectImage(10, 20, 30, 40, kRed, 0xFF000000);

  EXPECT_EQ(SurfacePixel(outer, 3, 3), kRed);
  EXPECT_EQ(SurfacePixel(outer, 10, 10), kBlue);
  EXPECT_EQ(SurfacePixel(inner, 7, 7), kGreen);
}

TEST_F(SurfaceTest, OwnDepthIsBoundUnlessSurfacesWereMadeWithout) {
  const int withDepth = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  g_createsurfacedepthbuffers = false;
  const int without = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_FALSE(GR_Surface_Has_Depth(without));

  ASSERT_TRUE(QJKZL_surface_set_target_ext(0, withDepth, -1));
  EXPECT_EQ(QJKZL_surface_get_target_depth(), withDepth);
  EXPECT_EQ(g_CurrentDepthTexture,
            GR_Texture_Get_Surface(GR_Surface_Get_Texture_Depth(withDepth))->m_GLTexture);
  ASSERT_TRUE(QJKZL_surface_reset_target());

  g_CurrentDepthTexture = 0;  // only an attached depth texture writes it
  ASSERT_TRUE(QJKZL_surface_set_target_ext(0, without, -1));
  EXPECT_EQ(QJKZL_surface_get_target_depth(), without);
  EXPECT_EQ(g_CurrentDepthTexture, 0u);
  ASSERT_TRUE(QJKZL_surface_reset_target());
}

TEST_F(SurfaceTest, ACameraDestroyedWhileSavedIsNeverBroughtBack) {
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewX(0);
  camera->SetViewY(0);
  camera->SetViewWidth(32);
  camera->SetViewHeight(24);
  camera->BuildView();
  const int id = camera->GetID();
  g_CM.SetActiveCamera(id);
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(s, -1));
  g_CM.DestroyCamera(id);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(g_CM.GetCamera(id), nullptr);
  ASSERT_NE(g_CM.GetActiveCamera(), nullptr);
  EXPECT_EQ(g_CM.GetActiveCamera()->GetID(), g_DefaultCameraID);
  EXPECT_EQ(g_CM.GetActiveCamera()->GetViewWidth(), 32);  // the saved view, on the default camera
}

TEST_F(SurfaceTest, StagesAndMissingSurfacesFailWithTheirMessages) {
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_FALSE(QJKZL_surface_set_target_ext(4, s, -1));
  EXPECT_FALSE(QJKZL_surface_set_target_ext(-1, s, -1));
  EXPECT_EQ(ErrorOf([] { QJKZL_surface_set_target(77, -1); }),
            "Trying to set a surface target that does not exist.");
  EXPECT_EQ(ErrorOf([&] { QJKZL_surface_set_target(s, 77); }),
            "Trying to use a depth buffer of a surface target that does not exist.");
  EXPECT_EQ(Surface_StackDepth(), 0);
  EXPECT_EQ(countRenderBufferStack(), 1);
  // Stage 1 binds an extra colour target and pushes nothing.
  const int main = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  ASSERT_TRUE(QJKZL_surface_set_target(main, -1));
  ASSERT_TRUE(QJKZL_surface_set_target_ext(1, s, -1));
  EXPECT_EQ(QJKZL_surface_get_target_ext(1), s);
  EXPECT_EQ(QJKZL_surface_get_target_ext(4), -1);
  EXPECT_EQ(Surface_StackDepth(), 1);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(QJKZL_surface_get_target_ext(1), -1);
}

}  // namespace
