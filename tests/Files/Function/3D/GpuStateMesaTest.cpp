// The GPU state built-ins on Mesa's software renderer: what the scripts ask
// for reaches OpenGL at the next flush, read back with glGet and as pixels.
#include <cstdint>
#include <vector>

#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "common/graphics/CapturedConsole.h"
#include "common/opengl/GLHarness.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

namespace {

class GpuStateMesa : public BuiltinTest {
 protected:
  static void SetUpTestSuite() {
    CapturedConsole quiet;  // the driver's capability lines
    s_ready = GLHarness_InstallBackEnd(&s_why);
  }
  static void TearDownTestSuite() {
    GLHarness_RemoveBackEnd();
    g_States.Reset();
  }
  void SetUp() override {
    BuiltinTest::SetUp();
    ASSERT_TRUE(s_ready) << "no headless OpenGL context: " << s_why;
    Init3DFunctions();
    ThreeDBuiltins_Reset();
    g_RenderTargetActive = 1;
    StartValues();
    GR_Texture_Init();
    _CreateBlankTexture();  // untextured shapes draw with it
    GLHarness_UsePixelProjection();
    Graphics::SetViewPort(0, 0, GLHarness_Width(), GLHarness_Height());
  }
  void TearDown() override {
    StartValues();
    _DestroyBlankTexture();
    GR_Texture_End();
    ThreeDBuiltins_Reset();
    DrawColour_Reset();
    BuiltinTest::TearDown();
  }

  // Every state at its start value on the device. A reset keeps the blend
  // equations as they were applied, so they are asked back to add.
  static void StartValues() {
    g_States.Reset();
    g_States.SetRenderState(eRenderState_BlendOp, 0);
    g_States.SetRenderState(eRenderState_BlendOpAlpha, 0);
    Graphics::Flush();
  }

  static GLint Integer(GLenum query) {
    GLint value = -1;
    g_GL.GetIntegerv(query, &value);
    return value;
  }

  CapturedConsole console;
  static inline bool s_ready = false;
  static inline const char* s_why = "";
};

TEST_F(GpuStateMesa, RequestedStatesReachOpenGLAtTheFlush) {
  Real("gpu_set_blendenable", {1});
  Real("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 9});
  Real("gpu_set_blendequation_sepalpha", {3, 5});
  Real("gpu_set_colourwriteenable", {1, 0, 1, 0});
  Real("gpu_set_ztestenable", {1});
  Real("gpu_set_zfunc", {6});
  Real("gpu_set_zwriteenable", {0});
  Real("gpu_set_stencil_enable", {1});
  Real("gpu_set_stencil_func", {3});
  Real("gpu_set_stencil_ref", {5});
  Real("gpu_set_stencil_read_mask", {15});
  Real("gpu_set_stencil_write_mask", {7});
  Real("gpu_set_stencil_fail", {3});
  Real("gpu_set_stencil_depth_fail", {7});
  Real("gpu_set_stencil_pass", {6});
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GLint(ConvertComparison(4)));  // nothing reaches OpenGL before the flush
  Real("draw_flush", {});

  EXPECT_TRUE(g_GL.IsEnabled(GL_BLEND));
  EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_SRC_ALPHA), GL_ONE);
  EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GLint(ConvertBlendAlpha(9)));
  EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
  EXPECT_EQ(Integer(GL_BLEND_EQUATION_ALPHA), GL_FUNC_SUBTRACT);
  GLboolean mask[4] = {};
  g_GL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(std::vector<int>(mask, mask + 4), std::vector<int>({1, 0, 1, 0}));
  EXPECT_TRUE(g_GL.IsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_NOTEQUAL);
  GLboolean depthWrite = GL_TRUE;
  g_GL.GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  EXPECT_EQ(depthWrite, GL_FALSE);
  EXPECT_TRUE(g_GL.IsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
  EXPECT_EQ(Integer(GL_STENCIL_REF), 5);
  EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 15);
  EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 7);
  EXPECT_EQ(Integer(GL_STENCIL_FAIL), GL_REPLACE);
  EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_FAIL), GLint(ConvertStencilOp(7)));
  EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GLint(ConvertStencilOp(6)));

  // A restored save reaches OpenGL the same way.
  Call("gpu_push_state");
  Real("gpu_set_zfunc", {8});
  Real("draw_flush", {});
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
  Call("gpu_pop_state");
  Real("draw_flush", {});
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_NOTEQUAL);
}

// Fog, the alpha test, lighting and the sampler states become the values
// the built-in shaders and the texture binding read, at the flush.
TEST_F(GpuStateMesa, ShaderAndSamplerValuesFollowAtTheFlush) {
  Real("gpu_set_fog", {1, 0x0000FF, 10, 100});
  Real("gpu_set_alphatestenable", {1});
  Real("gpu_set_alphatestref", {128});
  Call("draw_set_lighting", {BoolValue(1)});
  Real("gpu_set_cullmode", {1});
  Real("gpu_set_tex_filter_ext", {2, 0});
  Real("gpu_set_tex_repeat_ext", {2, 1});
  Real("gpu_set_tex_mip_bias_ext", {3, -0.5});
  Real("gpu_set_tex_max_aniso_ext", {4, 8});
  EXPECT_FALSE(g_FogState);
  Real("draw_flush", {});
  EXPECT_TRUE(g_FogState);
  EXPECT_EQ(g_FogStart, 10.0f);
  EXPECT_EQ(g_FogEnd, 100.0f);
  EXPECT_EQ(g_FogCol[0], 1.0f);
  EXPECT_EQ(g_FogCol[2], 0.0f);
  EXPECT_TRUE(g_AlphaTestEnable);
  EXPECT_EQ(g_AlphaRef, 128u);
  EXPECT_TRUE(g_LightingEnable);
  EXPECT_TRUE(g_GL.IsEnabled(GL_CULL_FACE));
  EXPECT_EQ(g_TextureFilterMag[2], 0u);
  EXPECT_EQ(g_TextureFilterMin[2], 0u);
  EXPECT_EQ(g_TextureWrapModeU[2], 0u);
  EXPECT_EQ(g_TextureWrapModeV[2], 0u);
  EXPECT_EQ(g_TextureMipBias[3], -0.5f);
  EXPECT_EQ(g_TextureMaxAniso[4], 8u);
  // Disabling keeps the fog's colour and range for the next enable.
  Real("gpu_set_fog", {0, 0x00FF00, 1, 2});
  Real("draw_flush", {});
  EXPECT_FALSE(g_FogState);
  EXPECT_EQ(g_FogStart, 10.0f);
  Call("draw_set_lighting", {BoolValue(0)});
  Real("draw_flush", {});
}

TEST_F(GpuStateMesa, ColourMaskAndBlendModeShowInThePixels) {
  Graphics::Clear(0xFF000000u, 1.0f, 0, kClearColour | kClearDepth | kClearStencil);
  Real("gpu_set_colourwriteenable", {1, 0, 1, 0});
  GR_Draw_Rectangle_Ext(0, 0, 16, 16, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, false);
  Real("draw_flush", {});
  EXPECT_EQ(GLHarness_Pixel(8, 8) & 0xFFFFFFu, 0xFF00FFu);  // red and blue written, green kept black

  // Additive blending (mode 1): half-bright green over the magenta adds up.
  Real("gpu_set_colourwriteenable", {1, 1, 1, 1});
  Real("gpu_set_blendenable", {1});
  Real("gpu_set_blendmode", {1});
  GR_Draw_Rectangle_Ext(0, 0, 16, 16, 0xFF008000u, 0xFF008000u, 0xFF008000u, 0xFF008000u, false);
  Real("draw_flush", {});
  const uint32_t pixel = GLHarness_Pixel(8, 8);
  EXPECT_EQ(pixel & 0xFFu, 0xFFu);
  EXPECT_NEAR(double((pixel >> 8) & 0xFFu), 128.0, 1.0);
  EXPECT_EQ((pixel >> 16) & 0xFFu, 0xFFu);
  EXPECT_EQ(GLHarness_Pixel(40, 40) & 0xFFFFFFu, 0u);
}

}  // namespace
