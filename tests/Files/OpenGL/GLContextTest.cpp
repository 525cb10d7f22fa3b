/*
 * Checks how the OpenGL back end reads its context and drives it, using a recording context whose
 * reported strings and errors the tests choose. Probe reopens the back end on given version and
 * extension strings, after which the capability globals and the supported texture formats are
 * compared. The remaining tests cover opening, scenes and flips, viewport flipping, the display
 * hooks and shutdown, mostly by looking at recorded calls or global flags. Recorded calls are
 * cleared just before the step under test, so that earlier setup does not count.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Graphics/DisplaySyncHooks.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/OpenGL/BuiltinShaders.h"
#include "OpenGLFixtures.h"

namespace {

using GLContextTest = RecordedGLTest;

// Opens the back end again on a context that reports these strings.
void Probe(const std::string& version, const std::string& extensions) {
  // The strings have to be set between the reset and GetOpenGLInfo, which is what reads them.
  OpenGL_Reset();
  RecordingGL().version = version;
  RecordingGL().extensions = extensions;
  GetOpenGLInfo();
}

TEST_F(GLContextTest, TheVersionTextDecidesTheCapabilities) {
  struct Case {
    const char* version;
    const char* extensions;
    int major, minor;
    bool npot, separateStencil, floatSurfaces, halfFloatSurfaces, intSurfaces;
  };
  // At 2.1 each kind of float surface depends on the extensions listed, and the half-float one is
  // gained only by the third row. The 4.1 row gets all of them with no extensions. The ES row
  // shows that the numbers are also found behind leading text.
  const Case cases[] = {
      {"2.1 Mesa 22.3.6", "", 2, 1, true, true, false, false, false},
      {"2.1 vendor", "GL_ARB_color_buffer_float GL_ARB_texture_float", 2, 1, true, true, true, false, false},
      {"2.1", "GL_ARB_color_buffer_float GL_ARB_texture_float GL_ARB_half_float_pixel", 2, 1, true, true,
       true, true, false},
      {"4.1 (Core Profile)", "", 4, 1, true, true, true, true, true},
      {"OpenGL ES 2.0 driver", "", 2, 0, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Probe(c.version, c.extensions);
    EXPECT_EQ(g_GLVersionMajor, c.major);
    EXPECT_EQ(g_GLVersionMinor, c.minor);
    EXPECT_TRUE(g_SupportVBOs);
    EXPECT_EQ(g_SupportNPOT, c.npot);
    EXPECT_EQ(g_SupportSeparate8bitStencil, c.separateStencil);
    EXPECT_EQ(g_SupportFloatSurfs, c.floatSurfaces);
    EXPECT_EQ(g_SupportHalfFloatSurfs, c.halfFloatSurfaces);
    EXPECT_EQ(g_SupportSubFourChannelIntSurfs, c.intSurfaces);
    // The always-supported formats, and the float ones as the flags say.
    EXPECT_TRUE(GL_IsTextureFormatSupported(6));
    EXPECT_TRUE(GL_IsTextureFormatSupported(11));
    // These three formats must follow their capability flags exactly, while 7 and 8 below are
    // refused in every row, 4.1 included.
    EXPECT_EQ(GL_IsTextureFormatSupported(15), c.floatSurfaces);
    EXPECT_EQ(GL_IsTextureFormatSupported(14), c.halfFloatSurfaces);
    EXPECT_EQ(GL_IsTextureFormatSupported(12), c.intSurfaces);
    EXPECT_FALSE(GL_IsTextureFormatSupported(7));
    EXPECT_FALSE(GL_IsTextureFormatSupported(8));
  }
}

TEST_F(GLContextTest, HalfFloatWithoutSmallChannelsSupportsOnlyTheFourChannelFormat) {
  // The flags are set directly, without a probe. Format 9 needs both of them, whereas 14 needs
  // only the first.
  g_SupportHalfFloatSurfs = true;
  g_SupportSubFourChannelHalfFloatSurfs = false;
  EXPECT_FALSE(GL_IsTextureFormatSupported(9));
  EXPECT_TRUE(GL_IsTextureFormatSupported(14));
}

TEST_F(GLContextTest, AnExtensionCountsOnlyAsAWholeName) {
  struct Case {
    const char* list;
    bool packed;
  };
  // A name must be bounded by spaces or by the ends of the list; a comma does not separate names.
  // A near match must not end the search: in the row with "_x" first, the whole name comes later
  // and still counts.
  const Case cases[] = {
      {"GL_EXT_packed_depth_stencil", true},
      {"GL_A GL_EXT_packed_depth_stencil GL_B", true},
      {"GL_EXT_packed_depth_stencil_x", false},
      {"GL_EXT_packed_depth_stencilY GL_OTHER", false},
      {"GL_EXT_packed_depth_stencil2", false},
      {"GL_EXT_packed_depth_stencil_x GL_EXT_packed_depth_stencil", true},
      {"MY_GL_EXT_packed_depth_stencil", false},
      {"GL_A XGL_EXT_packed_depth_stencil GL_B", false},
      {"GL_A,GL_EXT_packed_depth_stencil", false},
      {"GL_EXT_packed_depth_stencil-2 GL_B", false},
      {"XGL_EXT_packed_depth_stencil GL_EXT_packed_depth_stencil", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Probe("2.1", c.list);
    EXPECT_EQ(g_SupportPackedDepthStencil, c.packed);
  }
}

TEST_F(GLContextTest, VersionTextsWithoutTwoNumbersAreRefused) {
  struct Case {
    const char* text;
    bool found;
    int major;
  };
  // Two numbers are needed for success, but the major one is stored as soon as it is read:
  // "version 4" is refused and still leaves 4 behind.
  const Case cases[] = {
      {"3.3.0 NVIDIA", true, 3}, {"version 4", false, 4}, {"none", false, 0}, {"7", false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared so that a major number left by the previous row cannot pass for this one's.
    g_GLVersionMajor = 0;
    EXPECT_EQ(ParseVersionString(c.text), c.found);
    EXPECT_EQ(g_GLVersionMajor, c.major);
  }
  EXPECT_FALSE(ParseVersionString(nullptr));
}

TEST_F(GLContextTest, AContextWithoutAShadingLanguageVersionRunsWithZero) {
  OpenGL_Reset();
  RecordingGL().glslPresent = false;
  GetOpenGLInfo();
  EXPECT_STREQ(g_GLSLVersionString, "0");
}

TEST_F(GLContextTest, AnisotropyIsReportedOnlyWhenSettingItRaisesNoError) {
  Probe("2.1", "GL_EXT_texture_filter_anisotropic");
  EXPECT_TRUE(g_SupportAniso);
  EXPECT_EQ(g_MaxAniso, 16);
  EXPECT_EQ(RecordingGL_Count("DeleteTextures"), 1);  // the scratch texture
}

TEST_F(GLContextTest, OpeningSetsTheFixedStateTheOptionBitsAndLogsErrorsOnTheWay) {
  OpenGL_Reset();
  RecordingGL_ClearCalls();
  // GL_INVALID_ENUM is 0x0500, the code expected in the log line below. The error must be logged
  // without making OpenWindow fail.
  RecordingGL().pendingError = GL_INVALID_ENUM;  // seen by the first check
  // The bits 8 and 16 together switch on both options checked next.
  ASSERT_TRUE(Graphics::OpenWindow(nullptr, 640, 480, 8 | 16));
  EXPECT_TRUE(g_InterpolatePixels);
  EXPECT_TRUE(g_KeepAspectRatio);
  EXPECT_EQ(g_DeviceWidth, 640);
  EXPECT_EQ(g_DeviceHeight, 480);
  EXPECT_NE(
      std::find(console.lines.begin(), console.lines.end(), "OpenGL Error Check: GLError  #1: 0x0500\n"),
      console.lines.end());
  // Looks for a recorded call whose leading arguments match; only as many are compared as the
  // caller lists.
  auto called = [](const std::string& name, std::vector<double> args) {
    for (const GLCall& call : RecordingGL_Calls(name))
      if (std::vector<double>(call.args.begin(), call.args.begin() + long(args.size())) == args) return true;
    return false;
  };
  EXPECT_TRUE(called("DepthRange", {0, 1}));
  EXPECT_TRUE(called("Enable", {GL_SCISSOR_TEST}));
  for (GLenum off : {GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST, GL_DITHER})
    EXPECT_TRUE(called("Disable", {double(off)}));
  EXPECT_TRUE(called("DepthFunc", {GL_LEQUAL}));
  // With OpenGL's default alignment of 4, a row of 9 bytes would be padded to 12. An alignment of
  // 1 keeps rows tightly packed in both directions.
  EXPECT_TRUE(called("PixelStorei", {GL_PACK_ALIGNMENT, 1}));
  EXPECT_TRUE(called("PixelStorei", {GL_UNPACK_ALIGNMENT, 1}));
  EXPECT_GT(Shader_Count(), 0);  // the built-in families

  // Without the option bits both stay off.
  OpenGL_Reset();
  // The first opening left both options on, so this one has to clear them actively.
  ASSERT_TRUE(Graphics::OpenWindow(nullptr, 640, 480, 0));
  EXPECT_FALSE(g_InterpolatePixels);
  EXPECT_FALSE(g_KeepAspectRatio);
}

TEST_F(GLContextTest, AFlipIsAskedForUntilTheNextFrameBegins) {
  Graphics::SceneBegin();
  EXPECT_FALSE(g_fFlip);
  Graphics::SceneEnd();
  Graphics::Flip();
  EXPECT_TRUE(g_fFlip);
  // Opening a new scene is what withdraws the request; SceneEnd leaves it alone.
  Graphics::SceneBegin();
  EXPECT_FALSE(g_fFlip);
  Graphics::Flip();
  Graphics::SceneBegin();  // already open: nothing
  EXPECT_TRUE(g_fFlip);
  Graphics::SceneEnd();
}

TEST_F(GLContextTest, SceneEndWithoutSceneBeginDoesNothing) {
  // Leaves three vertices waiting in an open batch, so a flush by the unmatched SceneEnd would
  // show up as a call and as a lost count.
  Request(kPrimTriangleList, nullptr, 3);
  RecordingGL_ClearCalls();
  Graphics::SceneEnd();
  EXPECT_TRUE(RecordingGL().calls.empty());
  EXPECT_EQ(VertexBatch_CurrentVertexCount(), 3);

  Graphics::SceneBegin();
  Graphics::SceneEnd();
  // With a scene open, SceneEnd draws the waiting batch once and leaves no batch open.
  EXPECT_EQ(RecordingGL_Count("DrawArrays"), 1);
  EXPECT_EQ(VertexBatch_OpenType(), -1);
}

TEST_F(GLContextTest, APortFarOffTheWindowFlipsWithinTheIntRange) {
  struct Case {
    int y, height;
    double expected;  // the OpenGL y of viewport and scissor
  };
  const int savedHeight = g_DeviceHeight;
  g_DeviceHeight = 600;
  g_RenderTargetActive = 1;
  // The flipped y is device height minus y minus height: 600 - 0 - 400 = 200. The other rows leave
  // the int range, for example 600 + 2147483648 - 100 = 2147484148, and must be clamped to the
  // nearest limit instead of wrapping round.
  const Case cases[] = {{0, 400, 200},
                        {INT32_MAX, INT32_MAX, INT32_MIN},
                        {INT32_MIN, 100, INT32_MAX},
                        {-2000000000, -2000000000, INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ", " << c.height);
    RecordingGL_ClearCalls();
    Graphics::SetViewPort(0, c.y, 800, c.height);
    GL_ScissorRect(0, c.y, 800, c.height);
    const std::vector<GLCall> viewports = RecordingGL_Calls("Viewport");
    const std::vector<GLCall> scissors = RecordingGL_Calls("Scissor");
    ASSERT_EQ(viewports.size(), 1u);
    // The two calls together send one viewport and two scissor rectangles, and every one of them
    // must carry the same y.
    ASSERT_EQ(scissors.size(), 2u);
    EXPECT_EQ(viewports[0].args[1], c.expected);
    for (const GLCall& scissor : scissors) EXPECT_EQ(scissor.args[1], c.expected);
  }
  g_DeviceHeight = savedHeight;
}

TEST_F(GLContextTest, VSyncAndResetsGoToTheShellsHooks) {
  // It is static so that the hooks, which are lambdas without captures, can reach it. It is
  // cleared next because it would keep its contents if the test ran again in the same process.
  static std::vector<std::string> calls;
  calls.clear();
  Graphics::SetVSync(true);  // no hooks yet: nothing, and a reset still succeeds
  EXPECT_TRUE(Graphics::GraphicsReset());
  DisplaySyncHooks_Set(DisplaySyncHooks{[](bool on) { calls.push_back(on ? "vsync on" : "vsync off"); },
                                        [] { calls.push_back("reapply"); }});
  Graphics::SetVSync(false);
  Graphics::SetVSync(true);
  EXPECT_TRUE(Graphics::GraphicsReset());
  // The hooks are global; empty ones are put back so that later tests do not call into this one.
  DisplaySyncHooks_Set({});
  // The first SetVSync came before any hook and must not be replayed later. A reset calls only the
  // second hook.
  EXPECT_EQ(calls, (std::vector<std::string>{"vsync off", "vsync on", "reapply"}));
  EXPECT_TRUE(g_GraphicsInitialised);  // the context is kept
}

TEST_F(GLContextTest, QuitLeavesGraphicsUninitialised) {
  // Checked first, so that the false below can only come from Quit.
  ASSERT_TRUE(g_GraphicsInitialised);
  Graphics::Quit();
  EXPECT_FALSE(g_GraphicsInitialised);
}

TEST_F(GLContextTest, FinalizeDropsEveryProgram) {
  ASSERT_GT(Shader_Count(), 0);  // the built-in families
  // A built-in variation once drawn with (built on that use) and a user
  // program; the variations never used have no program to delete.
  ASSERT_NE(Shader_Get(BuiltinShaders_Index(kFamilySV, 0)), nullptr);
  ASSERT_GE(Shader_Add("v", "p", nullptr, nullptr, 0, nullptr), 0);
  // Cleared after both programs exist, so only deletions made by the finalizer are counted.
  RecordingGL_ClearCalls();
  FINALIZE_Graphics_Display();
  EXPECT_EQ(Shader_Count(), 0);
  EXPECT_EQ(RecordingGL_Count("DeleteProgram"), 2);
}

}  // namespace
