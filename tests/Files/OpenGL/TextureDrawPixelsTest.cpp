// Page entries drawn through the real driver.
#include <cmath>
#include <vector>

#include "Files/Graphics/ColourArrays.h"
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
    g_MarkVerts = false;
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
  // An 8 x 8 page of opaque white: what is drawn shows the vertex colours.
  static int WhitePage() {
    const std::vector<uint32_t> pixels(8 * 8, kWhite);
    return GR_Texture_Create_And_Fill(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()),
                                      unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  }
  static constexpr uint32_t kWhite = 0xFFFFFFFF;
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

TEST_F(TextureDrawPixels, ATinyAngleTurnsTheImageOnlyBelowTheMembersThreshold) {
  // Drawn 8000 pixels wide from far to the left of the window, a turn of
  // 0.0005 radians lifts the part inside the window by about 4 pixels.
  const int white = WhitePage();
  QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(white)};
  struct Case {
    const char* what;
    bool (*draw)(QJTPageEntry*);
    int top;  // of the 8 rows drawn
  };
  const Case cases[] = {
      {"whole entry: ignored below 0.001",
       [](QJTPageEntry* e) { return GR_Texture_Draw(e, 0, 0, -7950, 20, 1000, 1, 0.0005f, 0xFFFFFF, 1); }, 20},
      {"coloured part: turned from 0.0001",
       [](QJTPageEntry* e) {
         return GR_Texture_Draw_Part_Color(e, 0, 0, 8, 8, -7950, 20, 1000, 1, 0.0005f, 0xFFFFFF, 0xFFFFFF,
                                           0xFFFFFF, 0xFFFFFF, 1);
       },
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Graphics::Clear(kBackground, 1.0f, 0, kClearColour);
    ASSERT_TRUE(c.draw(&entry));
    ExpectImage(0, c.top, 50, c.top + 8, kWhite, kBackground);
  }
}

TEST_F(TextureDrawPixels, CornerMarksReachOnlyTheLowBitsOfRedAndBlue) {
  const int white = WhitePage();
  QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(white)};
  g_MarkVerts = true;
  // Grey, so that a mark in any bit would show.
  ASSERT_TRUE(GR_Texture_Draw_Part_Color(&entry, 0, 0, 8, 8, 8, 8, 4, 4, 0, 0x808080, 0x808080, 0x808080,
                                         0x808080, 1));
  Graphics::Flush();
  // Red's low bit carries bit 0 of the colour word, blue's bit 16: top-left
  // neither, top-right bit 0, bottom-right bit 16, bottom-left both.
  struct Corner {
    int x, y;
    uint32_t rgb;
  };
  for (const Corner& c : {Corner{8, 8, 0x808080}, Corner{39, 8, 0x808081}, Corner{39, 39, 0x818080},
                          Corner{8, 39, 0x818081}}) {
    EXPECT_EQ(GLHarness_Pixel(c.x, c.y) & 0xFFFFFFu, c.rgb) << c.x << ", " << c.y;
  }
  // In between, the marks blend but never reach another bit.
  int wrong = 0;
  for (int y = 0; y < GLHarness_Height(); ++y) {
    for (int x = 0; x < GLHarness_Width(); ++x) {
      const uint32_t rgb = GLHarness_Pixel(x, y) & 0xFFFFFFu;
      const bool inside = x >= 8 && x < 40 && y >= 8 && y < 40;
      const bool ok = inside ? (rgb & ~0x010001u) == 0x808080u : rgb == (kBackground & 0xFFFFFFu);
      if (!ok && ++wrong <= 4) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << rgb;
    }
  }
}

}  // namespace
