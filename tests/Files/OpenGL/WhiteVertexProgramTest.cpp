// Layout-24 draws whose every vertex is opaque white take the program that
// samples the texture without the colour multiply: when they do, and that
// the pixels stay the same.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "OpenGLFixtures.h"

namespace {

class WhiteVertexProgram : public RealGLPagesTest {
 protected:
  // A 16 x 16 page of varied colours; with `holes` every seventh texel is
  // half transparent. The entries drawn below sample only its first 8 x 8.
  static int Page(bool holes) {
    std::vector<uint32_t> pixels(16 * 16);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = 0xFF000000u | (i * 0x9E3779u & 0xFFFFFFu);
      if (holes && i % 7 == 0) pixels[i] = (pixels[i] & 0x00FFFFFFu) | 0x80000000u;
    }
    return GR_Texture_Create_And_Fill(16, 16, reinterpret_cast<const uint8_t*>(pixels.data()),
                                      unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  }
  // Stripes of half-transparent colours under the draws, blending on.
  static void Background() {
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    Graphics::Clear(0xFF103050, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
    g_States.SetRenderState(eRenderState_SrcBlend, 5);   // source alpha
    g_States.SetRenderState(eRenderState_DestBlend, 6);  // one minus source alpha
    for (int x = 0; x < GLHarness_Width(); x += 6) FillRect(float(x), 0, float(x + 3), 48, 0x80F0A040u);
    Graphics::Flush();
  }
  static std::vector<uint32_t> Window() {
    Graphics::Flush();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < GLHarness_Height(); ++y)
      for (int x = 0; x < GLHarness_Width(); ++x) pixels.push_back(GLHarness_Pixel(x, y));
    return pixels;
  }
  // A triangle outside the window in the batch of `page`: nothing drawn,
  // but the batch no longer has only white vertices. (Not a zero-area one:
  // llvmpipe then draws none of the batch.)
  static void Unseen(int page, uint32_t colour) {
    auto* v = static_cast<TexturedVertex*>(
        Graphics::AllocVerts(kPrimTriangleList, GR_Texture_Get_Surface(page), 24, 3));
    const float corners[3][2] = {{-10, -10}, {-9, -10}, {-10, -9}};
    for (int i = 0; i < 3; ++i) v[i] = TexturedVertex{corners[i][0], corners[i][1], 0, colour, 0, 0};
  }
};

// Which program a batch of one entry (plus, in some cases, a triangle of
// another colour that draws nothing) runs.
TEST_F(WhiteVertexProgram, OnlyAllWhiteBatchesWithoutFogOrAlphaTestSkipTheColour) {
  const int page = Page(false);
  struct Case {
    const char* name;
    uint32_t colour;  // the entry's blend colour, alpha 1
    uint32_t extra;   // the degenerate vertices' colour; 0: none
    int fog, alphaTest;
    eShaderFamily family;
    int variation;
  };
  const Case cases[] = {
      {"white", 0xFFFFFF, 0, 0, 0, kFamilySVWhite, 0},
      {"tinted", 0xFFFFFE, 0, 0, 0, kFamilySV, 0},
      {"white with a vertex of alpha 254", 0xFFFFFF, 0xFEFFFFFF, 0, 0, kFamilySV, 0},
      {"white with a vertex of another colour", 0xFFFFFF, 0xFFFFFF7F, 0, 0, kFamilySV, 0},
      {"white with fog", 0xFFFFFF, 0, 1, 0, kFamilySV, 1},
      {"white with the alpha test", 0xFFFFFF, 0, 0, 1, kFamilySV, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_States.SetRenderState(eRenderState_FogEnable, uint32_t(c.fog));
    g_States.SetRenderState(eRenderState_AlphaTestEnable, uint32_t(c.alphaTest));
    QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
    ASSERT_TRUE(GR_Texture_Draw(&entry, 0, 0, 4, 4, 1, 1, 0, c.colour, 1.0f));
    if (c.extra != 0) Unseen(page, c.extra);
    Graphics::Flush();
    ASSERT_NE(FamilyProgram(c.family, c.variation), -1);
    EXPECT_EQ(BoundProgram(), FamilyProgram(c.family, c.variation));
    g_States.SetRenderState(eRenderState_FogEnable, 0);
    g_States.SetRenderState(eRenderState_AlphaTestEnable, 0);
  }
}

// The colours are read four at a time in blocks of 64, the whole batch when
// the page is opaque (the blend skip asks of every alpha too), else only
// until a block holds a vertex of another colour: one such vertex anywhere
// in a long batch keeps the colour multiply, on either page.
TEST_F(WhiteVertexProgram, OneVertexOfAnotherColourAnywhereInALongBatchKeepsTheColourMultiply) {
  constexpr int kCount = 141;  // two blocks, then three steps of four and one vertex
  const int places[] = {-1, 0, 2, 3, 4, 63, 64, 66, 127, 128, 131, 139, 140};
  for (const bool holes : {false, true}) {
    const int page = Page(holes);
    for (const int place : places) {
      SCOPED_TRACE(holes ? "half-transparent texels" : "opaque page");
      SCOPED_TRACE(place < 0 ? std::string("none") : "vertex " + std::to_string(place));
      Background();
      auto* v = static_cast<TexturedVertex*>(
          Graphics::AllocVerts(kPrimTriangleList, GR_Texture_Get_Surface(page), 24, kCount));
      for (int i = 0; i < kCount; ++i) {
        const float x = float(i % 3 == 1), y = float(i % 3 == 2);  // each triangle a small one
        v[i] = TexturedVertex{4 + x * 3, 4 + y * 3, 0, i == place ? 0xFFFFFF7Fu : 0xFFFFFFFFu, x, y};
      }
      Graphics::Flush();
      EXPECT_EQ(BoundProgram(), FamilyProgram(place < 0 ? kFamilySVWhite : kFamilySV, 0));
    }
  }
}

// The same entry over the same background, drawn by the texture-only
// program and (with a triangle that draws nothing) by the usual one: every
// pixel the same, byte for byte, blended or not.
TEST_F(WhiteVertexProgram, TheTextureOnlyProgramLeavesTheSamePixels) {
  const int pages[2] = {Page(false), Page(true)};
  struct Case {
    const char* name;
    float x, y, xscale, yscale, angle;
  };
  const Case cases[] = {
      {"in place", 4, 4, 1, 1, 0},         {"fractional place", 10.25f, 7.5f, 1, 1, 0},
      {"scaled", 3.5f, 2, 2.5f, 1.75f, 0}, {"mirrored", 40, 20, -3, 2, 0},
      {"turned", 30, 10, 2, 2, 33},
  };
  for (const int page : pages) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(page == pages[0] ? "opaque page" : "half-transparent texels");
      std::vector<uint32_t> drawn[2];
      int programs[2] = {};
      for (int i = 0; i < 2; ++i) {
        QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
        Background();
        ASSERT_TRUE(GR_Texture_Draw(&entry, 4, 4, c.x, c.y, c.xscale, c.yscale, c.angle, 0xFFFFFF, 1.0f));
        if (i == 1) Unseen(page, 0xFEFFFFFF);
        drawn[i] = Window();
        programs[i] = BoundProgram();
      }
      EXPECT_EQ(programs[0], FamilyProgram(kFamilySVWhite, 0));
      EXPECT_EQ(programs[1], FamilyProgram(kFamilySV, 0));
      EXPECT_EQ(drawn[0], drawn[1]);
      EXPECT_NE(drawn[0], (Background(), Window()));  // the entry was drawn
    }
  }
}

}  // namespace
