// Text drawn through the real driver (Mesa's software renderer) and compared
// with reference images: a chunk font, a sprite font, a FreeType font and the
// built-in font, plain and with corner colours, blended over black.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Files/Font/Font.h"
#include "Files/Font/FontSDF.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "FontTestSupport.h"
#include "OpenGLFixtures.h"
#include "ReferenceImage.h"
#include "tests/common/TempFileAreas.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

constexpr int kTolerance = 3;  // per channel, for the driver's rounding

// LoadFonts makes the bytes of m_image the game image, so the buffer is a member and stays alive
// until TearDown clears that pointer. m_page is the texture index that the page entries of this
// fixture refer to.
class FontPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
    GR_Texture_Init();
    Font_Init();
    Sprite_Init();
    DrawColour_Reset();
    GR_Text_ResetToDefault();
    // A 16 x 16 page: an opaque 4 x 8 bar at (1, 1), a 4 x 8 frame at (7, 1)
    // and, from (0, 10), a 6 x 6 opaque square for the sprite frames.
    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    // Sets all four channels of one pixel, which makes it opaque white. Pixel (1, 1) starts at
    // byte (1 * 16 + 1) * 4 = 68.
    auto set = [&](int x, int y) {
      for (int c = 0; c < 4; ++c) pixels[size_t(y * 16 + x) * 4 + size_t(c)] = 0xFF;
    };
    for (int y = 1; y < 9; ++y)
      for (int x = 1; x < 5; ++x) set(x, y);
    for (int y = 1; y < 9; ++y)
      for (int x = 7; x < 11; ++x)
        if (x == 7 || x == 10 || y == 1 || y == 8) set(x, y);
    for (int y = 10; y < 16; ++y)
      for (int x = 0; x < 6; ++x) set(x, y);
    m_page =
        GR_Texture_Create_And_Fill(16, 16, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
  }
  // The flush comes first so that pending quads are drawn while their fonts and textures still
  // exist. Wad_SetImage(nullptr, 0) drops the pointer into m_image before that vector is
  // destroyed.
  void TearDown() override {
    Graphics::Flush();
    FINALIZE_Graphics_Text();
    FINALIZE_Font_Main();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    g_wadVersion = 0;
    RealGLTest::TearDown();
  }
  void LoadChunkFont() {
    gamedata::FontSpec spec;
    spec.name = "fnt_bars";
    spec.lineHeight = 10;
    // Each 4-wide glyph advances by 6, which leaves a gap of 2. The positions match the bar at (1,
    // 1) and the frame at (7, 1), because the single page entry starts at (0, 0) and spans the
    // page.
    spec.glyphs = {font_test::Glyph('A', 6, 4, 8, 1, 1), font_test::Glyph('B', 6, 4, 8, 7, 1)};
    // B has a kerning entry of -1 against A. The drawn strings contain both AB and BA.
    spec.glyphs[1].kerning = {{'A', -1}};
    spec.entry = 0;
    gamedata::PageEntrySpec entry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(m_page)};
    ASSERT_TRUE(font_test::LoadFonts({spec}, {entry}, m_image));
  }

  int m_page = -1;
  std::vector<uint8_t> m_image;
  std::vector<uint8_t> m_spriteImage;
};

TEST_F(FontPixels, ChunkAndSpriteFontsPlainAndColoured) {
  LoadChunkFont();
  GR_Text_Set_Font(0);
  QJKZL_draw_set_colour(0x0040FF);  // orange: red in the low byte
  GR_Text_Draw(4, 4, "ABAB\nBA", -1, -1);
  GR_Text_Draw_Color(34, 4, "ABA", -1, -1, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
  gamedata::SpriteSpec spec = sprite_test::Named("spr_glyph", 0);
  // Both frames use page entry 0, so x and y draw the same square and differ only in position.
  spec.frames = {0, 0};
  spec.width = spec.height = 6;
  const std::vector<gamedata::PageEntrySpec> frames = {{0, 10, 6, 6, 0, 0, 6, 6, 6, 6, int16_t(m_page)}};
  ASSERT_TRUE(sprite_test::LoadSprites({spec}, frames, m_spriteImage, true));
  // Frames 0 and 1 become x and y, each advancing by 6 + 2 = 8. The chunk font holds slot 0, hence
  // index 1.
  const int sprite = Font_AddSprite(0, 'x', false, 2);
  ASSERT_EQ(sprite, 1);
  GR_Text_Set_Font(sprite);
  QJKZL_draw_set_colour(0xFFFF00);  // cyan
  GR_Text_Draw(4, 30, "xy yx", -1, -1);
  ExpectReferenceImage("font", "chunk_and_sprite", kTolerance);
}

TEST_F(FontPixels, FreeTypeAndBuiltInText) {
  TempFileAreas areas("font_pixels");
  // copy_file throws when the system has no DejaVuSans.ttf, which fails the test here. The copy
  // lets Font_Add name the face by a path relative to the bundle area.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", areas.Bundle() / "face.ttf");
  const int face = Font_Add("face.ttf", 10, false, false, 32, 127);
  ASSERT_GE(face, 0);
  GR_Text_Set_Font(face);
  QJKZL_draw_set_colour(0xFFFFFF);
  GR_Text_Draw(2, 2, "AVo", -1, -1);
  GR_Text_Set_Font(-1);
  QJKZL_draw_set_colour(0x00FFFF);  // yellow
  GR_Text_Draw(2, 24, "Ok!", -1, -1);
  ExpectReferenceImage("font", "freetype_and_builtin", kTolerance);
}

// Stand-ins for the game data's SDF shaders: the edge at the spread's
// middle, the outline and glow bands and the blurred shadow from the
// uniforms the font sets.
constexpr const char* kSDFVertex = R"(#version 120
attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 kz_Matrices[5];
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
  v_uv = in_TextureCoord;
  v_colour = in_Colour;
  gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0);
}
)";
constexpr const char* kSDFPlain = R"(#version 120
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_SDF_Dist_UV;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
  float d = texture2D(kz_BaseTexture, v_uv).a;
  gl_FragColor = vec4(v_colour.rgb, v_colour.a * smoothstep(0.45, 0.55, d));
}
)";
// Layers from back to front: glow, outline, core. Each mix replaces what lies below in proportion
// to its coverage, so a full core hides the other two, and a DrawGlow or DrawOutline of 0 switches
// that layer off. Outline and core edges are softened by 0.05 on each side, so a distance equal to
// the core threshold gives half core and half lower layers.
constexpr const char* kSDFEffects = R"(#version 120
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_SDF_Dist_UV;
uniform float kz_SDF_DrawGlow;
uniform vec2 kz_SDF_Glow_MinMax;
uniform vec4 kz_SDF_Glow_Col;
uniform float kz_SDF_DrawOutline;
uniform float kz_SDF_Outline_Thresh;
uniform vec4 kz_SDF_Outline_Col;
uniform float kz_SDF_Core_Thresh;
uniform vec4 kz_SDF_Core_Col;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
  float d = texture2D(kz_BaseTexture, v_uv).a;
  vec4 colour = vec4(kz_SDF_Glow_Col.rgb, kz_SDF_DrawGlow * kz_SDF_Glow_Col.a *
                     smoothstep(kz_SDF_Glow_MinMax.x, kz_SDF_Glow_MinMax.y, d));
  float outline = kz_SDF_DrawOutline * smoothstep(kz_SDF_Outline_Thresh - 0.05, kz_SDF_Outline_Thresh + 0.05, d);
  colour = mix(colour, kz_SDF_Outline_Col, outline);
  float core = smoothstep(kz_SDF_Core_Thresh - 0.05, kz_SDF_Core_Thresh + 0.05, d);
  colour = mix(colour, kz_SDF_Core_Col * v_colour, core);
  gl_FragColor = colour;
}
)";
// The shadow's colour comes from the uniform alone; the vertex colour is not an input. GLSL leaves
// smoothstep undefined unless the first edge is below the second, so the two Blur_MinMax values
// have to ascend.
constexpr const char* kSDFShadow = R"(#version 120
uniform sampler2D kz_BaseTexture;
uniform vec2 kz_SDF_Blur_MinMax;
uniform vec4 kz_SDF_Blur_Col;
varying vec2 v_uv;
void main() {
  float d = texture2D(kz_BaseTexture, v_uv).a;
  gl_FragColor = vec4(kz_SDF_Blur_Col.rgb, kz_SDF_Blur_Col.a * smoothstep(kz_SDF_Blur_MinMax.x, kz_SDF_Blur_MinMax.y, d));
}
)";

TEST_F(FontPixels, DistanceFieldTextWithOutlineGlowAndShadow) {
  CapturedConsole quiet;  // the driver's compile lines
  Shader_Init();
  const char* names[] = {"__qj_sdf_shader", "__qj_sdf_effect_shader", "__qj_sdf_blur_shader"};
  const char* pixels[] = {kSDFPlain, kSDFEffects, kSDFShadow};
  const char* attributes[] = {"in_Position", "in_Colour", "in_TextureCoord"};
  for (int i = 0; i < 3; ++i) {
    // Only slots 2 and 3 carry source, the vertex and the fragment text; the rest are null.
    const char* sources[8] = {nullptr, nullptr, kSDFVertex, pixels[i]};
    Shader* shader = AddShader(names[i], 1, sources, nullptr, nullptr, 3, attributes, i);
    ASSERT_TRUE(Shader_Setup(shader)) << (shader->errorText != nullptr ? shader->errorText : "");
  }
  Font_Setup_SDF_Shader();
  TempFileAreas areas("font_sdf_pixels");
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", areas.Bundle() / "face.ttf");
  const int face = Font_Add("face.ttf", 14, true, false, 32, 127);
  ASSERT_GE(face, 0);
  CFontKZ* font = Font_Data(face);
  font->EnableSDFRendering(true);
  GR_Text_Set_Font(face);
  QJKZL_draw_set_colour(0xFFFFFF);
  GR_Text_Draw(2, 0, "Ab", -1, -1);  // plain
  // A reference into the live font: the assignments below apply to the second draw, while the
  // first was issued with effects off.
  FontEffectParams& e = font->effectParams;
  e.effectsEnabled = true;
  e.outlineEnable = true;
  e.outlineDistance = 2;
  e.outlineColour = 0x0000FF;  // red
  e.glowEnable = true;
  e.glowEnd = 6;
  e.glowColour = 0x00FF00;  // green
  e.glowAlpha = 0.5f;
  e.dropShadowEnable = true;
  e.dropShadowOffsetX = 2;
  e.dropShadowOffsetY = 2;
  e.dropShadowSoftness = 2;
  e.dropShadowColour = 0xFF0000;  // blue
  GR_Text_Draw(30, 20, "Ab", -1, -1);
  Graphics::Flush();
  // After the flush neither an SDF font nor a user shader may be left selected, or later drawing
  // would go through it.
  EXPECT_EQ(FontSDF_InUse(), -1);
  EXPECT_EQ(g_ActiveUserShader, nullptr);
  ExpectReferenceImage("font", "sdf_effects", kTolerance);
  // The selection goes first and the shaders last, so no selection outlives them. The fixture's
  // TearDown flushes once more after this.
  Shader_ResetSelection();
  FontSDF_Reset();
  Shader_Quit();
}

}  // namespace
