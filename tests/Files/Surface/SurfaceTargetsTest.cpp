// The target stack: nesting limits, entries without a binding change, what
// a reset brings back (pixels, viewport, camera), depth binding and cameras
// destroyed while saved.
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Camera/Camera.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "SurfaceFixture.h"

namespace {

// Mesa hands out fresh names unless told to give freed ones again at once, as
// other drivers do; what is recorded per framebuffer name must be tested
// against reuse. Set before the harness makes its context (at the first
// test), so every surface suite runs with it.
const bool g_namesReused = [] { return setenv("force_gl_names_reuse", "true", 0) == 0; }();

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

// Outside a frame (a headless runner draws there) the window has no entry of
// its own: a surface set then sits just above the stack's base, and after a
// nested target is popped it must still be drawn the right way up.
TEST_F(SurfaceTest, AfterEachResetDrawingLandsOnTheSamePixels) {
  for (const bool inFrame : {true, false}) {
    SCOPED_TRACE(inFrame ? "inside a frame" : "outside a frame");
    if (!inFrame) popRenderBufferStack();
    const int outer = GR_Surface_Create(32, 16, -1, eTextureFormat_RGBA8);
    const int inner = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
    ASSERT_TRUE(QJKZL_surface_set_target(outer, -1));
    GR_Draw_Clear(kBlue);
    ASSERT_TRUE(QJKZL_surface_set_target(inner, -1));
    GR_Draw_Clear(kGreen);
    ASSERT_TRUE(QJKZL_surface_reset_target());
    EXPECT_EQ(g_RenderTargetActive, -1);
    FillRect(2, 2, 6, 6, kRed);  // inside the outer surface, in its own pixels
    ASSERT_TRUE(QJKZL_surface_reset_target());
    EXPECT_EQ(g_RenderTargetActive, 1);
    FillRect(10, 20, 30, 40, kRed);
    ExpectImage(10, 20, 30, 40, kRed, 0xFF000000);

    EXPECT_EQ(SurfacePixel(outer, 3, 3), kRed);
    EXPECT_EQ(SurfacePixel(outer, 3, 12), kBlue);  // not drawn upside down
    EXPECT_EQ(SurfacePixel(outer, 10, 10), kBlue);
    EXPECT_EQ(SurfacePixel(inner, 7, 7), kGreen);
  }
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

// A surface's first depth value in the engine's range (as clears take it),
// read through a framebuffer of the read-back's own; -2 without a depth
// texture.
float DepthValue(int id) {
  Texture* depth = GR_Texture_Get_Surface(GR_Surface_Get_Texture_Depth(id));
  if (depth == nullptr) return -2.0f;
  float* values = Graphics::Surface_GrabDepth(depth);
  if (values == nullptr) return -2.0f;
  const float value = values[0];
  QJ_MEM_FREE(values);
  return value;
}

// Every depth value of a surface set to `value`, without any target set.
void FillDepth(int id, float value) {
  Texture* depth = GR_Texture_Get_Surface(GR_Surface_Get_Texture_Depth(id));
  ASSERT_NE(depth, nullptr);
  const std::vector<float> values(size_t(depth->m_Width) * size_t(depth->m_Height), value);
  ASSERT_TRUE(Graphics::Surface_SetDepth(values.data(), depth));
}

// Clears colour and depth through `target` with the depth of `depthSurface`.
void ClearThrough(int target, int depthSurface, uint32_t colour, float depth) {
  ASSERT_TRUE(QJKZL_surface_set_target_ext(0, target, depthSurface));
  Graphics::Clear(colour, depth, 0, kClearColour | kClearDepth);
  ASSERT_TRUE(QJKZL_surface_reset_target());
}

// Binding a target again leaves out the attachment calls its framebuffer
// already had. Whatever freed names or remade the objects in between, the
// next clear must still reach the new colour texture and the depth asked for
// (a framebuffer or depth name handed out again must not pass for the old).
TEST_F(SurfaceTest, ObjectsMadeAgainAreAttachedAgain) {
  constexpr uint32_t kBlack = 0xFF000000;
  struct Case {
    const char* name;
    // Leaves the targets of the clear checked: colour surface, depth surface.
    std::function<std::pair<int, int>()> prepare;
  };
  const Case cases[] = {
      {"a freed surface's names given to a new one",
       [] {
         const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         ClearThrough(s, s, kBlack, 0.5f);
         GR_Surface_Free(s, false);
         const int made = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         return std::make_pair(made, made);
       }},
      {"another surface's depth freed and a new one made",
       [] {
         const int target = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         const int other = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         ClearThrough(target, other, kBlack, 0.5f);
         GR_Surface_Free(other, false);
         return std::make_pair(target, GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8));
       }},
      {"a resize",
       [] {
         const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         ClearThrough(s, s, kBlack, 0.5f);
         EXPECT_TRUE(GR_Surface_Resize(s, 16, 4));
         return std::make_pair(s, s);
       }},
      {"made again with depth after being made without",
       [] {
         g_createsurfacedepthbuffers = false;
         const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         ClearThrough(s, s, kBlack, 0.5f);
         g_createsurfacedepthbuffers = true;
         EXPECT_TRUE(GR_Surface_Resize(s, 8, 8));
         return std::make_pair(s, s);
       }},
      {"a graphics reset",
       [] {
         const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         ClearThrough(s, s, kBlack, 0.5f);
         EXPECT_TRUE(GR_D3D_Reset());
         const int made = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
         return std::make_pair(made, made);
       }},
  };
  ASSERT_TRUE(g_namesReused);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [target, depthSurface] = c.prepare();
    ASSERT_TRUE(GR_Surface_Has_Depth(depthSurface));
    FillDepth(depthSurface, 1.0f);
    ClearThrough(target, depthSurface, kGreen, 0.25f);
    EXPECT_EQ(SurfacePixel(target, 0, 0), kGreen);
    EXPECT_NEAR(DepthValue(depthSurface), 0.25f, 1e-4f);
    // Bound again with nothing changed: the same attachments still serve.
    ClearThrough(target, depthSurface, kBlue, 0.75f);
    EXPECT_EQ(SurfacePixel(target, 0, 0), kBlue);
    EXPECT_NEAR(DepthValue(depthSurface), 0.75f, 1e-4f);
    GR_Surface_FreeAll();
  }
}

}  // namespace
