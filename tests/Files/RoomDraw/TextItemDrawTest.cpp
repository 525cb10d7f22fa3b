// Text items through the real driver (Mesa's software renderer) with a
// sprite font of white 8 x 8 glyphs: wrapped text clipped to its frame only
// when it overflows by more than 2 pixels, every state put back, and text
// elements drawn on the world matrix as it is when they have no transform.
#include <algorithm>
#include <vector>

#include "Files/Base/qjMatrix.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/TextItemDraw.h"
#include "Files/Sprite/SpriteTable.h"
#include "OpenGLFixtures.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

class TextItemDraw : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
    GR_Texture_Init();
    Sprite_Init();
    Font_Init();
    std::vector<uint8_t> pixels(8 * 8 * 4, 0xFF);
    m_page =
        GR_Texture_Create_And_Fill(8, 8, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
    gamedata::SpriteSpec glyphs = sprite_test::Named("spr_glyphs", 2);
    glyphs.frames = {0, 0};
    glyphs.width = glyphs.height = 8;
    const auto page = int16_t(m_page);
    ASSERT_TRUE(sprite_test::LoadSprites({glyphs}, {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, page}}, m_image));
    m_font = Font_AddSpriteExt(0, "ab", false, 0);
    ASSERT_GE(m_font, 0);
  }
  void TearDown() override {
    Graphics::Flush();
    GR_Text_Set_Font(-1);
    FINALIZE_Font_Main();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    RealGLTest::TearDown();
  }
  // The rightmost and lowest lit pixel (-1 when none).
  static void Extent(int& right, int& bottom) {
    Graphics::Flush();
    right = bottom = -1;
    for (int y = 0; y < GLHarness_Height(); ++y)
      for (int x = 0; x < GLHarness_Width(); ++x)
        if ((GLHarness_Pixel(x, y) & 0xFFFFFFu) != 0)
          right = std::max(right, x), bottom = std::max(bottom, y);
  }
  TextItem Item(const char* text, float width, float height) const {
    TextItem item;
    item.text = text;
    item.font = m_font;
    item.frameWidth = width;
    item.frameHeight = height;
    item.wrap = true;
    return item;
  }

  int m_page = -1;
  int m_font = -1;
  std::vector<uint8_t> m_image;
};

TEST_F(TextItemDraw, WrappedTextIsClippedToItsFrameOnlyWhenItOverflowsByMoreThanTwoPixels) {
  const eRenderState watched[] = {
      eRenderState_StencilRef,      eRenderState_StencilEnable,     eRenderState_StencilFunc,
      eRenderState_StencilPass,     eRenderState_ColourWriteEnable, eRenderState_ZWriteEnable,
      eRenderState_AlphaTestEnable, eRenderState_AlphaRef,          eRenderState_AlphaFunc};
  std::vector<uint32_t> before;
  for (eRenderState s : watched) before.push_back(g_States.GetRenderState(s));
  const struct {
    const char* text;
    float width, height;
    bool clipped;
    int right, bottom;  // the lit extent expected
  } cases[] = {
      // Three 8-pixel lines in a frame 10 high: clipped to 11 rows.
      {"ab ab ab", 16, 10, true, 15, 10},
      // Words 16 wide in a frame 12 wide: clipped to 13 columns too.
      {"ab ab ab", 12, 10, true, 12, 10},
      // "ab" is 16 wide in a frame 15 wide: 1 pixel over, drawn whole.
      {"ab", 15, 8, false, 15, 7},
      // Two pixels over is still not clipped.
      {"ab", 14, 8, false, 15, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(int(c.width)));
    Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour | kClearStencil);
    EXPECT_EQ(DrawTextItem(Item(c.text, c.width, c.height)), c.clipped);
    int right = 0, bottom = 0;
    Extent(right, bottom);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom, c.bottom);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_States.GetRenderState(watched[i]), before[i]) << i;
  }
  // Not wrapped: never clipped.
  TextItem loose = Item("ab ab ab", 16, 10);
  loose.wrap = false;
  EXPECT_FALSE(DrawTextItem(loose));
  EXPECT_EQ(GR_Text_Get_Font(), -1) << "the font is put back";
}

TEST_F(TextItemDraw, ATextElementWithoutATransformDrawsOnTheWorldMatrixAsItIs) {
  CLayer layer;
  layer.m_xoffset = 30;  // never applied to texts
  CLayerTextElement element;
  char text[] = "a";
  element.m_pText = text;
  element.m_fontIndex = m_font;
  qjMatrix shifted;
  qjMatrix::SetIdentity(&shifted);
  shifted.m[12] = 5;
  shifted.m[13] = 6;
  Graphics::SetMatrix(eMatrix_World, shifted.m);
  DrawLayerTextElement(nullptr, &layer, &element);
  int right = 0, bottom = 0;
  Extent(right, bottom);
  EXPECT_EQ(right, 12);
  EXPECT_EQ(bottom, 13);
  // A position moves it, and the world matrix is put back.
  Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour);
  element.m_x = 10;
  DrawLayerTextElement(nullptr, &layer, &element);
  Extent(right, bottom);
  EXPECT_EQ(right, 22);
  qjMatrix after;
  Graphics::GetMatrix(eMatrix_World, after.m);
  EXPECT_TRUE(std::equal(after.m, after.m + 16, shifted.m));
  element.m_pText = nullptr;
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  Graphics::SetMatrix(eMatrix_World, identity.m);
}

}  // namespace
