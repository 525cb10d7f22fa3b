// Page entries drawn through the real driver.
#include <cmath>
#include <vector>

#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "OpenGLFixtures.h"

namespace {

class TextureDrawPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    // An 8 x 8 page of one colour but for its first column.
    std::vector<uint32_t> pixels(8 * 8, kPage);
    for (size_t row = 0; row < 8; ++row) pixels[row * 8] = kEdge;
    page = GR_Texture_Create_And_Fill(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()),
                                      unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  }
  void TearDown() override {
    Graphics::Flush();
    TextureDraw_SetCameraTest(nullptr);
    GR_Texture_End();
    RealGLTest::TearDown();
  }
  // Pixels of the window that are not the background.
  static int DrawnPixels() {
    Graphics::Flush();
    int drawn = 0;
    for (int y = 0; y < GLHarness_Height(); ++y)
      for (int x = 0; x < GLHarness_Width(); ++x) drawn += GLHarness_Pixel(x, y) != kBackground;
    return drawn;
  }
  // Each channel of `a` moved the fraction `t` of the way to `b`.
  static uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const double from = (a >> shift) & 0xFF, to = (b >> shift) & 0xFF;
      mixed |= uint32_t(std::lround(from + (to - from) * t)) << shift;
    }
    return mixed;
  }
  static constexpr uint32_t kPage = 0xFFE08020;
  static constexpr uint32_t kEdge = 0xFF40FF40;
  static constexpr uint32_t kBackground = 0xFF000000;
  int page = -1;
};

TEST_F(TextureDrawPixels, ZeroCropWidthDrawsOneColumn) {
  QJTPageEntry entry{0, 0, 8, 8, 0, 0, 0, 8, 8, 8, int16_t(page)};
  ASSERT_TRUE(GR_Texture_Draw(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  ExpectImage(10, 10, 11, 18, kPage, kBackground);
  EXPECT_EQ(entry.CropWidth, 1);
}

TEST_F(TextureDrawPixels, PartStartingInTheMarginIsShiftedByTheScaledMargin) {
  // An image trimmed by 2 columns on the left, drawn from column 0 at scale 2.
  QJTPageEntry entry{0, 0, 8, 8, 2, 0, 8, 8, 10, 8, int16_t(page)};
  ASSERT_TRUE(GR_Texture_Draw_Part(&entry, 0, 0, 4, 4, 20, 20, 2, 1, 0, 0xFFFFFF, 1));
  // Past the margin of 2 x 2 pixels, two columns of the crop, each 2 wide:
  // its left edge first. Filtering is linear, so the inner pixel of each
  // column takes a quarter of its neighbour.
  ExpectWindowImage({{24, 20, 25, 24, kEdge},
                     {25, 20, 26, 24, Mix(kEdge, kPage, 0.25)},
                     {26, 20, 27, 24, Mix(kEdge, kPage, 0.75)},
                     {27, 20, 28, 24, kPage}},
                    kBackground);
}

TEST_F(TextureDrawPixels, DrawsThatComeToNothingLeaveTheWindowAlone) {
  // A part lying wholly in the 4 trimmed columns on the left: found, not drawn.
  QJTPageEntry trimmed{0, 0, 4, 8, 4, 0, 4, 8, 8, 8, int16_t(page)};
  EXPECT_TRUE(GR_Texture_Draw_Part(&trimmed, 0, 0, 4, 8, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(GR_Texture_Draw_Part_Color(&trimmed, 1, 0, 3, 8, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                         0xFFFFFF, 1));
  // Tiles narrower than a pixel: refused.
  EXPECT_FALSE(GR_Texture_Draw_Tiled(page, 0, 0, 0, 0, 0.1f, 0.1f, true, true, 0, 0, 64, 48, 0xFFFFFF, 1));
  EXPECT_EQ(DrawnPixels(), 0);
}

TEST_F(TextureDrawPixels, TilingUnderA3DCameraDrawsTheImageOnce) {
  TextureDraw_SetCameraTest([] { return true; });
  QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
  // The origin (2, 1) applies, as in a plain draw.
  ASSERT_TRUE(GR_Texture_Draw_Tiled(&entry, 2, 1, 12, 11, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
  ExpectWindowImage({{10, 10, 18, 18, kPage}, {10, 10, 11, 18, kEdge}}, kBackground);
}

}  // namespace
