// Copies of sprites whose frames live only in their own textures, on real
// textures (Mesa's software renderer).
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Whether any console line reports a failed entry copy.
bool ReportsDuplicateError(const CapturedConsole& console) {
  for (const std::string& line : console.lines)
    if (line.find("Error duplicating TPE data") != std::string::npos) return true;
  return false;
}

class SpriteAssignTextures : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    // Two frames of different sizes, every pixel naming its frame and place;
    // only the textures and the entries over them are kept.
    sourceIndex = Sprite_AddEmpty();
    CSprite* source = Sprite_Data(sourceIndex);
    source->i_width = 4;
    source->i_height = 4;
    source->i_numFrames = 2;
    source->i_bitmaps = {Frame(0, 3, 2), Frame(1, 4, 4)};
    source->InitTexture(false);
    source->InitLocalTPE();
    source->FreeBitmapData();
    ASSERT_TRUE(source->i_ownsPageEntries);
    ASSERT_EQ(source->i_textures.size(), 2u);
  }
  void TearDown() override {
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    RealGLTest::TearDown();
  }
  static uint32_t Named(int frame, int x, int y) {
    return 0xFF000000u | uint32_t(frame * 100) << 16 | uint32_t(y * 16) << 8 | uint32_t(x * 16);
  }
  static CBitmap32* Frame(int frame, int w, int h) {
    auto* bitmap = new CBitmap32(w, h, 0);
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[y * w + x] = Named(frame, x, y);
    return bitmap;
  }
  // A copy of the source in a new slot.
  CSprite* Copy() {
    CSprite* copy = Sprite_Data(Sprite_AddEmpty());
    copy->Assign(Sprite_Data(sourceIndex));
    return copy;
  }

  int sourceIndex = -1;
};

TEST_F(SpriteAssignTextures, TheCopyOwnsNewTexturesHoldingTheSamePixels) {
  CapturedConsole console;
  const CSprite* source = Sprite_Data(sourceIndex);
  const std::vector<int> sourceTextures = source->i_textures;
  CSprite* copy = Copy();
  EXPECT_FALSE(ReportsDuplicateError(console));
  ASSERT_TRUE(copy->i_ownsPageEntries);
  ASSERT_EQ(copy->i_numLocalPageEntries, 2);
  ASSERT_EQ(copy->i_textures.size(), 2u);
  EXPECT_TRUE(copy->i_bitmaps.empty());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const int texture = copy->i_textures[size_t(i)];
    ASSERT_NE(texture, -1);
    EXPECT_NE(texture, sourceTextures[0]);
    EXPECT_NE(texture, sourceTextures[1]);
    EXPECT_EQ(GR_Texture_Get_Format(texture), GR_Texture_Get_Format(sourceTextures[size_t(i)]));
    // The entry is the source's, over the new texture.
    const QJTPageEntry* from = source->i_pageEntries[i];
    const QJTPageEntry* entry = copy->i_pageEntries[i];
    ASSERT_NE(entry, from);
    EXPECT_EQ(entry->tp, texture);
    EXPECT_EQ(entry->w, from->w);
    EXPECT_EQ(entry->h, from->h);
    EXPECT_EQ(entry->CropWidth, from->CropWidth);
    EXPECT_EQ(entry->ow, from->ow);
  }

  // Deleting the source frees its textures and entries; the copy's stay and
  // read back as the frames were drawn.
  ASSERT_TRUE(Sprite_Delete(sourceIndex));
  const int sizes[2][2] = {{3, 2}, {4, 4}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(GR_Texture_Exists(copy->i_textures[size_t(i)], false, false, false, false));
    std::unique_ptr<CBitmap32> frame(copy->GenerateBitmapDataForFrame(i));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetWidth(), sizes[i][0]);
    ASSERT_EQ(frame->GetHeight(), sizes[i][1]);
    for (int y = 0; y < frame->GetHeight(); ++y)
      for (int x = 0; x < frame->GetWidth(); ++x)
        EXPECT_EQ(frame->Pixel(x, y), Named(i, x, y)) << x << ", " << y;
  }
}

TEST_F(SpriteAssignTextures, AnEntryOffItsSpritesTexturesIsReportedAndLosesItsTexture) {
  CSprite* source = Sprite_Data(sourceIndex);
  const uint32_t white = 0xFFFFFFFFu;
  const int foreign = GR_Texture_Create_And_Fill(1, 1, reinterpret_cast<const unsigned char*>(&white), 4,
                                                 eTextureFormat_RGBA8, 0);
  ASSERT_NE(foreign, -1);
  const int16_t own = source->i_pageEntries[1]->tp;
  source->i_pageEntries[1]->tp = int16_t(foreign);
  CSprite* copy = nullptr;
  {
    CapturedConsole console;
    copy = Copy();
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"CSprite::Assign() Error duplicating TPE data for sprite " +
                                       std::to_string(sourceIndex) + "\n"});
  }
  EXPECT_EQ(copy->i_pageEntries[1]->tp, -1);
  EXPECT_NE(copy->i_pageEntries[0]->tp, -1);
  EXPECT_EQ(copy->i_pageEntries[0]->tp, copy->i_textures[0]);
  source->i_pageEntries[1]->tp = own;
  GR_Texture_Free(foreign);
}

TEST_F(SpriteAssignTextures, ATextureThatIsGoneIsCopiedAsNone) {
  CSprite* source = Sprite_Data(sourceIndex);
  const int own = source->i_textures[0];
  // An id the texture table never handed out, named by both the slot and
  // its entry: the entry is the sprite's, so no report.
  constexpr int kUnknown = 30000;
  source->i_textures[0] = kUnknown;
  source->i_pageEntries[0]->tp = int16_t(kUnknown);
  CSprite* copy = nullptr;
  {
    CapturedConsole console;
    copy = Copy();
    EXPECT_FALSE(ReportsDuplicateError(console));
  }
  EXPECT_EQ(copy->i_textures[0], -1);
  EXPECT_EQ(copy->i_pageEntries[0]->tp, -1);
  EXPECT_NE(copy->i_textures[1], -1);
  EXPECT_EQ(copy->GenerateBitmapDataForFrame(0), nullptr);
  source->i_textures[0] = own;
  source->i_pageEntries[0]->tp = int16_t(own);
}

}  // namespace
