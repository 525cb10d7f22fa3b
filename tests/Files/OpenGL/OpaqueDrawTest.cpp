// Textured draws whose every fragment has alpha 1 skip a blend that would
// write them as they are: when they may, and that the pixels stay the same.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "OpenGLFixtures.h"

namespace {

constexpr double kBlend = GL_BLEND;

// Engine blend codes.
constexpr uint32_t kZero = 1, kOne = 2, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColour = 9;
constexpr uint32_t kAdd = 0, kSubtract = 2, kMax = 4;

void UsualAlphaBlend() {
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  g_States.SetRenderState(eRenderState_SrcBlend, kSrcAlpha);
  g_States.SetRenderState(eRenderState_DestBlend, kInvSrcAlpha);
  g_States.SetRenderState(eRenderState_SrcBlendAlpha, kSrcAlpha);
  g_States.SetRenderState(eRenderState_DestBlendAlpha, kInvSrcAlpha);
  g_States.SetRenderState(eRenderState_BlendOp, kAdd);
  g_States.SetRenderState(eRenderState_BlendOpAlpha, kAdd);
}

// A 4 x 4 RGBA texture of opaque texels but for `holes` texels of alpha 254.
Texture* Texels(int holes) {
  std::vector<uint8_t> pixels(4 * 4 * 4, 0xC0);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  for (int i = 0; i < holes; ++i) pixels[size_t(15 - i) * 4 + 3] = 0xFE;
  return Graphics::CreateTextureFromData(pixels.data(), int(pixels.size()), 4, 4, nullptr,
                                         eTextureFormat_RGBA8, 0);
}

using OpaqueDrawTest = RecordedGLTest;

// Whether the batch's draw ran with GL_BLEND switched off around it and back
// on after it (and nothing else touched GL_BLEND in between).
bool DrawnUnblended() {
  const std::vector<GLCall>& calls = RecordingGL().calls;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name != "DrawArrays") continue;
    return i > 0 && i + 1 < calls.size() && calls[i - 1].name == "Disable" &&
           calls[i - 1].args[0] == kBlend && calls[i + 1].name == "Enable" && calls[i + 1].args[0] == kBlend;
  }
  ADD_FAILURE() << "nothing drawn";
  return false;
}

TEST_F(OpaqueDrawTest, TheBlendIsSkippedOnlyWhenEveryFragmentIsOpaqueAndTheBlendWritesItAsItIs) {
  struct Case {
    const char* name;
    int holes;              // texels of alpha 254
    uint32_t vertexColour;  // of the fourth vertex; the others are opaque white
    void (*states)();       // after the usual alpha blend
    bool unblended;
  };
  const Case cases[] = {
      {"opaque texels and vertices, the usual blend", 0, 0xFFFFFFFF, [] {}, true},
      {"tinted, alpha 255", 0, 0xFF2080C0, [] {}, true},
      {"one vertex of alpha 254", 0, 0xFEFFFFFF, [] {}, false},
      {"one texel of alpha 254", 1, 0xFFFFFFFF, [] {}, false},
      {"one-zero blend", 0, 0xFFFFFFFF,
       [] {
         g_States.SetRenderState(eRenderState_SrcBlend, kOne);
         g_States.SetRenderState(eRenderState_DestBlend, kZero);
       },
       true},
      {"additive blend", 0, 0xFFFFFFFF, [] { g_States.SetRenderState(eRenderState_DestBlend, kOne); }, false},
      {"multiplying blend", 0, 0xFFFFFFFF,
       [] { g_States.SetRenderState(eRenderState_SrcBlend, kDestColour); }, false},
      {"alpha added to the target's", 0, 0xFFFFFFFF,
       [] { g_States.SetRenderState(eRenderState_DestBlendAlpha, kOne); }, false},
      {"subtracting equation", 0, 0xFFFFFFFF,
       [] { g_States.SetRenderState(eRenderState_BlendOp, kSubtract); }, false},
      {"alpha by the larger", 0, 0xFFFFFFFF, [] { g_States.SetRenderState(eRenderState_BlendOpAlpha, kMax); },
       false},
      {"blending off", 0, 0xFFFFFFFF, [] { g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture* texture = Texels(c.holes);
    UsualAlphaBlend();
    c.states();
    VertexBatch_Flush();  // the states in force
    auto* v = static_cast<TexturedVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, texture, 24, 6));
    for (int i = 0; i < 6; ++i)
      v[i] = TexturedVertex{float(i), 0, 0, i == 3 ? c.vertexColour : 0xFFFFFFFF, 0, 0};
    RecordingGL_ClearCalls();
    VertexBatch_Flush();
    EXPECT_EQ(DrawnUnblended(), c.unblended);
    Graphics::FreeTexture(texture);
    ApplyAllStates();
  }
}

// The colours are read four at a time in blocks of 64: one vertex of alpha
// 254 anywhere in a long batch, the vertices after the last whole step
// included, keeps the blend.
TEST_F(OpaqueDrawTest, OneVertexOfAlpha254AnywhereInALongBatchKeepsTheBlend) {
  constexpr int kCount = 141;  // two blocks, then three steps of four and one vertex
  const int places[] = {-1, 0, 1, 3, 4, 63, 64, 65, 127, 128, 131, 139, 140};
  for (const int place : places) {
    SCOPED_TRACE(place < 0 ? std::string("none") : "vertex " + std::to_string(place));
    Texture* texture = Texels(0);
    UsualAlphaBlend();
    VertexBatch_Flush();
    auto* v = static_cast<TexturedVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, texture, 24, kCount));
    for (int i = 0; i < kCount; ++i)
      v[i] = TexturedVertex{float(i % 9), float(i / 9), 0, i == place ? 0xFEFFFFFFu : 0xFF2080C0u, 0, 0};
    RecordingGL_ClearCalls();
    VertexBatch_Flush();
    EXPECT_EQ(DrawnUnblended(), place < 0);
    Graphics::FreeTexture(texture);
    ApplyAllStates();
  }
}

TEST_F(OpaqueDrawTest, ATextureWrittenAfterItsUploadIsNoLongerTakenForOpaque) {
  struct Case {
    const char* name;
    void (*write)(Texture* t);
  };
  const Case cases[] = {
      {"pixels set into it",
       [](Texture* t) {
         const uint8_t pixel[4] = {0xC0, 0xC0, 0xC0, 0xFF};
         GL_SurfaceSetRect(pixel, t, 0, 0, 1, 1);
       }},
      {"a region sent again", [](Texture* t) { EXPECT_TRUE(Graphics::UpdateRegion(t, 0, 0, 2, 2)); }},
      {"made a render target", [](Texture* t) { _SetupRenderTargetFBO(t, 4, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture* texture = Texels(0);
    Graphics::SetTexture(0, texture);
    ASSERT_NE(texture->m_Flags & kTexFlag_Opaque, 0u);
    c.write(texture);
    EXPECT_EQ(texture->m_Flags & kTexFlag_Opaque, 0u);
    Graphics::FreeTexture(texture);
  }
}

// The same entry drawn over the same background, once from an opaque page
// (no blend) and once from a page that differs only in a texel the draw
// never samples (blended): every pixel the same, byte for byte.
class OpaqueDrawPixels : public RealGLPagesTest {
 protected:
  // A 16 x 16 page of varied opaque colours; `hole` makes its last texel
  // alpha 0. The entries drawn below sample only its first 8 x 8.
  static int Page(bool hole) {
    std::vector<uint32_t> pixels(16 * 16);
    for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | (i * 0x9E3779u & 0xFFFFFFu);
    if (hole) pixels.back() &= 0x00FFFFFFu;
    return GR_Texture_Create_And_Fill(16, 16, reinterpret_cast<const uint8_t*>(pixels.data()),
                                      unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  }
  // Stripes of half-transparent colours under the draws.
  static void Background() {
    Graphics::Clear(0xFF103050, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
    for (int x = 0; x < GLHarness_Width(); x += 6) FillRect(float(x), 0, float(x + 3), 48, 0x80F0A040u);
  }
  static std::vector<uint32_t> Window() {
    Graphics::Flush();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < GLHarness_Height(); ++y)
      for (int x = 0; x < GLHarness_Width(); ++x) pixels.push_back(GLHarness_Pixel(x, y));
    return pixels;
  }
};

TEST_F(OpaqueDrawPixels, DrawingAnOpaquePageWithoutTheBlendLeavesTheBlendedPixels) {
  const int opaque = Page(false), holed = Page(true);
  struct Case {
    const char* name;
    float x, y, xscale, yscale, angle;
    uint32_t colour;
    float alpha = 1;
  };
  const Case cases[] = {
      {"in place", 4, 4, 1, 1, 0, 0xFFFFFF},
      {"fractional place", 10.25f, 7.5f, 1, 1, 0, 0xFFFFFF},
      {"scaled", 3.5f, 2, 2.5f, 1.75f, 0, 0xFFFFFF},
      {"mirrored", 40, 20, -3, 2, 0, 0xFFFFFF},
      {"turned", 30, 10, 2, 2, 33, 0xFFFFFF},
      {"tinted", 12, 12, 3, 3, 0, 0x2080C0},
      {"half transparent", 12, 12, 3, 3, 0, 0xFFFFFF, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> drawn[2];
    for (int i = 0; i < 2; ++i) {
      QJTPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(i == 0 ? opaque : holed)};
      Background();
      UsualAlphaBlend();
      ASSERT_TRUE(GR_Texture_Draw(&entry, 4, 4, c.x, c.y, c.xscale, c.yscale, c.angle, c.colour, c.alpha));
      drawn[i] = Window();
      g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    }
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_NE(drawn[0], (Background(), Window()));  // the entry was drawn
  }
}

}  // namespace
