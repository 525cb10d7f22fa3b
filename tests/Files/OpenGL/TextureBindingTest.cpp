// Binding textures to stages: the blank texture for null, skipped repeats,
// the per-texture sampler cache and the refusal to sample the target being
// drawn into.
#include <string>

#include "Files/OpenGL/GLRenderTargets.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"

namespace {

// Binds textures to stages on a recorded GL driver and checks two things: the calls that went out
// and the texture each stage is recorded as holding in _pLastTexture. Creating a texture and
// binding it both add to the same call log, so the log is cleared between the setup and the step
// being counted. Sampler changes go through SetSampler, which flushes at once so that they reach
// the texture bound at that moment and not a later one.
class TextureBindingTest : public RecordedGLTest {
 protected:
  static Texture* Solid(int w = 4, int h = 4) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x40);
    return Graphics::CreateTextureFromData(pixels.data(), int(pixels.size()), w, h, nullptr,
                                           eTextureFormat_RGBA8, 0);
  }
  static void SetSampler(int stage, eSamplerState state, uint32_t value) {
    g_States.SetSamplerState(stage, state, value);
    Graphics::Flush();
  }
};

TEST_F(TextureBindingTest, NullBindsTheBlankTextureOnceAndItIsOpaqueWhite) {
  ASSERT_NE(g_pBlankTexture, nullptr);
  EXPECT_EQ(g_pBlankTexture->m_Width, 16);
  EXPECT_EQ(g_pBlankTexture->m_Height, 16);
  // Four bytes a pixel, all 0xFF: white in colour and full in alpha.
  for (int i = 0; i < 16 * 16 * 4; ++i) ASSERT_EQ(g_pBlankTexture->m_pPixels[i], 0xFF);

  Graphics::SetTexture(0, nullptr);
  auto binds = RecordingGL_Calls("BindTexture");
  ASSERT_EQ(binds.size(), 1u);
  // The log keeps arguments as doubles, and the second argument of BindTexture is the texture
  // name.
  EXPECT_EQ(binds[0].args[1], double(g_pBlankTexture->m_GLTexture));
  EXPECT_EQ(_pLastTexture[0], g_pBlankTexture);

  RecordingGL_ClearCalls();
  Graphics::SetTexture(0, nullptr);
  // The whole log is empty, so a repeat does not even select the texture unit.
  EXPECT_TRUE(RecordingGL().calls.empty());
}

TEST_F(TextureBindingTest, RepeatedBindsOfAStageCostNothing) {
  Texture* t = Solid();
  Graphics::SetTexture(3, t);
  RecordingGL_ClearCalls();
  Graphics::SetTexture(3, t);
  EXPECT_TRUE(RecordingGL().calls.empty());
  // Another stage holds nothing yet: it binds, and only its unit changes.
  Graphics::SetTexture(4, t);
  EXPECT_EQ(RecordingGL_Count("ActiveTexture"), 1);
  EXPECT_EQ(RecordingGL_Count("BindTexture"), 1);
  Graphics::FreeTexture(t);
}

TEST_F(TextureBindingTest, ChangingOneSamplerSettingReappliesOnlyThatParameter) {
  // `value` is what the sampler state is given; `parameter` and `glValue` are what the driver
  // should then be sent.
  struct Case {
    const char* name;
    eSamplerState state;
    uint32_t value;
    GLenum parameter;
    GLenum glValue;
  };
  const Case cases[] = {
      // Away from the defaults (linear, clamped).
      {"mag", eSamplerState_MagFilter, 0, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
      {"min", eSamplerState_MinFilter, 0, GL_TEXTURE_MIN_FILTER, GL_NEAREST},
      {"wrap u", eSamplerState_AddressU, 0, GL_TEXTURE_WRAP_S, GL_REPEAT},
      {"wrap v", eSamplerState_AddressV, 0, GL_TEXTURE_WRAP_T, GL_REPEAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplyAllStates();
    Texture* first = Solid();
    Texture* second = Solid();
    // Binding both textures first gives each one the current settings. The change below then
    // reaches only `second`, leaving `first` out of date in exactly one parameter when it is bound
    // again.
    Graphics::SetTexture(0, first);
    Graphics::SetTexture(0, second);
    SetSampler(0, c.state, c.value);  // applied to the texture bound now
    RecordingGL_ClearCalls();
    Graphics::SetTexture(0, first);
    const auto parameters = RecordingGL_Calls("TexParameterf");
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].args,
              (std::vector<double>{GL_TEXTURE_2D, double(c.parameter), double(c.glValue)}));

    // Nothing changed since: binding back and forth sends no parameter.
    RecordingGL_ClearCalls();
    Graphics::SetTexture(0, second);
    Graphics::SetTexture(0, first);
    EXPECT_EQ(RecordingGL_Count("TexParameterf"), 0);
    Graphics::FreeTexture(first);
    Graphics::FreeTexture(second);
  }
}

TEST_F(TextureBindingTest, AChainUsesTheMipFilterTableAndTheLevelLimits) {
  SetSampler(0, eSamplerState_MipEnable, eMipEnable_All);
  SetSampler(0, eSamplerState_MinFilter, 0);
  SetSampler(0, eSamplerState_MipFilter, 1);
  Texture* t = Solid(8, 8);
  RecordingGL_ClearCalls();
  Graphics::SetTexture(0, t);
  ASSERT_NE(t->m_Flags & kTexFlag_HasMips, 0u);
  std::map<double, double> sent;
  // Keyed by parameter name, so a parameter sent twice would keep its last value.
  for (const GLCall& call : RecordingGL_Calls("TexParameterf")) sent[call.args[1]] = call.args[2];
  // Minifying filter 0 picks the nearest texel within a level, while mip filter 1 blends between
  // levels.
  EXPECT_EQ(sent[GL_TEXTURE_MIN_FILTER], GL_NEAREST_MIPMAP_LINEAR);
  EXPECT_EQ(sent.count(GL_TEXTURE_MIN_LOD), 1u);
  EXPECT_EQ(sent.count(GL_TEXTURE_MAX_LOD), 1u);
  EXPECT_EQ(sent.count(GL_TEXTURE_LOD_BIAS), 1u);

  RecordingGL_ClearCalls();
  SetSampler(0, eSamplerState_MinFilter, 2);  // anisotropic minifies linearly
  const auto parameters = RecordingGL_Calls("TexParameterf");
  // The mip filter is still 1, so only the part within a level changes, and both settings travel
  // in the single minifying parameter.
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters[0].args[2], GL_LINEAR_MIPMAP_LINEAR);
  Graphics::FreeTexture(t);
}

TEST_F(TextureBindingTest, TheTargetBeingDrawnIntoIsNotBound) {
  pushRenderBufferStack();
  // Framebuffer 0 is the window, here 800 x 600, which the restore below goes back to.
  bindFBO(0, 800, 600);
  Texture* target = Graphics::CreateTexture(32, 32, 0, eTextureFlags_RenderTarget, eTextureFormat_RGBA8);
  Texture* other = Solid();
  // A different texture is put on the stage first, so that a refused bind can be seen to leave the
  // old one in place instead of clearing the stage.
  Graphics::SetTexture(1, other);
  ASSERT_TRUE(Graphics::SaveRenderTarget());
  ASSERT_TRUE(Graphics::SetRenderTarget(0, target, nullptr));
  console.lines.clear();
  RecordingGL_ClearCalls();
  Graphics::SetTexture(1, target);
  ASSERT_EQ(console.lines.size(), 1u);
  // Finding the text at position 0 tests only how the line starts; whatever follows is not
  // checked.
  EXPECT_EQ(console.lines[0].rfind("Trying to set texture that is also bound as surface2 - bailing...", 0),
            0u);
  EXPECT_EQ(_pLastTexture[1], other);
  EXPECT_EQ(RecordingGL_Count("BindTexture"), 0);

  ASSERT_TRUE(Graphics::RestoreRenderTarget());
  Graphics::SetTexture(1, target);  // no longer the target
  EXPECT_EQ(_pLastTexture[1], target);
  Graphics::FreeTexture(target);
  Graphics::FreeTexture(other);
}

TEST_F(TextureBindingTest, ResettingTheStagesBindsEveryRecordAgain) {
  Texture* t = Solid();
  Graphics::SetTexture(0, t);
  Graphics::SetTexture(2, nullptr);
  RecordingGL_ClearCalls();
  ResetCurrentTextures();
  const auto binds = RecordingGL_Calls("BindTexture");
  // Stages that were never given a texture are bound too. The calls come in stage order, which
  // lets the index into `binds` serve as the stage number.
  ASSERT_EQ(binds.size(), size_t(kTextureStages));
  EXPECT_EQ(binds[0].args[1], double(t->m_GLTexture));
  EXPECT_EQ(binds[2].args[1], double(g_pBlankTexture->m_GLTexture));
  // Forcing lasts no longer than the reset, so later repeats can be skipped again.
  EXPECT_FALSE(g_ForceTextureSet);
  Graphics::FreeTexture(t);
  EXPECT_EQ(_pLastTexture[0], nullptr);  // a freed texture leaves every stage
}

TEST_F(TextureBindingTest, CreatingATextureLeavesTheStageToBeBoundAgain) {
  Graphics::SetTexture(0, nullptr);
  Texture* t = Solid();  // its upload binds it on the active stage
  // Without this mark the next null bind would look like a repeat and be skipped, leaving the new
  // texture bound in the driver where the blank one is expected.
  EXPECT_TRUE(g_LastTextureDirty[0]);
  RecordingGL_ClearCalls();
  Graphics::SetTexture(0, nullptr);
  EXPECT_EQ(RecordingGL_Count("BindTexture"), 1);
  Graphics::FreeTexture(t);
}

}  // namespace
