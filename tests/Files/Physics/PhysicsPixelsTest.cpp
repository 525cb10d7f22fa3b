// Debug drawing of a physics world through the real driver: the runner's
// shapes land in the GL batch in the library's colours, and nothing is drawn
// without flags.
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "tests/Files/OpenGL/OpenGLFixtures.h"
#include "tests/Files/Physics/PhysicsTestCalls.h"
#include "tests/Files/Physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

class PhysicsPixelsTest : public PhysicsGame {
 protected:
  static void SetUpTestSuite() { s_ready = GLHarness_InstallBackEnd(&s_why); }
  static void TearDownTestSuite() {
    GLHarness_RemoveBackEnd();
    g_States.Reset();
  }
  void SetUp() override {
    PhysicsGame::SetUp();
    ASSERT_TRUE(s_ready) << "no headless OpenGL context: " << s_why;
    g_RenderTargetActive = 1;
    g_bManualClear = false;
    ApplyAllStates();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    GLHarness_UsePixelProjection();
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    GR_Texture_Init();
    _CreateBlankTexture();
    DrawColour_Reset();
  }
  void TearDown() override {
    Graphics::Flush();
    _DestroyBlankTexture();
    GR_Texture_End();
    DrawColour_Reset();
    PhysicsGame::TearDown();
  }
  // The pixel's red, green and blue after the batch is drawn.
  static void ExpectRgb(int x, int y, int r, int g, int b) {
    Graphics::Flush();
    const uint32_t pixel = GLHarness_Pixel(x, y);
    EXPECT_NEAR(int(pixel & 0xFF), r, 1) << x << "," << y;
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), g, 1) << x << "," << y;
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), b, 1) << x << "," << y;
  }

  static inline bool s_ready = false;
  static inline const char* s_why = "";
};

TEST_F(PhysicsPixelsTest, TheWorldIsDrawnInTheLibrarysColours) {
  Add(kGround, 32, 44);  // a static ground over rows 34-53
  Add(kBox, 20, 12);     // an awake dynamic box over 10-29 × 2-21
  QJKZL_draw_set_colour(0x00FF00);
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {0.0}), "");
  ExpectRgb(20, 12, 0, 0, 0);
  ExpectRgb(32, 40, 0, 0, 0);
  ASSERT_EQ(Call(F_PhysicsWorldDrawDebug, {1}), "");
  ExpectRgb(32, 40, 128, 230, 128);
  ExpectRgb(20, 12, 230, 179, 179);
  ExpectRgb(50, 12, 0, 0, 0);
  EXPECT_EQ(GR_Draw_Get_Color() & 0xFFFFFFu, 0x00FF00u);
}

}  // namespace
}  // namespace physics_test
