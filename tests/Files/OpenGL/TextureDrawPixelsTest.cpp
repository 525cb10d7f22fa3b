// Page entries drawn through the real driver.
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
    // An 8 x 8 page of one colour.
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = 0x20;
      pixels[i + 1] = 0x80;
      pixels[i + 2] = 0xE0;
      pixels[i + 3] = 0xFF;
    }
    page = GR_Texture_Create_And_Fill(8, 8, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
  }
  void TearDown() override {
    Graphics::Flush();
    GR_Texture_End();
    RealGLTest::TearDown();
  }
  static constexpr uint32_t kPage = 0xFFE08020;
  static constexpr uint32_t kBackground = 0xFF000000;
  int page = -1;
};

TEST_F(TextureDrawPixels, ZeroCropWidthDrawsOneColumn) {
  QJTPageEntry entry{0, 0, 8, 8, 0, 0, 0, 8, 8, 8, int16_t(page)};
  ASSERT_TRUE(GR_Texture_Draw(&entry, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(PixelAfterFlush(10, 13), kPage);
  EXPECT_EQ(PixelAfterFlush(9, 13), kBackground);
  EXPECT_EQ(PixelAfterFlush(11, 13), kBackground);
  EXPECT_EQ(entry.CropWidth, 1);
}

TEST_F(TextureDrawPixels, PartStartingInTheMarginIsShiftedByTheScaledMargin) {
  // An image trimmed by 2 columns on the left, drawn from column 0 at scale 2.
  QJTPageEntry entry{0, 0, 8, 8, 2, 0, 8, 8, 10, 8, int16_t(page)};
  ASSERT_TRUE(GR_Texture_Draw_Part(&entry, 0, 0, 4, 4, 20, 20, 2, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(PixelAfterFlush(23, 21), kBackground);  // the margin: 2 x 2 pixels
  EXPECT_EQ(PixelAfterFlush(24, 21), kPage);
  EXPECT_EQ(PixelAfterFlush(27, 21), kPage);
  EXPECT_EQ(PixelAfterFlush(28, 21), kBackground);
}

}  // namespace
