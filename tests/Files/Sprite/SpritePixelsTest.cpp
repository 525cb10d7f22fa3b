// Sprites drawn through the real driver (Mesa's software renderer) and
// compared with reference images: rotated, scaled, tinted and nine-slice.
// A missing or different reference leaves the drawn image beside the test
// binary (sprite_<name>.actual.png) to look at.
#include <string>
#include <vector>

#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/NineSlice.h"
#include "OpenGLFixtures.h"
#include "ReferenceImage.h"
#include "SpriteTestSupport.h"

namespace {

constexpr int kTolerance = 3;  // per channel, for the driver's rounding

class SpritePixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Sprite_Init();
    // A 16 x 16 frame of four quadrants: red, green, blue and white, with a
    // grey border one pixel wide.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = &pixels[size_t(y * 16 + x) * 4];
        const bool border = x == 0 || y == 0 || x == 15 || y == 15;
        const int quadrant = (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
        const uint8_t colours[4][3] = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0xFF, 0xFF, 0xFF}};
        for (int c = 0; c < 3; ++c) p[c] = border ? 0x80 : colours[quadrant][c];
        p[3] = 0xFF;
      }
    }
    page =
        GR_Texture_Create_And_Fill(16, 16, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
    gamedata::SpriteSpec quad = sprite_test::Named("spr_quad", 1);
    quad.frames = {0};
    quad.width = quad.height = 16;
    quad.xorigin = quad.yorigin = 8;
    gamedata::SpriteSpec panel = quad;
    panel.name = "spr_panel";
    panel.xorigin = panel.yorigin = 0;
    panel.version = 3;
    panel.nineSlice = gamedata::NineSliceSpec{4, 4, 4, 4, true, {}};
    const std::vector<gamedata::PageEntrySpec> entries = {
        {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)}};
    ASSERT_TRUE(sprite_test::LoadSprites({quad, panel}, entries, m_image));
  }
  void TearDown() override {
    Graphics::Flush();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    RealGLTest::TearDown();
  }

  // The window against tests/data/sprite/<name>.png.
  void ExpectImage(const std::string& name) { ExpectReferenceImage("sprite", name, kTolerance); }

  int page = -1;
  std::vector<uint8_t> m_image;
};

TEST_F(SpritePixels, RotatedScaledAndTintedSprites) {
  CSprite* quad = Sprite_Data(0);
  quad->Draw(0, 12, 12, 1, 1, 30, 0xFFFFFF, 1);
  quad->Draw(0, 36, 12, 1.5f, 0.5f, 0, 0xFFFFFF, 1);
  quad->Draw(0, 54, 12, -0.5f, 1, 0, 0xFFFFFF, 1);
  quad->Draw(0, 12, 36, 0.75f, 0.75f, 0, 0x00FFFF, 1);  // yellow tint: blue and the blue quadrant go
  quad->Draw(0, 36, 36, 1, 1, 0, 0xFF00FF, 1);          // magenta tint: green goes
  ExpectImage("rotated_scaled_tinted");
}

TEST_F(SpritePixels, NineSliceSpritesKeepTheirCorners) {
  CSprite* panel = Sprite_Data(1);
  panel->Draw(0, 2, 2, 2.5f, 0.75f, 0, 0xFFFFFF, 1);     // 40 x 12
  panel->Draw(0, 2, 20, 1.25f, 1.625f, 0, 0xFFFFFF, 1);  // 20 x 26
  panel->i_nineSlice->m_tileModes[NINESLICE_CENTRE] = NINESLICE_MIRROR;
  panel->i_nineSlice->MarkChanged();
  panel->Draw(0, 28, 20, 2, 1.625f, 0, 0xFFFFFF, 1);  // 32 x 26, the centre mirrored
  ExpectImage("nine_slice");
}

}  // namespace
