// Measuring and drawing one line: widths with spacing, kerning under scale,
// corner marks, the rotation threshold and the SDF shader passes.
#include <cmath>

#include "Files/Font/FontSDF.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "tests/Files/Font/FontTestSupport.h"

namespace {

using font_test::FontTest;
using font_test::Glyph;
using font_test::Glyphs;
using font_test::U32;

// Draws short strings with a small made-up font and reads the resulting quads back from a capture
// object, checking positions, colours and the shader active for each batch. The font's round
// advances let the expected numbers be worked out by hand. Marking, shader selection and
// distance-field state are global, so the fixture puts them back after each test. The last test
// calls the shader choice and uniform functions directly, without drawing.
class FontDrawTest : public FontTest {
 protected:
  // The selection is reset before Shader_Quit so that no active shader is left selected once the
  // table has shut down. The base fixture goes last, after everything built on top of it.
  void TearDown() override {
    g_MarkVerts = false;
    Shader_ResetSelection();
    FontSDF_Reset();
    Shader_Quit();
    FontTest::TearDown();
  }
  // Every glyph advances by 10, and B moves 2 to the left when it follows A. Tests that want no
  // kerning use A and C.
  gamedata::FontSpec TenWide() {
    gamedata::FontSpec spec;
    spec.name = "fnt";
    spec.lineHeight = 20;
    spec.glyphs = Glyphs("ABC", 10);
    spec.glyphs[1].kerning = {{'A', -2}};
    return spec;
  }
  // The quad left of each glyph drawn, in order.
  std::vector<float> Lefts() const {
    std::vector<float> lefts;
    const auto vertices = m_capture.Vertices();
    // A quad is two triangles, six vertices, and its first vertex is the top-left corner.
    for (size_t i = 0; i < vertices.size(); i += 6) lefts.push_back(vertices[i].x);
    return lefts;
  }
};

TEST_F(FontDrawTest, WidthsTruncateAfterEachCharacterAndCountSpacingBetweenCharactersOnly) {
  CFontKZ* font = UseFont(TenWide());
  // The exact width is 10 + 2.5 + 10 = 22.5, which TextWidth cuts to 22 while TextWidthN keeps the
  // fraction.
  EXPECT_EQ(font->TextWidth(U32("AC").data(), 2.5f), 22);
  EXPECT_EQ(font->TextWidthN(U32("AC").data(), 2, 2.5f), 22.5f);
  // Two of three characters are measured, but the second is still followed by another, so its
  // spacing counts too: 10 + 2.5 + 10 + 2.5 = 25.
  EXPECT_EQ(font->TextWidthN(U32("ACA").data(), 2, 2.5f), 25.0f);
  EXPECT_EQ(font->TextWidthN(U32("AC").data(), 0, 2.5f), 0);
  EXPECT_EQ(font->TextWidth(U32("").data(), 2.5f), 0);
  EXPECT_EQ(font->TextWidth(nullptr, 0), 0);
  EXPECT_EQ(font->TextHeight(nullptr), 20);
}

TEST_F(FontDrawTest, AKerningPairMovesTheFollowingGlyphByItsAmountTimesTheScale) {
  CFontKZ* font = UseFont(TenWide());
  struct Case {
    float scale;
    // Quads start one pixel left of the pen, and that pixel is not scaled. At scale 1 the pen for
    // B is 10 - 2 = 8, so its left is 7, and C follows at 18 - 1 = 17. At scale 2 B is at 20 - 4 -
    // 1 = 15 and C at 16 + 20 - 1 = 35.
    std::vector<float> lefts;  // A, B, then C
  } cases[] = {{1, {-1, 7, 17}}, {2, {-1, 15, 35}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    m_capture.batches.clear();
    font->scaleX = c.scale;
    font->Draw_String(0, 0, U32("ABC").data(), 0xFFFFFF, 1);
    EXPECT_EQ(Lefts(), c.lefts);
  }
  // The pair applies only after its own character.
  m_capture.batches.clear();
  font->scaleX = 1;
  font->Draw_String(0, 0, U32("CB").data(), 0xFFFFFF, 1);
  EXPECT_EQ(Lefts(), (std::vector<float>{-1, 9}));
}

TEST_F(FontDrawTest, MarkedCornersOfAWhiteGlyphCarryTheirCornerBits) {
  CFontKZ* font = UseFont(TenWide());
  // The corner number is spread over two colour bits, bit 0 and bit 16: top-left 0, top-right 1,
  // bottom-right 2, bottom-left 3. White has both bits set beforehand, so the expected values also
  // prove that marking clears them.
  g_MarkVerts = true;
  font->Draw_String(0, 0, U32("A").data(), 0xFFFFFF, 1);
  const auto v = m_capture.Vertices();
  ASSERT_EQ(v.size(), 6u);
  // Triangle order: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
  EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
  EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
  EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
  EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
}

TEST_F(FontDrawTest, TheRotatedPathStartsAtAThousandthOfADegree) {
  CFontKZ* font = UseFont(TenWide());
  struct Case {
    // Vertices 0 and 1 are the two top corners, so equal y means the quad was not rotated. The
    // limit applies to the size of the angle, hence the negative case, and 0.001 itself already
    // rotates.
    float angle;
    bool levelTop;
  } cases[] = {{0.0005f, true}, {-0.0005f, true}, {0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    m_capture.batches.clear();
    font->Draw_String_Transformed(100, 100, U32("A").data(), 1, 1, c.angle, 0xFFFFFF, 1);
    const auto v = m_capture.Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].y == v[1].y, c.levelTop);
  }
}

// Records which user shader was active for each batch of quads.
class ShaderCapture : public QuadCapture {
 public:
  std::vector<Shader*> shaders;
  // The shader is noted when the vertices are requested, since the draw call puts the selection
  // back before it returns.
  void* AllocVerts(int type, void* texture, int format, int count) override {
    shaders.push_back(g_ActiveUserShader);
    return QuadCapture::AllocVerts(type, texture, format, count);
  }
};

TEST_F(FontDrawTest, EffectsChooseTheShaderAndADropShadowDrawsItsPassFirst) {
  ShaderCapture capture;
  const char* const noSources[8] = {};
  const uint8_t* const noBlobs[4] = {};
  const uint32_t noSizes[4] = {};
  // With no sources or blobs these serve only as identities: the test compares their pointers.
  // They must be in the table before Font_Setup_SDF_Shader, which is passed nothing and has to
  // find them there.
  Shader* plain = AddShader("__qj_sdf_shader", 0, noSources, noBlobs, noSizes, 0, nullptr, 0);
  Shader* effects = AddShader("__qj_sdf_effect_shader", 0, noSources, noBlobs, noSizes, 0, nullptr, 1);
  Shader* shadow = AddShader("__qj_sdf_blur_shader", 0, noSources, noBlobs, noSizes, 0, nullptr, 2);
  Font_Setup_SDF_Shader();
  gamedata::FontSpec spec = TenWide();
  spec.sdfSpread = 8;
  CFontKZ* font = UseFont(spec);

  GR_Text_Draw(0, 0, "A", -1, -1);
  EXPECT_EQ(capture.shaders, (std::vector<Shader*>{plain}));
  // The draw leaves no trace: neither a distance-field shader nor a user shader remains active.
  EXPECT_EQ(FontSDF_InUse(), -1);
  EXPECT_EQ(g_ActiveUserShader, nullptr);

  capture.shaders.clear();
  capture.batches.clear();
  font->effectParams.effectsEnabled = true;
  font->effectParams.dropShadowEnable = true;
  font->effectParams.dropShadowOffsetX = 3;
  GR_Text_Draw(0, 0, "A", -1, -1);
  EXPECT_EQ(capture.shaders, (std::vector<Shader*>{shadow, effects}));
  ASSERT_EQ(capture.batches.size(), 2u);
  // Batch 0 is the shadow, shifted right by the offset of 3 from the glyph drawn over it.
  EXPECT_EQ(capture.batches[0].vertices[0].x, capture.batches[1].vertices[0].x + 3);

  // Under a user shader nothing changes and no shadow pass is drawn.
  capture.shaders.clear();
  // Effects and shadow are still enabled on the font, so a single entry for plain shows that the
  // user's selection overrode both.
  Shader_Set(plain);
  FlushShader();
  GR_Text_Draw(0, 0, "A", -1, -1);
  EXPECT_EQ(capture.shaders, (std::vector<Shader*>{plain}));
  EXPECT_EQ(FontSDF_InUse(), -1);
}

TEST_F(FontDrawTest, UniformsFollowTheSettingsAndThePlainShaderGetsOnlyTheDistanceScale) {
  FontEffectParams e;
  EXPECT_EQ(FontSDF_Choose(e, true), kSDF_Plain);
  const auto plain = FontSDF_Uniforms(kSDF_Plain, e, 8, 256, 128);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_STREQ(plain[0].name, "kz_SDF_Dist_UV");
  // At spread 8 the scale is a twentieth of each texture side: 256 gives 12.8 and 128 gives 6.4.
  EXPECT_FLOAT_EQ(plain[0].values[0], 12.8f);
  EXPECT_FLOAT_EQ(plain[0].values[1], 6.4f);

  e.effectsEnabled = true;
  e.outlineDistance = 4;
  EXPECT_EQ(FontSDF_Choose(e, true), kSDF_Effects);  // no shadow asked for
  // Captures e by reference, so later changes to the settings show in the next call. A missing
  // uniform is reported as a failure rather than read as a value.
  auto value = [&](eSDFShader shader, const char* name) {
    for (const SDFUniform& u : FontSDF_Uniforms(shader, e, 8, 64, 64))
      if (std::string(u.name) == name) return u.values[0];
    ADD_FAILURE() << name;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(value(kSDF_Effects, "kz_SDF_Core_Thresh"), 0.5f);
  // The outline lowers the threshold by its distance over twice the spread: 0.5 - 4 / 16 = 0.25.
  // By the same rule a thickness of -32 would give 2.5, hence the clamp to 0.9999.
  EXPECT_FLOAT_EQ(value(kSDF_Effects, "kz_SDF_Outline_Thresh"), 0.25f);
  e.thickness = -32;  // far outside: clamped
  EXPECT_FLOAT_EQ(value(kSDF_Effects, "kz_SDF_Core_Thresh"), 0.9999f);
  e.dropShadowEnable = true;
  EXPECT_EQ(FontSDF_Choose(e, true), kSDF_DropShadow);
  // Passing false rules the shadow out, so the same settings yield the effects shader for the
  // glyphs themselves.
  EXPECT_EQ(FontSDF_Choose(e, false), kSDF_Effects);
}

}  // namespace
