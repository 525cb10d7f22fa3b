// A sprite whose page is not in memory, drawn through the real driver (Mesa's
// software renderer): nothing until the game data file's embedded fallback
// image is set up, then the fallback's pixels in the frame's place.
#include <string>
#include <vector>

#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureTable.h"
#include "OpenGLFixtures.h"
#include "SpriteTestSupport.h"
#include "tools/gamedata/TextureGroupWriter.h"

namespace {

class FallbackPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    EmbeddedImages_Reset();
  }
  void TearDown() override {
    Graphics::Flush();
    g_pFallbackTexture = nullptr;
    EmbeddedImages_Reset();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    RealGLTest::TearDown();
  }
  std::vector<uint8_t> m_image;
};

TEST_F(FallbackPixels, AnUnloadedPageDrawsTheEmbeddedFallbackImage) {
  // The fallback: a solid green 8 x 8 page, loaded.
  const std::vector<uint8_t> green = [] {
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = pixels[i + 3] = 0xFF;
    return pixels;
  }();
  const int loaded =
      GR_Texture_Create_And_Fill(8, 8, green.data(), unsigned(green.size()), eTextureFormat_RGBA8, 0);
  // The sprite's page lives in a file of its own and was never read.
  const int unloaded = GR_Texture_Create(nullptr, 0, false, false);
  GR_Texture_SetPageRecord(unloaded, 1, 0, 0, 16, 16);

  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  gamedata::WritePageEntries(writer,
                             {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(loaded)},
                              {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(unloaded)}},
                             &labels);
  gamedata::SpriteSpec far = sprite_test::Named("spr_far", 1);
  far.frames = {1};
  far.width = far.height = 16;
  gamedata::WriteSprites(writer, {far}, labels);
  gamedata::WriteEmbeddedImages(writer, {{"spark", labels[1]}, {"__fallbacktexture", labels[0]}});
  m_image = writer.Finish();
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  uint32_t length = 0;
  uint8_t* sprites = sprite_test::FindChunk(m_image, "SPRT", &length);
  ASSERT_TRUE(sprites != nullptr && Sprite_Load(sprites, length, m_image.data()));
  uint8_t* images = sprite_test::FindChunk(m_image, "EMBI", &length);
  ASSERT_EQ(EmbeddedImages_Load(images, length, m_image.data()), ChunkResult::Loaded);

  constexpr uint32_t kBlack = 0xFF000000u, kGreen = 0xFF00FF00u;
  Sprite_Data(0)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(PixelAfterFlush(18, 18), kBlack);

  SetupFallbackTexture();
  ASSERT_EQ(g_pFallbackTexture, EmbeddedImage_Find("fallback", true)->entry);
  Sprite_Data(0)->Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  // The fallback stretched over the frame's 16 x 16, nothing outside it.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {18, 18}, {25, 25}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_EQ(PixelAfterFlush(x, y), kGreen);
  }
  EXPECT_EQ(PixelAfterFlush(27, 18), kBlack);
  EXPECT_EQ(PixelAfterFlush(9, 18), kBlack);
}

}  // namespace
