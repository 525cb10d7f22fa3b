// An opaque colour over the viewport, cleared instead of drawn where the
// states allow: read back, it leaves exactly the pixels the quad leaves.
#include <functional>
#include <vector>

#include "OpenGLFixtures.h"

namespace {

using ViewportFillTest = RealGLTest;

// The fill has alpha 0xFF, and its red, green and blue each differ from kUnder's, so a filled
// pixel shows even when a single channel is written.
constexpr uint32_t kFill = 0xFF3366CC;
constexpr uint32_t kUnder = 0xFF204080;

// The quad the room drawing draws for a background colour: clip space,
// every matrix identity.
void DrawFillQuad(uint32_t colour) {
  // With identity matrices the corners at -1 and 1 fall on the edges of whatever viewport is set,
  // so the quad covers it at any size.
  qjMatrix identity;
  qjMatrix::SetIdentity(&identity);
  for (int slot : {eMatrix_World, eMatrix_View, eMatrix_Projection}) Graphics::SetMatrix(slot, identity.m);
  auto* v = static_cast<ColourVertex*>(VertexBatch_AllocVerts(kPrimTriangleStrip, nullptr, 16, 4));
  v[0] = {-1, -1, 1, colour};
  v[1] = {-1, 1, 1, colour};
  v[2] = {1, -1, 1, colour};
  v[3] = {1, 1, 1, colour};
  Graphics::Flush();
}

// Flushes what is still queued before reading. The rows come in GL's order, which does not matter
// because the results are compared only with each other.
std::vector<uint32_t> WindowPixels() {
  Graphics::Flush();
  std::vector<uint32_t> pixels(size_t(GLHarness_Width()) * size_t(GLHarness_Height()));
  g_GL.ReadPixels(0, 0, GLHarness_Width(), GLHarness_Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void SetState(eRenderState state, uint32_t value) { g_States.SetRenderState(state, value); }

// Pass 0 draws the quad as the reference; pass 1 asks for the fill and draws the quad only when
// that is refused. Both passes start from the same window and states.
TEST_F(ViewportFillTest, AFillClearsOnlyWhereTheQuadWouldLeaveTheSamePixels) {
  const struct {
    const char* name;
    std::function<void()> states;
    int scissor[4];  // window coordinates from the top left
    bool cleared;
  } cases[] = {
      {"blending off", [] {}, {4, 4, 16, 16}, true},
      {"the default blend", [] { SetState(eRenderState_AlphaBlendEnable, 1); }, {4, 4, 16, 16}, true},
      {"a scissor wider than the viewport", [] {}, {0, 0, 64, 48}, true},
      {"a scissor outside the viewport", [] {}, {40, 0, 8, 8}, true},
      {"the red channel only", [] { SetState(eRenderState_ColourWriteEnable, 1); }, {4, 4, 16, 16}, true},
      {"adding",
       [] {
         // Adding makes the result depend on the pixel beneath, which a clear would replace.
         SetState(eRenderState_AlphaBlendEnable, 1);
         SetState(eRenderState_SrcBlend, 2);
         SetState(eRenderState_DestBlend, 2);
       },
       {4, 4, 16, 16},
       false},
      {"a separate alpha blend",
       [] {
         SetState(eRenderState_AlphaBlendEnable, 1);
         SetState(eRenderState_SeparateAlphaBlendEnable, 1);
         SetState(eRenderState_DestBlendAlpha, 2);
       },
       {4, 4, 16, 16},
       false},
      {"the stencil test", [] { SetState(eRenderState_StencilEnable, 1); }, {4, 4, 16, 16}, false},
      {"the depth test", [] { SetState(eRenderState_ZTestEnable, 1); }, {4, 4, 16, 16}, false},
      {"the alpha test", [] { SetState(eRenderState_AlphaTestEnable, 1); }, {4, 4, 16, 16}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> results[2];
    for (int filled = 0; filled < 2; ++filled) {
      g_States.SaveStates();
      // The clear runs under a viewport of the whole window, so that pixels outside the later 32 x
      // 24 one also start as kUnder.
      Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
      Graphics::Clear(kUnder, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
      Graphics::SetViewPort(0, 0, 32, 24);  // the top-left quarter
      Graphics::ScissorRect(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
      c.states();
      if (filled == 1) {
        EXPECT_EQ(Graphics::FillViewportOpaque(kFill), c.cleared);
        if (!c.cleared) DrawFillQuad(kFill);
      } else {
        DrawFillQuad(kFill);
      }
      results[filled] = WindowPixels();
      g_States.RestoreStates(false);
      Graphics::Flush();
    }
    EXPECT_EQ(results[1], results[0]);
    // Only the scissor outside the viewport leaves the window as it was.
    const bool untouched = results[0] == std::vector<uint32_t>(results[0].size(), results[0][0]);
    // A scissor starting at x 40 misses a viewport 32 wide, so the window stays one colour; those
    // starting at 0 or 4 let some pixels change.
    EXPECT_EQ(untouched, c.scissor[0] >= 32);
  }
}

TEST_F(ViewportFillTest, ATranslucentColourAUserProgramOrTheManualClearAreNeverCleared) {
  EXPECT_FALSE(Graphics::FillViewportOpaque(0xFE3366CC));
  g_bManualClear = true;
  EXPECT_FALSE(Graphics::FillViewportOpaque(kFill));
  g_bManualClear = false;
  const int program =
      Shader_Add("attribute vec3 in_Position; void main() { gl_Position = vec4(in_Position, 1.0); }",
                 "void main() { gl_FragColor = vec4(1.0); }", nullptr, nullptr, 0, nullptr);
  // Without a valid program the refusal below would prove nothing, so the test stops here.
  ASSERT_GE(program, 0);
  Shader_SetM(program);
  EXPECT_FALSE(Graphics::FillViewportOpaque(kFill));
  // With the program taken off and the manual clear off, the same colour is accepted, which ties
  // the refusals above to the conditions set there.
  Shader_SetM(-1);
  EXPECT_TRUE(Graphics::FillViewportOpaque(kFill));
}

}  // namespace
