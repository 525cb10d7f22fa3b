// The 2-D shapes drawn through the real driver: filled shapes cover exactly
// the pixels they name, and corner colours blend linearly.
#include <cmath>
#include <cstdlib>

#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/TextureTable.h"
#include "OpenGLFixtures.h"

namespace {

// Draws shapes through the real driver and compares the window's pixels with expected rectangles
// or single values. The fixture sets up textures, the blank texture and the draw colour around
// each case. Both the shape calls and the pixel constants keep red in the low byte, but only the
// constants carry alpha, so 0x0000FF reads back as 0xFF0000FF.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

class ShapePixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    _CreateBlankTexture();
    DrawColour_Reset();
  }
  void TearDown() override {
    // Anything still batched is drawn while the blank texture exists.
    Graphics::Flush();
    _DestroyBlankTexture();
    GR_Texture_End();
    DrawColour_Reset();
    RealGLTest::TearDown();
  }
};

TEST_F(ShapePixels, FilledShapesCoverThePixelsOfBothCorners) {
  QJKZL_draw_set_colour(0x0000FF);
  // Both corners count: 2 to 9 is eight pixels, listed below as 2 up to but not including 10.
  QJKZL_draw_rectangle(2, 2, 9, 9, false);
  GR_Draw_Line_Width_Ext(0, 20, 20, 20, 4, 0x00FF00, 0x00FF00);
  GR_Draw_Healthbar(30, 2, 49, 5, 50, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, false, false);
  // The wide line spans rows 18-21; the bar at half its amount columns 30-39.
  ExpectWindowImage({{2, 2, 10, 10, kRed}, {0, 18, 20, 22, kGreen}, {30, 2, 40, 6, kGreen}}, kBlack);
}

TEST_F(ShapePixels, CornerColoursBlendAcrossARectangle) {
  GR_Draw_Rectangle_Ext(0, 30, 63, 39, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, false);
  Graphics::Flush();
  for (int x = 0; x < 64; x += 7) {
    SCOPED_TRACE(x);
    // Sampled at the pixel's centre: column 0 gives about 2, column 63 about 253.
    const double expected = 255.0 * (x + 0.5) / 64.01;
    for (int y : {30, 35, 39}) {
      const uint32_t got = GLHarness_Pixel(x, y);
      EXPECT_LE(std::abs(int(got & 0xFF) - int(std::lround(expected))), 2) << std::hex << got;
    }
  }
}

TEST_F(ShapePixels, CirclesFillInsideTheirRadius) {
  QJKZL_draw_set_colour(0xFFFFFF);
  GR_Draw_Circle(40, 20, 6, false);
  Graphics::Flush();
  // The alpha bits are forced on, so only colour is compared.
  EXPECT_EQ(GLHarness_Pixel(40, 20) | 0xFF000000u, kWhite);
  EXPECT_EQ(GLHarness_Pixel(35, 20) | 0xFF000000u, kWhite);
  EXPECT_EQ(GLHarness_Pixel(40, 13) | 0xFF000000u, kBlack);
  EXPECT_EQ(GLHarness_Pixel(45, 15) | 0xFF000000u, kBlack);  // outside, off the diagonal
}

}  // namespace
