// Frames read back from real texture pages (Mesa's software renderer).
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SpriteAdd.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"

namespace {

// Reads sprite frames back from a texture page on a real GL context and compares them pixel by
// pixel. The page's colours encode their own coordinates, so a wrong pixel shows where it was read
// from. SetUp needs the context first, then the texture table, then the page that the sprite
// entries refer to; TearDown goes the other way. The tests reach the read-back directly, through
// the bounding box and through duplication.
class SpriteFrameBitmaps : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    // An 8 x 8 page whose every pixel names its place: red x, green y.
    std::vector<uint32_t> pixels(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pixels[size_t(y * 8 + x)] = Named(x, y);
    page = GR_Texture_Create_And_Fill(8, 8, reinterpret_cast<const unsigned char*>(pixels.data()), 256,
                                      eTextureFormat_RGBA8, 0);
    gamedata::SpriteSpec plain = sprite_test::Named("spr_plain", 1);
    plain.frames = {0};
    plain.width = plain.height = 4;
    gamedata::SpriteSpec shrunk = sprite_test::Named("spr_shrunk", 1);
    shrunk.frames = {1};
    shrunk.width = shrunk.height = 8;
    const std::vector<gamedata::PageEntrySpec> entries = {
        {2, 1, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)},  // untrimmed, at (2, 1) on the page
        {4, 4, 2, 2, 2, 1, 4, 4, 8, 8, int16_t(page)},  // trimmed to 4 x 4 at (2, 1), stored at half size
    };
    ASSERT_TRUE(sprite_test::LoadSprites({plain, shrunk}, entries, m_image));
  }
  void TearDown() override {
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    ScriptErrors_Reset();
    RealGLTest::TearDown();
  }
  // Named(3, 2) is 0xFF002030: row 2 * 16 = 0x20 in green, column 3 * 16 = 0x30 in red. With
  // coordinates below 8 the values end at 0x70 and stay within their bytes.
  static uint32_t Named(int x, int y) { return 0xFF000000u | uint32_t(y * 16) << 8 | uint32_t(x * 16); }

  int page = -1;
  std::vector<uint8_t> m_image;
};

TEST_F(SpriteFrameBitmaps, AnUntrimmedFrameComesBackPixelExact) {
  // The bitmap belongs to the caller, hence the unique_ptr.
  std::unique_ptr<CBitmap32> frame(Sprite_Data(0)->GenerateBitmapDataForFrame(0));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetWidth(), 4);
  ASSERT_EQ(frame->GetHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame->Pixel(x, y), Named(2 + x, 1 + y)) << x << ", " << y;
  // Unlike the draws, the read-back does not wrap: this sprite has one frame, so indices 1 and -1
  // both give null.
  EXPECT_EQ(Sprite_Data(0)->GenerateBitmapDataForFrame(1), nullptr);
  EXPECT_EQ(Sprite_Data(0)->GenerateBitmapDataForFrame(-1), nullptr);
}

TEST_F(SpriteFrameBitmaps, AShrunkFrameIsSampledBackUpToItsCropSize) {
  std::unique_ptr<CBitmap32> frame(Sprite_Data(1)->GenerateBitmapDataForFrame(0));
  ASSERT_NE(frame, nullptr);
  // Scale 2 per axis: the bitmap is the original size times two, the crop
  // area lands at the offset times two, each page pixel filling 2 x 2.
  ASSERT_EQ(frame->GetWidth(), 16);
  ASSERT_EQ(frame->GetHeight(), 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The 4 x 4 crop at (2, 1) is doubled to 8 x 8 units only in scale terms of the page: its 2
      // x 2 stored pixels cover x 4 to 7 and y 2 to 5. Pixel (7, 5) comes from page pixel (4 + 3 /
      // 2, 4 + 3 / 2) = (5, 5), and everything outside is fully transparent.
      const bool crop = x >= 4 && x < 8 && y >= 2 && y < 6;
      const uint32_t expected = crop ? Named(4 + (x - 4) / 2, 4 + (y - 2) / 2) : 0u;
      EXPECT_EQ(frame->Pixel(x, y), expected) << x << ", " << y;
    }
}

TEST_F(SpriteFrameBitmaps, APageInAnotherFormatIsRefused) {
  Texture* texture = GR_Texture_Get(page, false, true, true, false)->texture;
  // Only the recorded format changes, not the pixels on the page, so the refusal must come from a
  // check of this field.
  Setting<eTextureFormat> format(texture->m_Format, eTextureFormat_R8);
  try {
    Sprite_Data(0)->GenerateBitmapDataForFrame(0);
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& error) {
    EXPECT_NE(std::string(error.message())
                  .find("GenerateBitmapDataForFrame() - can't use texture with format surface_r8unorm, "
                        "must be surface_rgba8unorm"),
              std::string::npos)
        << error.message();
  }
  // With errors suppressed nothing is thrown, so the failure has to show in the return values, and
  // no half-built list of bitmaps may remain.
  Setting<bool> suppressed(g_fSuppressErrors, true);
  EXPECT_EQ(Sprite_Data(0)->GenerateBitmapDataForFrame(0), nullptr);
  EXPECT_FALSE(Sprite_Data(0)->GenerateBitmapData());
  EXPECT_TRUE(Sprite_Data(0)->i_bitmaps.empty());
}

TEST_F(SpriteFrameBitmaps, BoxesOfFramesOnPagesComeFromTheirPixels) {
  CSprite* sprite = Sprite_Data(0);
  // The box starts with values that fit no 4 x 4 frame, so one left uncomputed would be noticed;
  // the right edge is inclusive, 4 - 1 = 3.
  sprite->i_bbox = {9, 9, 9, 9};
  sprite->ComputeBoundingBox();
  EXPECT_EQ(sprite->i_bbox.right, 3);      // every pixel is opaque
  EXPECT_TRUE(sprite->i_bitmaps.empty());  // the read-back bitmaps were temporary
}

}  // namespace

namespace {

TEST_F(SpriteFrameBitmaps, ADuplicateOfADataFileSpriteOwnsItsTexturesAndEntries) {
  const int copy = Sprite_Duplicate(0);
  ASSERT_GE(copy, 0);
  const CSprite* duplicate = Sprite_Data(copy);
  EXPECT_EQ(duplicate->i_index, copy);
  EXPECT_FALSE(duplicate->HasFileEntries());
  EXPECT_TRUE(duplicate->i_ownsPageEntries);
  ASSERT_EQ(duplicate->i_bitmaps.size(), 1u);
  ASSERT_EQ(duplicate->i_textures.size(), 1u);
  EXPECT_NE(duplicate->i_textures[0], page);
  const QJTPageEntry& entry = *duplicate->i_pageEntries[0];
  // The duplicate's entry must name its own new texture and not the shared page, or it would
  // depend on the source's page.
  EXPECT_EQ(entry.tp, int16_t(duplicate->i_textures[0]));
  EXPECT_EQ(entry.CropWidth, 4);
  EXPECT_EQ(entry.ow, 4);
  // The frame starts at (2, 1) on the page, so its pixel (1, 2) is page pixel (3, 3).
  EXPECT_EQ(duplicate->i_bitmaps[0]->Pixel(1, 2), Named(3, 3));
  // The copy outlives its source.
  ASSERT_TRUE(Sprite_Delete(0));
  EXPECT_NE(GR_Texture_Get_NoLoad(duplicate->i_textures[0]), nullptr);
}

}  // namespace
