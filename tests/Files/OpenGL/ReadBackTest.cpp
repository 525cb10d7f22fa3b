// Drawing through the real driver, checked by reading pixels back.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "Files/OpenGL/GLFunctions.h"
#include "OpenGLFixtures.h"

namespace {

using ReadBackTest = RealGLTest;

// Colours are packed with alpha in the top byte and red in the lowest, so kRed is 0xFF0000FF and
// kBlue 0xFFFF0000. Light and fog colours below use the same order without alpha: 0x0000FF is red
// there too.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Splits the rectangle into two triangles that share the diagonal from (x1, y1) to (x2, y2). Any
// format other than 24 takes the 36-byte path, so a caller with format 16 has to use FillRect
// instead. All six vertices carry the same texture coordinate, the middle of the texture, so with
// a plain white texture the vertex colour alone decides the result.
void FillTexturedRect(void* texture, int format, float x1, float y1, float x2, float y2, uint32_t colour) {
  const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
  if (format == 24) {
    // The format is also the size of one vertex: position, colour and two texture coordinates are
    // six four-byte values, 24 bytes. The normal adds three more and makes 36.
    auto* v = static_cast<TexturedVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, texture, 24, 6));
    for (int i = 0; i < 6; ++i) v[i] = TexturedVertex{corners[i][0], corners[i][1], 0, colour, 0.5f, 0.5f};
  } else {
    // Normals point at the viewer's side lights shine from (see DoLighting).
    auto* v = static_cast<NormalVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, texture, 36, 6));
    for (int i = 0; i < 6; ++i)
      v[i] = NormalVertex{corners[i][0], corners[i][1], 0, 0, 0, 1, colour, 0.5f, 0.5f};
  }
}

// Supplies an all-white texture, since multiplying by white leaves vertex and light colours
// unchanged. Tests on this fixture can therefore expect exact colours from textured layouts.
class TexturedReadBackTest : public ReadBackTest {
 protected:
  void SetUp() override {
    ReadBackTest::SetUp();
    const uint32_t white[4] = {kWhite, kWhite, kWhite, kWhite};
    // Four RGBA8 texels of four bytes each, so sizeof white is the 16 bytes that 2 x 2 needs.
    m_white = Graphics::CreateTextureFromData(white, sizeof white, 2, 2, nullptr, eTextureFormat_RGBA8, 0);
  }
  void TearDown() override {
    ReadBackTest::TearDown();
    Graphics::FreeTexture(m_white);
  }
  Texture* m_white = nullptr;
};

// The vertex layouts and the built-in family each draws with.
struct Layout {
  const char* name;
  // Passed on as the vertex format; the tests send 16 through FillRect and the rest through
  // FillTexturedRect.
  int format;
  // Tells the two rows of format 36 apart: the same vertices go to another family once lighting is
  // switched on.
  bool lit;
  eShaderFamily family;
};
constexpr Layout kLayouts[] = {{"16", 16, false, kFamilySVS},
                               {"24", 24, false, kFamilySV},
                               {"36", 36, false, kFamilySVN},
                               {"36 lit", 36, true, kFamilySVNLit}};

// Light 0 stays enabled for all the layouts, but only the lit one may show it. Unlit layouts draw
// green vertices and must stay green; the lit one draws white vertices and must come out red, so
// using the light in the wrong place changes the colour either way.
TEST_F(TexturedReadBackTest, EachLayoutDrawsThroughItsFamily) {
  GR_3D_Set_Ambient(0x000000);
  // The direction (0, 0, -1) is exactly opposite to the quad's normal (0, 0, 1), so the cosine is
  // 1 and the light counts in full.
  GR_3D_Light_Define_Direction(0, 0, 0, -1, 0x0000FF);  // red, straight at the surface
  GR_3D_Light_Enable(0, true);
  for (const Layout& c : kLayouts) {
    SCOPED_TRACE(c.name);
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
    g_States.SetRenderState(eRenderState_Lighting, c.lit ? 1 : 0);
    if (c.format == 16) {
      FillRect(8, 8, 40, 40, kGreen);
    } else {
      FillTexturedRect(m_white, c.format, 8, 8, 40, 40, c.lit ? kWhite : kGreen);
    }
    ExpectImage(8, 8, 40, 40, c.lit ? kRed : kGreen, kBlack);
    // Variation 0 is the one with neither fog nor alpha test; the tests below expect 1 for fog and
    // 2 for the alpha test.
    EXPECT_EQ(BoundProgram(), FamilyProgram(c.family, 0));
  }
}

// Each pass enables one more light of equal strength, so the brightness shows how many were
// summed. Eight lights give 8 * 16 = 128, well under 255, so no sum is hidden by clamping.
TEST_F(TexturedReadBackTest, LightsAddUpForEveryLightCount) {
  g_States.SetRenderState(eRenderState_Lighting, 1);
  GR_3D_Set_Ambient(0x000000);
  for (int count = 1; count <= 8; ++count) {
    SCOPED_TRACE(count);
    for (int slot = 0; slot < count; ++slot) {
      GR_3D_Light_Define_Direction(slot, 0, 0, -1, 0x000010);  // 16 of red each
      GR_3D_Light_Enable(slot, true);
    }
    FillTexturedRect(m_white, 36, 8, 8, 40, 40, kWhite);
    // The sum belongs in the lowest byte, which is red: three lights give 48, hence 0xFF000030.
    ExpectImage(8, 8, 40, 40, kBlack | uint32_t(16 * count), kBlack);
    // A shader is chosen for the smallest power of two that holds the lights, and the code is that
    // power's exponent. Three lights need size 4 and code 2; five need size 8 and code 3. Entry 0
    // is never read because count starts at 1.
    const int sizes[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
    const int codes[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
    // The code sits above the two low bits used for fog and alpha test, so five lights expect
    // variation 3 << 2 = 12.
    EXPECT_EQ(BoundProgram(), FamilyProgram(kFamilySVNLit, codes[count] << 2))
        << "array size " << sizes[count];
  }
}

// Checks that the range is an exclusive limit. The quad is centred under the light at (32, 24), so
// all corners have the same distance and angle and the whole quad gets one colour. Its middle is
// only 8.5 away, so black at range 9.5 also depends on the light being worked out at the corners
// and not per pixel.
TEST_F(TexturedReadBackTest, APointLightAtExactlyItsRangeAddsNothing) {
  g_States.SetRenderState(eRenderState_Lighting, 1);
  GR_3D_Set_Ambient(0x000000);
  // Every corner of the 6 x 6 quad lies 9.5 from the light: 3² + 3² + 8.5².
  for (float range : {9.5f, 9.75f}) {
    SCOPED_TRACE(range);
    GR_3D_Light_Define_Point(1, 32, 24, 8.5f, range, 0x0000FF);
    GR_3D_Light_Enable(1, true);
    FillTexturedRect(m_white, 36, 29, 21, 35, 27, kWhite);
    // Inside the range the light adds its colour times cos = 8.5 / 9.5.
    const uint32_t lit = kBlack | uint32_t(std::lround(255.0 * 8.5 / 9.5));
    // At range 9.5 the squared distance 9 + 9 + 72.25 = 90.25 equals the squared range, and
    // nothing is added. At 9.75 the red is 255 * 8.5 / 9.5, rounded to 228, with no weakening by
    // distance.
    ExpectImage(29, 21, 35, 27, range == 9.5f ? kBlack : lit, kBlack);
  }
}

TEST_F(TexturedReadBackTest, FogAndTheAlphaTestWorkInEveryLayout) {
  GR_3D_Set_Ambient(0x000000);
  GR_3D_Light_Define_Direction(0, 0, 0, -1, 0x0000FF);  // red, straight at the surface
  GR_3D_Light_Enable(0, true);
  // A red rectangle (lit: white lit red) with the vertex alpha given.
  auto draw = [this](const Layout& l, uint32_t alpha) {
    // The shift binds tighter than the OR, so alpha lands in the top byte and the colour below it.
    // Alpha 0x80 with an unlit layout gives 0x800000FF.
    const uint32_t colour = alpha << 24 | (l.lit ? 0xFFFFFFu : 0x0000FFu);
    if (l.format == 16) {
      FillRect(8, 8, 40, 40, colour);
    } else {
      FillTexturedRect(m_white, l.format, 8, 8, 40, 40, colour);
    }
    // Submits the batch while the fog and alpha test states set for it are still in force.
    Graphics::Flush();
  };
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    g_States.SetRenderState(eRenderState_Lighting, l.lit ? 1 : 0);

    // Fog half way (depth 0 between start -1 and end 1) towards green.
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
    g_States.SetRenderState(eRenderState_FogEnable, 1);
    g_States.SetRenderState(eRenderState_FogColour, 0x00FF00);
    // Render states hold 32-bit integers, so a float is handed over as its bit pattern and not
    // converted to a whole number.
    g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(-1.0f));
    g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(1.0f));
    draw(l, 0xFF);
    // The factor is (0 - -1) / (1 - -1) = 0.5, which leaves half of the red and adds half of the
    // green.
    ExpectImage(8, 8, 40, 40, 0xFF008080, kBlack);
    EXPECT_EQ(BoundProgram(), FamilyProgram(l.family, 1));
    // Fog goes off before the alpha test comes on; otherwise both bits would be set and the
    // expected variation would not be 2.
    g_States.SetRenderState(eRenderState_FogEnable, 0);

    // Alpha at the reference is discarded, one above it is kept.
    g_States.SetRenderState(eRenderState_AlphaTestEnable, 1);
    g_States.SetRenderState(eRenderState_AlphaRef, 128);
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
    draw(l, 0x80);
    ExpectImage(8, 8, 40, 40, kBlack, kBlack);
    // The alpha test's program is bound even though all of its pixels were discarded.
    EXPECT_EQ(BoundProgram(), FamilyProgram(l.family, 2));
    // No clear is needed in between: the draw before left the rectangle black, so red can only
    // come from this one.
    draw(l, 0x81);
    ExpectImage(8, 8, 40, 40, kRed, kBlack);
    g_States.SetRenderState(eRenderState_AlphaTestEnable, 0);
    Graphics::Flush();
  }
}

// A missing triangle would leave half of a rectangle black. The second quad, with its own size and
// colour, shows that the two do not disturb each other when both are drawn before the window is
// checked.
TEST_F(TexturedReadBackTest, AQuadCoversItsRectangleWithTwoTriangles) {
  GL_DrawQuad(m_white, 8, 8, 40, 40, 0, 0, 1, 1, kGreen);
  GL_DrawQuad(m_white, 50, 4, 60, 12, 0, 0, 1, 1, kBlue);
  ExpectWindowImage({{8, 8, 40, 40, kGreen}, {50, 4, 60, 12, kBlue}}, kBlack);
}

// After the context's resources are lost and made again, every built-in
// family and a user program keep their indices and draw as before.
TEST_F(TexturedReadBackTest, EveryProgramDrawsAgainAfterTheContextResourcesAreRebuilt) {
  // The fragment shader writes constant blue and ignores vertex colours, so a blue rectangle
  // proves that this program drew it.
  const int user = Shader_Add(
      "attribute vec3 in_Position;\n"
      "uniform mat4 kz_Matrices[5];\n"
      "void main() { gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0); }\n",
      "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }", nullptr, nullptr, 0, nullptr);
  ASSERT_GE(user, 0);
  int indices[4];
  // Taken before the rebuild, because the comparison further down is only worth something against
  // the old indices.
  for (int i = 0; i < 4; ++i) indices[i] = BuiltinShaders_Index(kLayouts[i].family, 0);
  InvalidateOGLResources();
  InitOGLResources();
  const uint32_t white[4] = {kWhite, kWhite, kWhite, kWhite};
  // A fresh texture is used from here on, since m_white was made before the resources were
  // dropped.
  Texture* texture =
      Graphics::CreateTextureFromData(white, sizeof white, 2, 2, nullptr, eTextureFormat_RGBA8, 0);
  // The states are applied again after the rebuild, and the blending, projection and lights that
  // the drawing below relies on are set anew.
  ApplyAllStates();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  GLHarness_UsePixelProjection();
  GR_3D_Set_Ambient(0x000000);
  GR_3D_Light_Define_Direction(0, 0, 0, -1, 0x0000FF);
  GR_3D_Light_Enable(0, true);
  for (int i = 0; i < 4; ++i) {
    const Layout& c = kLayouts[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuiltinShaders_Index(c.family, 0), indices[i]);
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
    g_States.SetRenderState(eRenderState_Lighting, c.lit ? 1 : 0);
    if (c.format == 16) {
      FillRect(8, 8, 40, 40, kGreen);
    } else {
      FillTexturedRect(texture, c.format, 8, 8, 40, 40, c.lit ? kWhite : kGreen);
    }
    ExpectImage(8, 8, 40, 40, c.lit ? kRed : kGreen, kBlack);
    EXPECT_EQ(BoundProgram(), FamilyProgram(c.family, 0));
  }
  // The last layout left lighting on; it is switched off before the user program draws.
  g_States.SetRenderState(eRenderState_Lighting, 0);
  Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
  // The index from before the rebuild is used unchanged, which is what callers holding such an
  // index rely on.
  Shader_SetM(user);
  Graphics::Flush();
  FillRect(8, 8, 40, 40, kGreen);  // the program colours it blue
  ExpectImage(8, 8, 40, 40, kBlue, kBlack);
  // Deselects the user program, so that it does not stay chosen after the test.
  Shader_SetM(-1);
  Graphics::Flush();
  Graphics::FreeTexture(texture);
}

TEST_F(ReadBackTest, FogMixesTowardsTheFogColour) {
  g_States.SetRenderState(eRenderState_FogEnable, 1);
  g_States.SetRenderState(eRenderState_FogColour, 0x00FF00);
  // Vertices at depth 0: the fog factor is (0 - start) / (end - start).
  struct Case {
    float start, end;
    uint32_t expected;
  };
  // With start -1 and end 0 the factor is 1 and the fog colour replaces the red; with end 1 it is
  // 0.5 and they mix evenly. Start equal to end would divide zero by zero, and the expected
  // outcome there is no fog at all.
  const Case cases[] = {{-1.0f, 0.0f, kGreen}, {-1.0f, 1.0f, 0xFF008080}, {0.0f, 0.0f, kRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(c.start));
    g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(c.end));
    FillRect(8, 8, 40, 40, kRed);
    ExpectImage(8, 8, 40, 40, c.expected, kBlack);
    EXPECT_EQ(BoundProgram(), FamilyProgram(kFamilySVS, 1));
  }
}

// A variation compiled in the middle of a frame (its first use, between two
// batches of another one) draws its own rectangle and leaves the program
// drawn before it drawing the next rectangle as before.
TEST_F(ReadBackTest, AVariationFirstUsedMidFrameDrawsBesideTheOthers) {
  // The fog range is set up front but has no effect until fog is enabled. At depth 0 the factor is
  // (0 - -1) / (0 - -1) = 1, full fog.
  g_States.SetRenderState(eRenderState_FogColour, 0x00FF00);
  g_States.SetRenderState(eRenderState_FogStart, RenderState_FloatBits(-1.0f));
  g_States.SetRenderState(eRenderState_FogEnd, RenderState_FloatBits(0.0f));
  FillRect(0, 0, 10, 10, kRed);
  g_States.SetRenderState(eRenderState_FogEnable, 1);  // all fog: green
  FillRect(20, 0, 30, 10, kRed);
  // There is no explicit flush between the rectangles, so each change of the fog state has to end
  // the batch before it. If it did not, rectangles would be drawn with a later state and the
  // colours would differ.
  g_States.SetRenderState(eRenderState_FogEnable, 0);
  FillRect(40, 0, 50, 10, kRed);
  ExpectWindowImage({{0, 0, 10, 10, kRed}, {20, 0, 30, 10, kGreen}, {40, 0, 50, 10, kRed}}, kBlack);
  EXPECT_EQ(BoundProgram(), FamilyProgram(kFamilySVS, 0));
}

// The comparison is strictly greater, so both sides of the limit are drawn: 0x80 is 128 and equals
// the reference, 0x81 is 129 and passes.
TEST_F(ReadBackTest, TheAlphaTestDiscardsAlphaAtOrBelowTheReference) {
  g_States.SetRenderState(eRenderState_AlphaTestEnable, 1);
  g_States.SetRenderState(eRenderState_AlphaRef, 128);
  FillRect(0, 0, 20, 20, 0x800000FF);   // alpha 128: discarded
  FillRect(30, 0, 50, 20, 0x810000FF);  // alpha 129: kept
  ExpectWindowImage({{30, 0, 50, 20, kRed}}, kBlack);
  EXPECT_EQ(BoundProgram(), FamilyProgram(kFamilySVS, 2));
}

// Window y grows downwards, so a path going right and then down and left runs clockwise on screen.
// Both triangles are red on black, and one pixel well inside each tells whether it was drawn.
TEST_F(ReadBackTest, CullMode1CullsClockwiseTrianglesInTheWindow) {
  g_States.SetRenderState(eRenderState_CullMode, 1);
  auto triangle = [](float ax, float ay, float bx, float by, float cx, float cy) {
    auto* v = static_cast<ColourVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, nullptr, 16, 3));
    v[0] = ColourVertex{ax, ay, 0, kRed};
    v[1] = ColourVertex{bx, by, 0, kRed};
    v[2] = ColourVertex{cx, cy, 0, kRed};
  };
  triangle(2, 2, 30, 2, 2, 30);    // clockwise as seen: culled
  triangle(34, 2, 34, 30, 62, 2);  // counter-clockwise: drawn
  EXPECT_EQ(PixelAfterFlush(8, 8), kBlack);
  // The call before has already flushed both triangles, so this pixel can be read directly.
  EXPECT_EQ(GLHarness_Pixel(40, 8), kRed);

  GLint front = 0;
  g_GL.GetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CCW);
  g_RenderTargetActive = -1;  // a surface is drawn upside down: the winding flips
  // Calls the GL layer directly because the manager's value for this state is already 1; only the
  // render target has changed, and the winding is worked out from both.
  GL_SetRenderState(eRenderState_CullMode, 1);
  g_GL.GetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CW);
  // Goes back to the window before the cull mode is reset, so that the reset does not use the
  // surface's winding.
  g_RenderTargetActive = 1;
  g_States.SetRenderState(eRenderState_CullMode, 0);
}

TEST_F(ReadBackTest, StatesReachOpenGL) {
  g_States.SetRenderState(eRenderState_SrcBlend, 3);
  Graphics::Flush();
  GLint colour = 0, alpha = 0;
  g_GL.GetIntegerv(GL_BLEND_SRC_RGB, &colour);
  g_GL.GetIntegerv(GL_BLEND_SRC_ALPHA, &alpha);
  // Setting only SrcBlend drives the alpha factor as well, and a colour factor turns into its
  // alpha counterpart there.
  EXPECT_EQ(colour, GL_SRC_COLOR);
  EXPECT_EQ(alpha, GL_SRC_ALPHA);
  // Both 8 and the out-of-range 0 are expected to end as GL_ALWAYS.
  for (uint32_t zfunc : {8u, 0u}) {
    SCOPED_TRACE(zfunc);
    // Moves to another comparison first. Without this, the second pass would find the GL_ALWAYS
    // left by the first and pass even if 0 never reached the driver.
    g_States.SetRenderState(eRenderState_ZFunc, 4);
    Graphics::Flush();
    g_States.SetRenderState(eRenderState_ZFunc, zfunc);
    Graphics::Flush();
    GLint depthFunc = 0;
    g_GL.GetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_ALWAYS);
  }
}

TEST_F(ReadBackTest, EveryStateReachesOpenGLThroughItsConversion) {
  struct Case {
    const char* name;
    eRenderState state;
    uint32_t value;
    GLenum query;
    // Holds as many values as the query returns: four for the colour mask, one for the others.
    std::vector<GLint> expected;
  };
  // The rows run in order and are not undone in between, so a row sees the states of those before
  // it. Values outside a table have fixed fallbacks: blend factor 12 becomes GL_ZERO and blend
  // operation 9 becomes GL_FUNC_ADD. A colour write value of 5 has bits 0 and 2 set, which read
  // back as red and blue on, green and alpha off.
  const Case cases[] = {
      {"destblend", eRenderState_DestBlend, 6, GL_BLEND_DST_RGB, {GL_ONE_MINUS_SRC_ALPHA}},
      {"srcblendalpha of a colour factor", eRenderState_SrcBlendAlpha, 9, GL_BLEND_SRC_ALPHA, {GL_DST_ALPHA}},
      {"destblendalpha", eRenderState_DestBlendAlpha, 10, GL_BLEND_DST_ALPHA, {GL_ONE_MINUS_DST_ALPHA}},
      {"srcblend unknown", eRenderState_SrcBlend, 12, GL_BLEND_SRC_RGB, {GL_ZERO}},
      {"blend equation", eRenderState_BlendOp, 1, GL_BLEND_EQUATION_RGB, {GL_FUNC_REVERSE_SUBTRACT}},
      {"alpha blend equation", eRenderState_BlendOpAlpha, 4, GL_BLEND_EQUATION_ALPHA, {GL_MAX}},
      {"blend equation unknown", eRenderState_BlendOp, 9, GL_BLEND_EQUATION_RGB, {GL_FUNC_ADD}},
      {"stencilfail", eRenderState_StencilFail, 2, GL_STENCIL_FAIL, {GL_ZERO}},
      {"stencilzfail", eRenderState_StencilZFail, 7, GL_STENCIL_PASS_DEPTH_FAIL, {GL_INCR}},
      {"stencilpass", eRenderState_StencilPass, 8, GL_STENCIL_PASS_DEPTH_PASS, {GL_DECR}},
      {"stencilpass keep", eRenderState_StencilPass, 1, GL_STENCIL_PASS_DEPTH_PASS, {GL_KEEP}},
      {"stencilfunc", eRenderState_StencilFunc, 5, GL_STENCIL_FUNC, {GL_GREATER}},
      {"stencilref", eRenderState_StencilRef, 7, GL_STENCIL_REF, {7}},
      {"stencilreadmask", eRenderState_StencilMask, 0x0F, GL_STENCIL_VALUE_MASK, {0x0F}},
      {"stencilwritemask", eRenderState_StencilWriteMask, 0x03, GL_STENCIL_WRITEMASK, {0x03}},
      {"stencilenable", eRenderState_StencilEnable, 1, GL_STENCIL_TEST, {1}},
      {"zwriteenable", eRenderState_ZWriteEnable, 0, GL_DEPTH_WRITEMASK, {0}},
      {"ztestenable", eRenderState_ZTestEnable, 1, GL_DEPTH_TEST, {1}},
      {"colorwriteenable", eRenderState_ColourWriteEnable, 5, GL_COLOR_WRITEMASK, {1, 0, 1, 0}},
      {"cullmode 2", eRenderState_CullMode, 2, GL_FRONT_FACE, {GL_CW}},
      {"cullmode 2 culls", eRenderState_CullMode, 2, GL_CULL_FACE, {1}},
      {"cullmode 3", eRenderState_CullMode, 3, GL_CULL_FACE, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_States.SetRenderState(c.state, c.value);
    Graphics::Flush();
    // Four slots, because the colour mask query writes four values; a smaller array would be
    // overrun. The -1 shows up if a query writes nothing.
    GLint got[4] = {-1, -1, -1, -1};
    g_GL.GetIntegerv(c.query, got);
    EXPECT_EQ(std::vector<GLint>(got, got + c.expected.size()), c.expected);
  }
  // OpenGL keeps an error until it is asked for, so this one check covers the whole loop.
  EXPECT_EQ(g_GL.GetError(), GLenum(GL_NO_ERROR));
  // The manager's reset leaves the equations as they are.
  g_States.SetRenderState(eRenderState_BlendOp, 0);
  g_States.SetRenderState(eRenderState_BlendOpAlpha, 0);
  Graphics::Flush();
}

// Clearing draws into exactly the buffers it was asked for, whichever way it
// clears, and leaves the render states as they were.
TEST_F(ReadBackTest, ClearsWriteOnlyTheBuffersAskedForAndPutTheStatesBack) {
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "quad clear" : "glClear");
    g_bManualClear = manual;

    // Depth in the engine's range of -1 to 1 lands in OpenGL's 0 to 1.
    for (float depth : {-1.0f, 0.0f, 0.5f}) {
      SCOPED_TRACE(depth);
      Graphics::Clear(kBlack, depth, 0, kClearDepth);
      float got = -1;
      g_GL.ReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &got);
      // The mapping takes -1 to 0, 0 to 0.5 and 0.5 to 0.75. The tolerance allows for the limited
      // precision of the depth buffer.
      EXPECT_NEAR(got, depth * 0.5f + 0.5f, 1e-5f);
    }

    // Colour is written although the states mask it, and masked again after.
    g_States.SetRenderState(eRenderState_ColourWriteEnable, 0);
    g_States.SetRenderState(eRenderState_ZWriteEnable, 0);
    // Sends the masks to the driver before clearing, so the clear really has to get past them.
    Graphics::Flush();
    Graphics::Clear(kRed, 1.0f, 0, kClearColour);
    Graphics::Clear(kBlue, 0.0f, 0, kClearDepth);  // depth alone leaves the colour
    ExpectWindowImage({}, kRed);
    GLint mask[4] = {-1, -1, -1, -1};
    // Asks the driver and not the state manager, since a clear could change the real mask while
    // the stored state still looks right.
    g_GL.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(std::vector<GLint>(mask, mask + 4), (std::vector<GLint>{0, 0, 0, 0}));
    GLint depthMask = -1;
    g_GL.GetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, 0);
    g_States.SetRenderState(eRenderState_ColourWriteEnable, 15);
    g_States.SetRenderState(eRenderState_ZWriteEnable, 1);

    // A stencil value cleared into the left half only is what a later
    // stencil test sees there.
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour | kClearStencil);
    // Narrowing the viewport is what limits the next clear to the left 32 columns. The full
    // viewport must come back before the window-wide rectangle is drawn.
    Graphics::SetViewPort(0, 0, 32, GLHarness_Height());
    Graphics::Clear(kBlack, 1.0f, 1, kClearStencil);
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    g_States.SetRenderState(eRenderState_StencilEnable, 1);
    g_States.SetRenderState(eRenderState_StencilFunc, 3);  // equal
    g_States.SetRenderState(eRenderState_StencilRef, 1);
    // Covers the whole window, but only pixels whose stencil value equals 1 pass, so green stops
    // at column 32.
    FillRect(0, 0, 64, 48, kGreen);
    ExpectImage(0, 0, 32, 48, kGreen, kBlack);
    uint8_t stencil = 0;
    // Column 40 lies in the right half and must still hold the 0 from the full clear; column 10
    // lies in the left half and holds 1.
    g_GL.ReadPixels(40, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0);
    g_GL.ReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 1);
    g_States.SetRenderState(eRenderState_StencilEnable, 0);
    Graphics::Flush();
  }
}

// Array setters read back from the driver: a partial last element is
// completed with zeros, and values beyond what the uniform holds are left
// out instead of making OpenGL refuse the whole call.
TEST_F(ReadBackTest, ArraySettersFillUniformsOfEveryShape) {
  // The vertex shader adds every uniform into the position, because a linker may drop unused ones
  // and they would then have no location to set or read.
  const int program = Shader_Add(
      "attribute vec3 in_Position;\n"
      "uniform vec2 u_pair;\n"
      "uniform vec2 u_pairs[3];\n"
      "uniform mat4 u_matrix;\n"
      "uniform ivec2 u_ints;\n"
      "void main() {\n"
      "  gl_Position = u_matrix * vec4(in_Position, 1.0) +\n"
      "                vec4(u_pair + u_pairs[0] + u_pairs[1] + u_pairs[2] + vec2(u_ints), 0.0, 0.0);\n"
      "}\n",
      "void main() { gl_FragColor = vec4(1.0); }", nullptr, nullptr, 0, nullptr);
  ASSERT_GE(program, 0);
  // glUniform calls act on the program in use, so it is selected and flushed before any uniform is
  // set.
  Shader_SetM(program);
  Graphics::Flush();
  // The engine's index and OpenGL's own name for the program are different numbers; the queries
  // below need the latter.
  const GLuint name = GLuint(Shader_Get(program)->program);
  auto read = [name](const char* uniform, int components) {
    // The component count must match the uniform's shape, because the driver writes that many
    // floats. Starting from -1, a value no case expects, exposes a read that did nothing.
    std::vector<float> values(size_t(components), -1.0f);
    g_GL.GetUniformfv(name, g_GL.GetUniformLocation(name, uniform), values.data());
    return values;
  };
  // 32 floats are enough for the largest call below, two matrices' worth. They count up from 1, so
  // each position is recognisable and none is zero.
  std::vector<float> values(32);
  for (size_t i = 0; i < values.size(); ++i) values[i] = float(i + 1);
  struct Case {
    const char* name;
    const char* uniform;
    // Counts single floats, not array elements: 5 fills two vec2 and half of a third.
    int count;
    std::vector<const char*> read;  // element names read back, 2 floats each
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"a vector given more than it holds", "u_pair", 4, {"u_pair"}, {1, 2}},
      {"an array with a partial last element",
       "u_pairs",
       5,
       {"u_pairs[0]", "u_pairs[1]", "u_pairs[2]"},
       {1, 2, 3, 4, 5, 0}},
      {"an array given more than it holds", "u_pairs", 8, {"u_pairs[0]", "u_pairs[2]"}, {1, 2, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float zeros[6] = {};
    // Clears the array first, so that values from the previous case cannot pass for this one's.
    ASSERT_TRUE(Shader_Set_Uniform_FA(Shader_Get_Uniform_Handle(program, "u_pairs"), 6, zeros));
    ASSERT_TRUE(Shader_Set_Uniform_FA(Shader_Get_Uniform_Handle(program, c.uniform), c.count, values.data()));
    std::vector<float> got;
    for (const char* element : c.read) {
      const std::vector<float> pair = read(element, 2);
      got.insert(got.end(), pair.begin(), pair.end());
    }
    EXPECT_EQ(got, c.expected);
    // Checked in each case, so an error is reported under the case that raised it.
    EXPECT_EQ(g_GL.GetError(), GLenum(GL_NO_ERROR));
  }
  // Two matrices' worth on one mat4, and four ints on one ivec2.
  ASSERT_TRUE(Shader_Set_Uniform_FA(Shader_Get_Uniform_Handle(program, "u_matrix"), 32, values.data()));
  // Only the first 16 values fit into the matrix; the other 16 must be dropped without the call
  // failing.
  EXPECT_EQ(read("u_matrix", 16), std::vector<float>(values.begin(), values.begin() + 16));
  const int ints[4] = {7, 8, 9, 10};
  ASSERT_TRUE(Shader_Set_Uniform_IA(Shader_Get_Uniform_Handle(program, "u_ints"), 4, ints));
  GLint gotInts[2] = {};
  g_GL.GetUniformiv(name, g_GL.GetUniformLocation(name, "u_ints"), gotInts);
  EXPECT_EQ(std::vector<GLint>(gotInts, gotInts + 2), (std::vector<GLint>{7, 8}));
  EXPECT_EQ(g_GL.GetError(), GLenum(GL_NO_ERROR));
  Shader_SetM(-1);
  Graphics::Flush();
}

// Rotations about different axes do not commute, so a product taken in another order gives
// different numbers.
TEST_F(ReadBackTest, TheLastProductIsWorldTimesViewTimesProjection) {
  qjMatrix world, view, projection, expected;
  qjMatrix::SetZRotation(&world, 30.0f);
  world.m[12] = 5.0f;
  qjMatrix::SetXRotation(&view, 10.0f);
  qjMatrix::OrthoLH(&projection, 64.0f, 48.0f, 1.0f, 100.0f);
  // World is set last, after view and projection, so the result cannot depend on the matrices
  // arriving in the order they are multiplied.
  Graphics::SetMatrix(eMatrix_View, view.m);
  Graphics::SetMatrix(eMatrix_Projection, projection.m);
  Graphics::SetMatrix(eMatrix_World, world.m);
  qjMatrix::Multiply(&expected, &world, &view);
  // The left operand is also the destination, so Multiply has to cope with overwriting its own
  // input.
  expected.Multiply(&expected, &projection);
  float got[16];
  Graphics::GetMatrix(eMatrix_WorldViewProjection, got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], expected.m[i]) << i;
}

TEST_F(ReadBackTest, ClearingHonoursTheViewportButNotASmallerScissor) {
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "quad clear" : "glClear");
    g_bManualClear = manual;
    // Setting the viewport also sets the scissor to the same rectangle, which undoes the small
    // scissor left by the previous pass.
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    Graphics::Clear(kBlack, 1.0f, 0, kClearColour);
    Graphics::SetViewPort(0, 0, 32, 48);  // the left half
    Graphics::Clear(kRed, 1.0f, 0, kClearColour);
    ExpectImage(0, 0, 32, 48, kRed, kBlack);

    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
    // Has to follow SetViewPort, which would otherwise replace this scissor.
    GL_ScissorRect(0, 0, 8, 8);
    Graphics::Clear(kBlue, 1.0f, 0, kClearColour);
    ExpectWindowImage({}, kBlue);  // outside the scissor too
  }
}

// OpenGL counts rows from the bottom. For the window a viewport at the top must therefore be
// moved: 600 - 0 - 400 = 200. For a surface, target -1, y stays 0. The scissor box has to follow
// the viewport in both cases.
TEST_F(ReadBackTest, TheViewportIsFlippedOnlyForTheWindow) {
  // The device height and the render target are globals shared with the other tests, so both are
  // put back at the end.
  const int savedHeight = g_DeviceHeight;
  g_DeviceHeight = 600;
  struct Case {
    int target;
    GLint expected[4];
  };
  const Case cases[] = {{1, {0, 200, 800, 400}}, {-1, {0, 0, 800, 400}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    g_RenderTargetActive = c.target;
    Graphics::SetViewPort(0, 0, 800, 400);
    GLint viewport[4], scissor[4];
    g_GL.GetIntegerv(GL_VIEWPORT, viewport);
    g_GL.GetIntegerv(GL_SCISSOR_BOX, scissor);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(viewport[i], c.expected[i]) << i;
      EXPECT_EQ(scissor[i], c.expected[i]) << i;
    }
  }
  g_RenderTargetActive = 1;
  g_DeviceHeight = savedHeight;
}

TEST_F(ReadBackTest, ProgramsKeepTheirIndicesAndDrawAfterTheContextResourcesAreRebuilt) {
  const int count = Shader_Count();
  // Fetching an entry builds it (the built-in variations build on first
  // use), so the names are taken first and the driver asked about them.
  std::vector<int> names;
  for (int i = 0; i < count; ++i) names.push_back(Shader_Get(i)->program);
  InvalidateOGLResources();
  for (int i = 0; i < count; ++i) {
    GLint linked = -1;
    g_GL.GetProgramiv(GLuint(names[size_t(i)]), GL_LINK_STATUS, &linked);
    // OpenGL answers a query about a name it no longer knows with GL_INVALID_VALUE. Reading the
    // error also clears it, so each program is judged alone.
    EXPECT_EQ(g_GL.GetError(), GLenum(GL_INVALID_VALUE)) << i << ": the program still exists";
  }
  InitOGLResources();
  ASSERT_EQ(Shader_Count(), count);
  // The rebuilt programs may get other OpenGL names, so only their being valid is checked; the
  // index is what must stay.
  for (int i = 0; i < count; ++i) EXPECT_GT(Shader_Get(i)->program, 0) << i;
  ApplyAllStates();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  FillRect(8, 8, 40, 40, kGreen);
  ExpectImage(8, 8, 40, 40, kGreen, kBlack);
}

}  // namespace

namespace {

// Rectangles inside the window, including the whole of it (a screenshot) and
// an odd number of rows, whose middle row stays in place.
TEST_F(ReadBackTest, AGrabbedRectangleComesBackTopRowFirst) {
  FillRect(0, 0, 64, 2, kRed);    // the top two rows
  FillRect(0, 2, 64, 48, kBlue);  // the rest
  // The grab reads what has been drawn, so the queued rectangles have to be submitted first.
  Graphics::Flush();
  struct Case {
    int x, y, w, h;
  };
  // Three of the four cross or touch the colour edge between rows 1 and 2, which shows the row
  // order. Case{5, 1, 2, 3} has one red row above two blue ones; upside down it would start with
  // blue. The last case is the bottom right pixel alone.
  for (const Case& c : {Case{10, 0, 3, 4}, Case{0, 0, 64, 48}, Case{5, 1, 2, 3}, Case{63, 47, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << " x " << c.h);
    int width = c.w, height = c.h, format = 0;
    uint8_t* pixels = Graphics::GrabScreenRect(64, 48, c.x, c.y, &width, &height, &format);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(format, 6);
    // These stop the test on a different size, since the copy below reads width * height * 4 bytes
    // from the buffer.
    ASSERT_EQ(width, c.w);
    ASSERT_EQ(height, c.h);
    std::vector<uint32_t> grabbed(size_t(c.w) * size_t(c.h));
    std::memcpy(grabbed.data(), pixels, grabbed.size() * 4);
    // The grabbed buffer belongs to the caller, who frees it through the engine's allocator; the
    // pixels have been copied out by now.
    QJ_MEM_FREE(pixels);
    std::vector<uint32_t> expected;
    for (int row = c.y; row < c.y + c.h; ++row)
      expected.insert(expected.end(), size_t(c.w), row < 2 ? kRed : kBlue);
    EXPECT_EQ(grabbed, expected);
  }
}

}  // namespace
