// The filter host on the real driver: a filter drawn over a surface in
// whole-target and single-layer mode, its uniforms and its sampler's state
// read back from the driver, what it leaves behind, and the temporary-surface
// pool's timeline.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefArray.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Effects/FilterHost.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Object/Event.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/Effects/EffectParamNumbers.h"
#include "tests/Files/Effects/FilterTestVertex.h"
#include "tests/Files/Surface/SurfaceFixture.h"

namespace {

// Inverts premultiplied colours (transparent stays transparent). Every
// uniform feeds a branch the driver cannot drop, so each keeps its location.
constexpr const char* kInvert = R"(#version 120
uniform sampler2D kz_BaseTexture;
uniform float kz_vTime;
uniform float kz_pTime;
uniform vec2 kz_pSurfaceDimensions;
uniform vec2 kz_pSurfaceTexelSize;
uniform vec2 kz_pCamOffset;
uniform float kz_pPreMultiplyAlpha;
uniform float g_Phase;
uniform float g_Arr[3];
uniform sampler2D g_Tex;
uniform vec2 g_TexDimensions;
uniform vec2 g_TexTexelSize;
varying vec2 v_uv;
void main() {
  vec4 c = texture2D(kz_BaseTexture, v_uv);
  float all = kz_vTime + kz_pTime + kz_pSurfaceDimensions.x + kz_pSurfaceTexelSize.x + kz_pCamOffset.x +
              kz_pPreMultiplyAlpha + g_Phase + g_Arr[0] + g_Arr[1] + g_Arr[2] + texture2D(g_Tex, v_uv).r +
              g_TexDimensions.x + g_TexTexelSize.x;
  gl_FragColor = vec4(c.a - c.rgb, c.a) + vec4(step(1e30, all));
}
)";
constexpr const char* kDefinition = R"({"name":"_filter_invert","type":"filter","parameters":[
    {"name":"g_Phase","type":"float","elements":1,"default":0,"convertValueToTimeModulated":1},
    {"name":"g_Arr","type":"float","elements":1,"arraysize":3,"defaults":[0,0,0]},
    {"name":"g_Tex","type":"sampler","elements":1,"options":"repeat"}]})";

constexpr uint32_t kBelow = 0x00C08040;  // opaque; red in the low byte

class FilterHostTest : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    EnsureTestObjectContainer();
    Shader_Init();
    const char* sources[8] = {nullptr, nullptr, kFilterTestVertex, kInvert};
    const char* attributes[] = {"in_Position", "in_Colour", "in_TextureCoord"};
    m_shader = AddShader("_filter_invert_shader", 1, sources, nullptr, nullptr, 3, attributes, 0);
    ASSERT_TRUE(Shader_Setup(m_shader)) << (m_shader->errorText != nullptr ? m_shader->errorText : "");
    g_ShaderTotal = 1;
    Effects_Manager().AddEffectInfo("_filter_invert", kDefinition);
    m_effect = Effects_Manager().CreateNewEffectInstance("_filter_invert");
    ASSERT_NE(m_effect, nullptr);
    m_host = static_cast<FilterHost*>(m_effect->m_pOwner);
    m_target = GR_Surface_Create(640, 360, -1, eTextureFormat_RGBA8);
    ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
    GR_Draw_Clear_Alpha(kBelow, 1.0f);
    ASSERT_TRUE(QJKZL_surface_reset_target());
  }
  void TearDown() override {
    Effects_Manager().Reset();
    FINALIZE_Sprite_Main();
    Shader_ResetSelection();
    Shader_Quit();
    SweepUnreachableForTest();
    SurfaceTest::TearDown();
  }
  std::vector<float> Uniform(const char* name, int count) {
    const GLSLShader* program = Shader_Get(m_shader->programIndex);
    const GLint location = g_GL.GetUniformLocation(program->program, name);
    std::vector<float> values(16, -99.0f);
    g_GL.GetUniformfv(program->program, location, values.data());
    values.resize(size_t(count));
    return values;
  }
  void SetParam(const char* name, const std::vector<double>& numbers) {
    EXPECT_TRUE(SetParamNumbers(m_effect, name, numbers));
  }
  void SetSingleLayer(bool on) {
    const uint8_t flag = on ? 1 : 0;
    m_effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &flag);
  }
  static void ExpectInverted(uint32_t before, uint32_t after) {
    for (int shift : {0, 8, 16}) {
      const int was = int((before >> shift) & 0xFF), now = int((after >> shift) & 0xFF);
      EXPECT_NEAR(now, 255 - was, 1) << "channel at bit " << shift << std::hex << " of " << before << " -> "
                                     << after;
    }
  }

  // What LayerEnd must leave as it found it.
  struct Snapshot {
    Shader* shader;
    float depth;
    qjMatrix world, view, projection;
    std::vector<uint32_t> states;
    int target;
    bool operator==(const Snapshot& o) const {
      auto same = [](const qjMatrix& a, const qjMatrix& b) { return std::equal(a.m, a.m + 16, b.m); };
      return shader == o.shader && depth == o.depth && same(world, o.world) && same(view, o.view) &&
             same(projection, o.projection) && states == o.states && target == o.target;
    }
  };
  static Snapshot Take() {
    Snapshot s{g_ActiveUserShader, GR_Depth, {}, {}, {}, {}, QJKZL_surface_get_target()};
    Graphics::GetMatrix(eMatrix_World, s.world.m);
    Graphics::GetMatrix(eMatrix_View, s.view.m);
    Graphics::GetMatrix(eMatrix_Projection, s.projection.m);
    for (int state = 1; state < eRenderState_Count; ++state)
      s.states.push_back(g_States.GetRenderState(eRenderState(state)));
    return s;
  }

  Shader* m_shader = nullptr;
  EffectInstance* m_effect = nullptr;
  FilterHost* m_host = nullptr;
  int m_target = -1;
  Setting<int> m_eventType{Current_Event_Type, EVENT_DRAW};
  Setting<int> m_eventNumber{Current_Event_Number, 0};
};

TEST(FilterTime, ASpeedBecomesAPhase) {
  struct Case {
    float value, m;
    double seconds;
    float expected;
  } cases[] = {
      {0.5f, 1, 3, 0.5f},    // fmod(3, 2) / 2
      {-0.5f, 1, 3, -0.5f},  // backwards
      {0.25f, 1, 5, 0.25f},  // fmod(5, 4) / 4
      {0.5f, 0, 3, 0.5f},    // not modulated
      {0.0f, 1, 3, 0.0f},    // no speed
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(FilterHost_TimeModulated(c.value, c.m, c.seconds), c.expected);
}

TEST_F(FilterHostTest, WholeTargetRedrawsEverythingThroughTheShaderAndRestoresTheState) {
  const uint32_t before = SurfacePixel(m_target, 100, 100);
  SetParam("g_Phase", {0.5});
  SetParam("g_Arr", {1, 2, 3});
  m_host->SetElapsedTime(3000000);
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  GR_3D_Set_Depth(5.0f);
  const Snapshot prior = Take();
  m_host->LayerEnd(0);
  EXPECT_TRUE(Take() == prior);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  ExpectInverted(before, SurfacePixel(m_target, 100, 100));
  ExpectInverted(before, SurfacePixel(m_target, 639, 359));

  EXPECT_EQ(Uniform("kz_pSurfaceDimensions", 2), (std::vector<float>{640, 360}));
  const std::vector<float> texel = Uniform("kz_pSurfaceTexelSize", 2);
  EXPECT_FLOAT_EQ(texel[0], 1.0f / 640);
  EXPECT_FLOAT_EQ(texel[1], 1.0f / 360);
  EXPECT_EQ(Uniform("kz_pPreMultiplyAlpha", 1)[0], 0.0f);
  EXPECT_EQ(Uniform("kz_vTime", 1)[0], 3.0f);
  EXPECT_FLOAT_EQ(Uniform("g_Phase", 1)[0], 0.5f);
  EXPECT_EQ(
      (std::vector<float>{Uniform("g_Arr[0]", 1)[0], Uniform("g_Arr[1]", 1)[0], Uniform("g_Arr[2]", 1)[0]}),
      (std::vector<float>{1, 2, 3}));

  SetParam("g_Phase", {-0.5});
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  m_host->LayerEnd(0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_FLOAT_EQ(Uniform("g_Phase", 1)[0], -0.5f);
  // Two passes: the picture is back as it was.
  const uint32_t twice = SurfacePixel(m_target, 100, 100);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(int((twice >> shift) & 0xFF), int((before >> shift) & 0xFF), 1);
}

// Every pixel of a surface, top row first.
std::vector<uint32_t> SurfacePixels(int id) {
  const int w = GR_Surface_Get_Width(id), h = GR_Surface_Get_Height(id);
  std::vector<uint32_t> pixels;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(id, 0, 0, w, h);
  if (bitmap == nullptr) return pixels;
  void* bits = nullptr;
  int stride = 0;
  const uint8_t* rows = static_cast<const uint8_t*>(bitmap->LockBits(0, &bits, &stride));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(rows + size_t(y) * size_t(stride));
    pixels.insert(pixels.end(), row, row + w);
  }
  bitmap->UnlockBits();
  delete bitmap;
  return pixels;
}

// The filtered picture replaces the target's whole, pixel for pixel and the
// right way up, whichever way it is copied back: a picture whose rows and
// columns all differ, some of it nearly transparent. Under an alpha test
// the copy back is the quad, which drops the pixels the test refuses, so
// those keep the picture from before the filter.
TEST_F(FilterHostTest, WholeTargetLeavesExactlyTheFilteredPicture) {
  const int w = 640, h = 360;
  std::vector<uint32_t> picture;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = x % 4 == 0 ? 0x10 : 0xFF;  // colours stay within alpha: premultiplied
      picture.push_back(uint32_t(x * 3) % (a + 1) | (uint32_t(y * 5) % (a + 1)) << 8 |
                        (uint32_t((x + y) * 7) % (a + 1)) << 16 | a << 24);
    }
  const struct {
    const char* name;
    bool alphaTest;
    int batches;  // the shader's pass, and the copy back when it is the quad
  } cases[] = {{"copied", false, 1}, {"drawn under an alpha test", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics::Surface_SetRect(picture.data(), GR_Texture_Get_Surface(GR_Surface_Get_Texture(m_target)), 0, 0,
                              w, h);
    ASSERT_TRUE(SurfacePixels(m_target) == picture);
    const uint32_t testWas = g_States.GetRenderState(eRenderState_AlphaTestEnable);
    const uint32_t refWas = g_States.GetRenderState(eRenderState_AlphaRef);
    g_States.SetRenderState(eRenderState_AlphaTestEnable, c.alphaTest ? 1 : 0);
    g_States.SetRenderState(eRenderState_AlphaRef, 0x40);
    ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
    const int batches = g_numVertexBatches;
    m_host->LayerEnd(0);
    EXPECT_EQ(g_numVertexBatches - batches, c.batches);
    ASSERT_TRUE(QJKZL_surface_reset_target());
    g_States.SetRenderState(eRenderState_AlphaTestEnable, testWas);
    g_States.SetRenderState(eRenderState_AlphaRef, refWas);

    const std::vector<uint32_t> filtered = SurfacePixels(m_target);
    ASSERT_EQ(filtered.size(), picture.size());
    size_t wrong = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
      const uint32_t was = picture[i], a = was >> 24;
      uint32_t expected = was;
      if (!c.alphaTest || a > 0x40)
        expected =
            (a - (was & 0xFF)) | (a - (was >> 8 & 0xFF)) << 8 | (a - (was >> 16 & 0xFF)) << 16 | a << 24;
      wrong += filtered[i] != expected;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(FilterHostTest, SingleLayerFiltersOnlyItsOwnLayer) {
  const uint32_t below = SurfacePixel(m_target, 5, 5);
  SetSingleLayer(true);
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  const Snapshot prior = Take();
  m_host->LayerBegin(0);
  ASSERT_GE(m_host->TempSurface(), 0);
  EXPECT_EQ(QJKZL_surface_get_target(), m_host->TempSurface());
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  FillRect(100, 100, 200, 200, 0xFFFFFFFF);  // the layer: opaque white
  m_host->LayerEnd(0);
  EXPECT_EQ(m_host->TempSurface(), -1);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, prior.states[eRenderState_AlphaBlendEnable - 1]);
  EXPECT_TRUE(Take() == prior);
  ASSERT_TRUE(QJKZL_surface_reset_target());

  EXPECT_EQ(SurfacePixel(m_target, 5, 5), below);      // untouched below
  EXPECT_EQ(SurfacePixel(m_target, 300, 300), below);  // the layer's clear parts add nothing
  const uint32_t layer = SurfacePixel(m_target, 150, 150);
  EXPECT_LE(layer & 0xFFFFFF, 0x010101u);  // white inverted
  EXPECT_EQ(Uniform("kz_pPreMultiplyAlpha", 1)[0], 1.0f);
  EXPECT_EQ(Effects_Manager().TempSurfaceCount(), 1);
}

TEST_F(FilterHostTest, OutsideDrawEventZeroNothingHappens) {
  const uint32_t before = SurfacePixel(m_target, 10, 10);
  SetSingleLayer(true);
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  {
    Setting<int> stepEvent(Current_Event_Type, EVENT_STEP);
    m_host->LayerBegin(0);
    m_host->LayerEnd(0);
  }
  {
    Setting<int> otherDraw(Current_Event_Number, 64);
    m_host->LayerBegin(0);
    m_host->LayerEnd(0);
  }
  EXPECT_EQ(m_host->TempSurface(), -1);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(SurfacePixel(m_target, 10, 10), before);
  // Whole-target mode straight into the window: nothing to read from.
  SetSingleLayer(false);
  m_host->LayerEnd(0);
  EXPECT_EQ(Effects_Manager().TempSurfaceCount(), 0);
}

// The fixture's shader under a definition that states its parameters'
// identity (the shader inverts whatever the values: a skipped pass shows).
EffectInstance* IdentityFilter() {
  Effects_Manager().AddEffectInfo("_filter_invert_identity", R"({"name":"_filter_invert","type":"filter",
      "parameters":[
        {"name":"g_Phase","type":"float","elements":1,"default":0,"identity":0,"convertValueToTimeModulated":1},
        {"name":"g_Arr","type":"float","elements":1,"arraysize":3,"defaults":[0,0,0],"identity":[0,0,0]}]})");
  return Effects_Manager().CreateNewEffectInstance("_filter_invert_identity");
}

// Whole-target mode: at the stated identity the filter takes no surface and
// draws nothing; away from it, one pass inverts the picture; back at it, the
// next frame skips again. A value the uniform would not take whole is no
// identity.
TEST_F(FilterHostTest, AFilterAtItsIdentityIsSkipped) {
  EffectInstance* effect = IdentityFilter();
  ASSERT_NE(effect, nullptr);
  auto* host = static_cast<FilterHost*>(effect->m_pOwner);
  host->SetElapsedTime(3000000);
  const struct {
    const char* name;
    std::vector<double> phase, arr;
    bool skipped;
  } cases[] = {
      {"the defaults", {0}, {0, 0, 0}, true},
      {"a speed", {0.5}, {0, 0, 0}, false},
      {"set back", {0}, {0, 0, 0}, true},
      {"an element", {0}, {0, 0, 1}, false},
      {"a negative zero", {-0.0}, {0, -0.0, 0}, true},
      {"two of three elements", {0}, {0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetParamNumbers(effect, "g_Phase", c.phase));
    ASSERT_TRUE(SetParamNumbers(effect, "g_Arr", c.arr));
    EXPECT_EQ(host->AtIdentity(), c.skipped);
    const uint32_t was = SurfacePixel(m_target, 100, 100);
    const int64_t taken = Effects_Manager().TempSurfacesTaken();
    const int batches = g_numVertexBatches;
    ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
    const Snapshot prior = Take();
    host->LayerEnd(0);
    EXPECT_TRUE(Take() == prior);
    ASSERT_TRUE(QJKZL_surface_reset_target());
    EXPECT_EQ(Effects_Manager().TempSurfacesTaken() - taken, c.skipped ? 0 : 1);
    EXPECT_EQ(g_numVertexBatches - batches, c.skipped ? 0 : 1);
    if (c.skipped)
      EXPECT_EQ(SurfacePixel(m_target, 100, 100), was);
    else
      ExpectInverted(was, SurfacePixel(m_target, 100, 100));
  }
  // A parameter not set at all leaves its uniform as it was: no identity.
  RValue unset;
  unset.kind = VALUE_UNSET;
  ASSERT_TRUE(effect->SetParamVar("g_Phase", &unset));
  EXPECT_FALSE(host->AtIdentity());
  // The fixture's definition states none: never skipped at its defaults.
  EXPECT_FALSE(m_host->AtIdentity());
}

// Single-layer mode at the identity: the layer draws straight onto the
// target, as with the effect off, and no surface is taken; what is decided
// at the layer's start holds to its end, even when the layer's drawing sets
// a parameter.
TEST_F(FilterHostTest, ASingleLayerFilterAtItsIdentityDrawsTheLayerStraight) {
  EffectInstance* effect = IdentityFilter();
  ASSERT_NE(effect, nullptr);
  auto* host = static_cast<FilterHost*>(effect->m_pOwner);
  host->SetElapsedTime(3000000);  // a speed's phase is 0 at time 0
  const uint8_t on = 1;
  effect->SetParam(kSingleLayerVar, kEffectTypeBool, 1, &on);
  const uint32_t below = SurfacePixel(m_target, 5, 5);
  const int64_t taken = Effects_Manager().TempSurfacesTaken();
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  const Snapshot prior = Take();
  host->LayerBegin(0);
  EXPECT_EQ(host->TempSurface(), -1);
  EXPECT_EQ(QJKZL_surface_get_target(), m_target);
  FillRect(100, 100, 200, 200, 0xFFFFFFFF);
  ASSERT_TRUE(SetParamNumbers(effect, "g_Phase", {0.5}));  // too late for this layer
  host->LayerEnd(0);
  EXPECT_TRUE(Take() == prior);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(Effects_Manager().TempSurfacesTaken(), taken);
  EXPECT_EQ(SurfacePixel(m_target, 5, 5), below);
  EXPECT_EQ(SurfacePixel(m_target, 150, 150) & 0xFFFFFF, 0xFFFFFFu);  // not inverted

  // The next layer sees the new value and is filtered.
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  host->LayerBegin(0);
  EXPECT_GE(host->TempSurface(), 0);
  FillRect(100, 100, 200, 200, 0xFFFFFFFF);
  host->LayerEnd(0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(Effects_Manager().TempSurfacesTaken(), taken + 1);
  EXPECT_LE(SurfacePixel(m_target, 150, 150) & 0xFFFFFF, 0x010101u);
}

TEST_F(FilterHostTest, TemporarySurfacesAreReusedByExactSizeAndFreedTwoCleanUpsAfterRelease) {
  EffectsManager& manager = Effects_Manager();
  const int a = manager.AcquireTempSurface(320, 240);
  const int b = manager.AcquireTempSurface(320, 240);
  EXPECT_NE(a, b);
  manager.ReleaseTempSurface(b);
  EXPECT_EQ(manager.AcquireTempSurface(320, 240), b);
  EXPECT_NE(manager.AcquireTempSurface(160, 120), b);

  manager.ReleaseTempSurface(a);  // at frame F
  manager.ReleaseTempSurface(a);
  const std::string warning = "Trying to release temp surface " + std::to_string(a) + " which isn't in use\n";
  EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(), warning), 1);
  manager.StepEffectsForRoom(nullptr);  // clean-up at F
  manager.StepEffectsForRoom(nullptr);  // F + 1
  EXPECT_TRUE(GR_Surface_Exists(a));
  manager.StepEffectsForRoom(nullptr);  // F + 2
  EXPECT_FALSE(GR_Surface_Exists(a));
  EXPECT_TRUE(GR_Surface_Exists(b));  // still in use
  EXPECT_EQ(manager.TempSurfaceCount(), 2);

  // A pooled surface freed elsewhere is never handed out again.
  manager.ReleaseTempSurface(b);
  GR_Surface_Free(b, false);
  EXPECT_NE(manager.AcquireTempSurface(320, 240), b);
}

TEST_F(FilterHostTest, ASamplerParameterGetsItsSpritesTextureAndSize) {
  Sprite_Init();
  const int sprite = Sprite_AddEmpty();
  std::vector<uint8_t> pixels(8 * 4 * 4, 0xFF);
  ASSERT_TRUE(Sprite_Data(sprite)->LoadFromData(pixels.data(), 8, 4, 1, false, false, false, 0, 0, true));
  SetParam("g_Tex", {double(sprite)});
  ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
  m_host->LayerEnd(0);
  ASSERT_TRUE(QJKZL_surface_reset_target());
  EXPECT_EQ(Uniform("g_TexDimensions", 2), (std::vector<float>{8, 4}));
  EXPECT_EQ(Uniform("g_TexTexelSize", 2), (std::vector<float>{0.125f, 0.25f}));
}

// What a sampler parameter's stage held at each draw of the filter: the
// texture bound there and that texture's own addressing and filtering, read
// from the driver as the draw is made.
struct StageAtDraw {
  GLint texture = 0, wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
};
struct StageWatch {
  int stage = -1;
  std::vector<StageAtDraw> draws;
  void (*draw)(GLenum, GLint, GLsizei) = nullptr;
  void (*getParameter)(GLenum, GLenum, GLint*) = nullptr;
};
StageWatch& Watch() {
  static StageWatch watch;
  return watch;
}
void WatchedDrawArrays(GLenum mode, GLint first, GLsizei count) {
  StageWatch& watch = Watch();
  GLint unit = 0;
  g_GL.GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  g_GL.ActiveTexture(GLenum(GL_TEXTURE0 + watch.stage));
  StageAtDraw seen;
  g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &seen.texture);
  watch.getParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &seen.wrapS);
  watch.getParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &seen.wrapT);
  watch.getParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &seen.minFilter);
  watch.getParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &seen.magFilter);
  g_GL.ActiveTexture(GLenum(unit));
  watch.draws.push_back(seen);
  watch.draw(mode, first, count);
}

// A sampler parameter's "repeat" and "filter" options are what the driver
// samples its sprite with when the filter draws, each on its own and
// together, and their absence clamps and takes the nearest texel.
TEST_F(FilterHostTest, ASamplerParametersOptionsAreItsTexturesStateWhenTheFilterDraws) {
  Sprite_Init();
  const int sprite = Sprite_AddEmpty();
  std::vector<uint8_t> pixels(8 * 4 * 4, 0xFF);
  ASSERT_TRUE(Sprite_Data(sprite)->LoadFromData(pixels.data(), 8, 4, 1, false, false, false, 0, 0, true));
  const TextureTableEntry* entry =
      GR_Texture_Get(Sprite_Data(sprite)->FrameTextureId(0), false, false, false, true);
  ASSERT_NE(entry, nullptr);
  StageWatch& watch = Watch();
  watch.getParameter =
      reinterpret_cast<void (*)(GLenum, GLenum, GLint*)>(SDL_GL_GetProcAddress("glGetTexParameteriv"));
  ASSERT_NE(watch.getParameter, nullptr);
  watch.stage = Shader_Get_Sampler_Index(m_shader->programIndex, "g_Tex");
  ASSERT_GE(watch.stage, 1);  // stage 0 holds the picture filtered

  const struct {
    const char* options;
    GLint wrap, filter;
  } cases[] = {{"repeat|filter", GL_REPEAT, GL_LINEAR}, {"filter|repeat", GL_REPEAT, GL_LINEAR},
               {"repeat", GL_REPEAT, GL_NEAREST},       {"filter", GL_CLAMP_TO_EDGE, GL_LINEAR},
               {"", GL_CLAMP_TO_EDGE, GL_NEAREST},      {"mirror|filter", GL_CLAMP_TO_EDGE, GL_LINEAR}};
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("options \"") + c.options + "\"");
    const std::string key = "_filter_sampler_case_" + std::to_string(made++);
    // The definition's own name names the shader: the fixture's.
    Effects_Manager().AddEffectInfo(
        key.c_str(), (std::string(R"({"name":"_filter_invert","type":"filter","parameters":[)") +
                      R"({"name":"g_Tex","type":"sampler","elements":1,"options":")" + c.options + R"("}]})")
                         .c_str());
    EffectInstance* effect = Effects_Manager().CreateNewEffectInstance(key.c_str());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(SetParamNumbers(effect, "g_Tex", {double(sprite)}));
    auto* host = static_cast<FilterHost*>(effect->m_pOwner);
    watch.draws.clear();
    watch.draw = g_GL.DrawArrays;
    g_GL.DrawArrays = WatchedDrawArrays;
    ASSERT_TRUE(QJKZL_surface_set_target(m_target, -1));
    host->LayerEnd(0);
    ASSERT_TRUE(QJKZL_surface_reset_target());
    g_GL.DrawArrays = watch.draw;
    // The filter's own draw is the one with the sprite on the stage.
    const auto drawn = std::find_if(watch.draws.begin(), watch.draws.end(), [&](const StageAtDraw& seen) {
      return seen.texture == GLint(entry->texture->m_GLTexture);
    });
    ASSERT_NE(drawn, watch.draws.end()) << "the sprite was never on its stage at a draw";
    EXPECT_EQ(drawn->wrapS, c.wrap);
    EXPECT_EQ(drawn->wrapT, c.wrap);
    EXPECT_EQ(drawn->minFilter, c.filter);
    EXPECT_EQ(drawn->magFilter, c.filter);
  }
}

}  // namespace
