// A depth and stencil clear of a render target is left out while the target
// is known to hold those values already; everything that may write or
// remake them makes the next clear go ahead, and the pixels stay the same.
#include <vector>

#include "Files/OpenGL/GLFramebufferRecords.h"
#include "Files/OpenGL/GLPixelTransfer.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTargetPool.h"
#include "OpenGLFixtures.h"

namespace {

constexpr int kSize = 16;
constexpr int kDepthStencil = kClearDepth | kClearStencil;
constexpr double kColourBit = GL_COLOR_BUFFER_BIT, kDepthBit = GL_DEPTH_BUFFER_BIT,
                 kStencilBit = GL_STENCIL_BUFFER_BIT;

// Engine codes.
constexpr uint32_t kAlways = 8, kKeep = 1, kReplace = 3;

class ClearedDepthTest : public RecordedGLTest {
 protected:
  void SetUp() override {
    RecordedGLTest::SetUp();
    g_SupportPackedDepthStencil = true;
    pushRenderBufferStack();
    bindFBO(0, 800, 600);
    colour = Graphics::CreateTexture(kSize, kSize, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
    depth = Graphics::CreateTexture(kSize, kSize, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
    other = Graphics::CreateTexture(kSize, kSize, 0, eTextureFlags_DepthBuffer, eTextureFormat_Depth);
  }
  void TearDown() override {
    Graphics::FreeTexture(colour);
    Graphics::FreeTexture(depth);
    Graphics::FreeTexture(other);
    GLTargetPool_Empty();
    RecordedGLTest::TearDown();
  }
  // The target set, the whole of it in the viewport and scissor rectangle.
  static void SetTarget(Texture* colour, Texture* depth) {
    ASSERT_TRUE(Graphics::SaveRenderTarget());
    ASSERT_TRUE(Graphics::SetRenderTarget(0, colour, depth));
    Graphics::SetViewPort(0, 0, kSize, kSize);
    Graphics::ScissorRect(0, 0, kSize, kSize);
  }
  // The buffers of each glClear made since the calls were last cleared.
  static std::vector<double> Clears() {
    std::vector<double> masks;
    for (const GLCall& call : RecordingGL_Calls("Clear")) masks.push_back(call.args[0]);
    return masks;
  }
  static void DrawWith(std::vector<std::pair<eRenderState, uint32_t>> states) {
    for (const auto& [state, value] : states) g_States.SetRenderState(state, value);
    Request(kPrimTriangleList, nullptr, 3);
    VertexBatch_Flush();
    ApplyAllStates();
  }

 public:
  Texture* colour = nullptr;
  Texture* depth = nullptr;
  Texture* other = nullptr;
};

// The target cleared whole to depth 1 and stencil 0, then `between`, then
// cleared again with `flags`: which buffers that second clear still clears.
TEST_F(ClearedDepthTest, ASecondClearGoesAheadOnlyForWhatMayHaveChanged) {
  struct Case {
    const char* name;
    void (*between)(ClearedDepthTest* test);
    int flags;
    float depth;
    int stencil;
    std::vector<double> clears;  // masks of the second clear's glClear calls
  };
  const std::vector<double> none;
  const std::vector<double> both{kDepthBit + kStencilBit};
  const Case cases[] = {
      {"nothing", [](ClearedDepthTest*) {}, kDepthStencil, 1.0f, 0, none},
      {"nothing, colour too", [](ClearedDepthTest*) {}, kDepthStencil | kClearColour, 1.0f, 0, {kColourBit}},
      {"another depth value", [](ClearedDepthTest*) {}, kDepthStencil, 0.5f, 0, {kDepthBit}},
      {"another stencil value", [](ClearedDepthTest*) {}, kDepthStencil, 1.0f, 3, {kStencilBit}},
      {"a draw without depth or stencil tests",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_ZWriteEnable, 1}});
       },
       kDepthStencil, 1.0f, 0, none},
      {"a draw with the depth test but no depth writes",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_ZTestEnable, 1}, {eRenderState_ZWriteEnable, 0}});
       },
       kDepthStencil, 1.0f, 0, none},
      {"a draw writing depth",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_ZTestEnable, 1}, {eRenderState_ZWriteEnable, 1}});
       },
       kDepthStencil, 1.0f, 0, both},
      {"a draw with the stencil test keeping every value",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_StencilEnable, 1}, {eRenderState_StencilPass, kKeep}});
       },
       kDepthStencil, 1.0f, 0, none},
      {"a draw replacing stencil values",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_StencilEnable, 1},
                   {eRenderState_StencilFunc, kAlways},
                   {eRenderState_StencilPass, kReplace}});
       },
       kDepthStencil, 1.0f, 0, both},
      {"a draw replacing stencil values under a zero write mask",
       [](ClearedDepthTest*) {
         DrawWith({{eRenderState_StencilEnable, 1},
                   {eRenderState_StencilPass, kReplace},
                   {eRenderState_StencilWriteMask, 0}});
       },
       kDepthStencil, 1.0f, 0, none},
      {"a device name freed", [](ClearedDepthTest*) { GLFramebufferRecords_NamesFreed(); }, kDepthStencil,
       1.0f, 0, both},
      {"depth set from the CPU",
       [](ClearedDepthTest* test) {
         const std::vector<float> values(kSize * kSize, 1.0f);
         GL_SurfaceSetDepth(values.data(), test->depth);
       },
       kDepthStencil, 1.0f, 0, both},
      {"part of the target cleared to another depth",
       [](ClearedDepthTest*) {
         Graphics::SetViewPort(0, 0, kSize / 2, kSize);
         Graphics::Clear(0, 0.5f, 0, kClearDepth);
         Graphics::SetViewPort(0, 0, kSize, kSize);
       },
       kDepthStencil, 1.0f, 0, both},
      {"the target reset and set again, as every frame does",
       [](ClearedDepthTest* test) {
         ASSERT_TRUE(Graphics::RestoreRenderTarget());
         SetTarget(test->colour, test->depth);
       },
       kDepthStencil, 1.0f, 0, none},
      {"another depth texture attached",
       [](ClearedDepthTest* test) {
         ASSERT_TRUE(Graphics::RestoreRenderTarget());
         SetTarget(test->colour, test->other);
       },
       kDepthStencil, 1.0f, 0, both},
      {"another target's depth cleared",
       [](ClearedDepthTest* test) {
         ASSERT_TRUE(Graphics::RestoreRenderTarget());
         Graphics::Clear(0, 1.0f, 0, kDepthStencil);  // the window's
         SetTarget(test->colour, test->depth);
       },
       kDepthStencil, 1.0f, 0, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTarget(colour, depth);
    RecordingGL_ClearCalls();
    Graphics::Clear(0, 1.0f, 0, kDepthStencil);
    EXPECT_EQ(Clears(), both);  // nothing known before the case
    c.between(this);
    RecordingGL_ClearCalls();
    Graphics::Clear(0xFF00FF00, c.depth, c.stencil, c.flags);
    EXPECT_EQ(Clears(), c.clears);
    ASSERT_TRUE(Graphics::RestoreRenderTarget());
    GLFramebufferRecords_NamesFreed();  // the next case starts from nothing known
  }
}

// The window's depth and stencil are never taken for known: after a swap
// they are undefined.
TEST_F(ClearedDepthTest, TheWindowsClearsAllGoAhead) {
  Graphics::SetViewPort(0, 0, 800, 600);
  for (int i = 0; i < 2; ++i) {
    RecordingGL_ClearCalls();
    Graphics::Clear(0, 1.0f, 0, kDepthStencil);
    EXPECT_EQ(Clears(), std::vector<double>{kDepthBit + kStencilBit});
  }
}

}  // namespace
