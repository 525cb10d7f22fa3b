// Drives the shell's OpenGL view on a real offscreen context and checks the results by reading
// pixels, bindings and counters back. The fixture's tests share one 64 x 64 view and the
// renderer's globals, so a test that changes the render size, window state, shader path, back end
// or main view has to put it back. Passes run from BeginRender to EndRender, and the helpers read
// whichever framebuffer is bound at that moment. Rectangle arithmetic is tested apart, without a
// context. The macro must precede the GL headers, which declare the newer entry points only when
// it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/DisplaySyncHooks.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/OpenGL/GLRenderTargets.h"
#include "desktop/GLUtility.h"
#include "desktop/GLView.h"
#include "desktop/SDLPlatformWindow.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

namespace fs = std::filesystem;

// One view for the whole process, on the offscreen driver (the test main
// chooses it): 64 x 64.
ShellGLView* View() {
  // The initialiser runs once, on the first call, and its answer is kept: after a failure later
  // calls return null again without another attempt. A view that opened is never deleted, so it
  // lives until the process ends.
  static ShellGLView* view = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return static_cast<ShellGLView*>(nullptr);
    auto* v = new ShellGLView;
    std::string why;
    if (!v->Open(64, 64, "", why)) return static_cast<ShellGLView*>(nullptr);
    return v;
  }();
  return view;
}

class GLViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the bodies can dereference View()
    // without a check of their own. TearDown still runs.
    if (View() == nullptr) GTEST_SKIP() << "no OpenGL context on the offscreen driver";
    FrameLoop_Reset();
    g_FrameTimingMethod = FRAME_TIMING_SLEEP;  // no blank waits in these cases
  }
  void TearDown() override { FrameLoop_Reset(); }
};

// Reads one pixel of the bound read framebuffer, with y counted from the bottom. The bytes arrive
// as red, green, blue, alpha, so on a little-endian machine red is the lowest byte: opaque red is
// 0xFF0000FF and opaque blue 0xFFFF0000.
uint32_t PixelAt(int x, int y) {
  uint32_t pixel = 0;
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  return pixel;
}

TEST(GLViewFillRect, LetterAndPillarBoxes) {
  struct Case {
    double w, h;
    float aspect;
    bool track;
    ViewRect rect;
  };
  // In the first row 720 high at 4:3 is 960 wide, and the 320 left over is split into 160 on
  // either side. In the third, 1024 wide at 16:9 is 576 high, leaving bands of 96. With tracking
  // on, the aspect is ignored and the whole view is filled.
  const std::vector<Case> cases = {
      {1280, 720, 4.0f / 3.0f, false, {160, 0, 960, 720}},
      {1280, 720, 4.0f / 3.0f, true, {0, 0, 1280, 720}},
      {1024, 768, 16.0f / 9.0f, false, {0, 96, 1024, 576}},
      {800, 600, 4.0f / 3.0f, false, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " aspect " << c.aspect << " track " << c.track);
    const ViewRect r = GLView_TrackingFillRect(c.w, c.h, c.aspect, c.track);
    // The aspect is a float and 4/3 or 16/9 has no exact value in it, so the sides are compared
    // with a tolerance.
    EXPECT_NEAR(r.x, c.rect.x, 0.01);
    EXPECT_NEAR(r.y, c.rect.y, 0.01);
    EXPECT_NEAR(r.width, c.rect.width, 0.01);
    EXPECT_NEAR(r.height, c.rect.height, 0.01);
  }
}

TEST_F(GLViewTest, TheSameRenderSizeChangesNothingAndANewOneMakesANewTarget) {
  ShellGLView& view = *View();
  const int64_t made = view.TargetsMade();
  view.SetRenderSize(view.RenderWidth(), view.RenderHeight());
  EXPECT_EQ(view.TargetsMade(), made);
  view.SetRenderSize(48, 32);
  // The counter tells a new target from a reused one, which the size alone could not. 48 by 32
  // then gives the aspect 1.5 checked below.
  EXPECT_EQ(view.TargetsMade(), made + 1);
  ASSERT_NE(view.RenderTarget(), nullptr);
  EXPECT_TRUE(view.RenderTarget()->IsOk());
  EXPECT_FLOAT_EQ(view.RenderTarget()->AspectWbyH(), 1.5f);
  EXPECT_EQ(g_DeviceWidth, 64);  // the drawable, not the render size
  EXPECT_EQ(g_ClientHeight, 64);
  // The view is shared, so the next tests need its render size back at 64 by 64.
  view.SetRenderSize(64, 64);
}

TEST_F(GLViewTest, OnlyAFlushSwapsAndASplashPassClearsFirst) {
  ShellGLView& view = *View();
  int64_t swaps = view.Swaps();
  view.BeginRender(false);
  // The two passes differ only in EndRender's last argument, the flush, so the swap counted after
  // the second comes from it alone.
  view.EndRender(64, 64, true, false);
  EXPECT_EQ(view.Swaps(), swaps);
  view.BeginRender(false);
  view.EndRender(64, 64, true, true);
  EXPECT_EQ(view.Swaps(), swaps + 1);

  view.BeginRender(false);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 1, 0.5f);  // the pass keeps the colour, alpha forced to 1
  // glClearColor only sets state, so the buffer is still red here. That proves the blue seen later
  // comes from the clear in BeginRender(true).
  ASSERT_EQ(PixelAt(10, 10), 0xFF0000FFu);
  view.BeginRender(true);  // no splash image: only the clear shows
  EXPECT_EQ(PixelAt(10, 10), 0xFFFF0000u);
  view.EndRender(64, 64, false, false);
}

TEST_F(GLViewTest, ASplashPassDrawsTheSplashFileWithItsProportionsInTheWindow) {
  ShellGLView& view = *View();
  // A 2 x 1 splash, red then blue: in the 64 x 64 view it is 64 x 32 with a
  // band of the clear colour above and below.
  const uint32_t pixels[2] = {0xFF0000FFu, 0xFFFF0000u};
  std::vector<uint8_t> png;
  ASSERT_TRUE(PNG_Encode32(png, pixels, 2, 1));
  const std::string path =
      (fs::temp_directory_path() / ("shell_splash_" + std::to_string(getpid()) + ".png")).string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before SetSplashFile reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  view.SetSplashFile(path);
  // The file is gone before the size checks and the drawing, so the splash has to be fully loaded
  // by SetSplashFile and cannot be read again by a pass.
  fs::remove(path);
  ASSERT_EQ(view.Splash().width, 2);
  ASSERT_EQ(view.Splash().height, 1);

  // Red, green, blue of a pixel of the window's back buffer.
  auto channels = [](int x, int y) {
    const uint32_t p = PixelAt(x, y);
    return std::vector<int>{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
  };
  // Both drawing paths must place the same picture, so the checks are repeated with the global
  // switch at 1 and at 0.
  for (int path : {1, 0}) {
    SCOPED_TRACE(path == 1 ? "shader path" : "fixed path");
    g_UsingGL2 = path;
    glClearColor(0, 1, 0, 1);
    view.BeginRender(true);
    // The image is 32 high in a view of 64, which leaves rows 0 to 15 and 48 to 63 as bands. Rows
    // 4 and 59 lie well inside them.
    EXPECT_EQ(channels(32, 4), (std::vector<int>{0, 255, 0}));   // band below
    EXPECT_EQ(channels(32, 59), (std::vector<int>{0, 255, 0}));  // band above
    // Columns 16 and 47 are next to the middles of the two stretched texels and far from their
    // seam at 32. The loose limits below allow a little blending between red and blue.
    const std::vector<int> left = channels(16, 32), right = channels(47, 32);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[2], 16);
    EXPECT_LT(right[0], 16);
    EXPECT_GT(right[2], 240);
    // Neither value can be negative, so a sum of 0 means both are 0: the green clear colour does
    // not show through the image.
    EXPECT_EQ(left[1] + right[1], 0);
    view.EndRender(64, 64, false, false);
  }
  // Puts the shared switch back to the shader path for the tests that follow.
  g_UsingGL2 = 1;
  view.SetSplashFile("");  // no splash for the other cases
  EXPECT_EQ(view.Splash().tid, 0u);
}

TEST_F(GLViewTest, APassIsOneEntryOnTheRenderBufferStackThatATargetReturnsTo) {
  ShellGLView& view = *View();
  GLRenderTarget target(16, 16);
  ASSERT_TRUE(target.IsOk());
  // The stack may already hold entries, so the test compares with this count instead of expecting
  // an empty stack.
  const int before = countRenderBufferStack();
  view.BeginRender(false);
  EXPECT_EQ(countRenderBufferStack(), before + 1);
  EXPECT_EQ(currentRenderBufferEntry().framebuffer, g_defaultFramebuffer);
  EXPECT_EQ(g_CurrFBOWidth, 64);
  EXPECT_EQ(g_CurrFBOHeight, 64);

  // A surface target set and reset inside the pass comes back to the
  // window's framebuffer at the drawable size.
  ASSERT_TRUE(GL_SaveRenderTarget());
  bindFBO(target.FramebufferName(), 16, 16);
  // Starts at -1, which is no framebuffer name, so a query that writes nothing cannot pass the
  // comparison.
  GLint bound = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, GLint(target.FramebufferName()));
  ASSERT_TRUE(GL_RestoreRenderTarget());
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  // Compared with g_defaultFramebuffer rather than 0, because that is the name the pass itself put
  // on the stack.
  EXPECT_EQ(bound, GLint(g_defaultFramebuffer));
  EXPECT_EQ(g_CurrFBOWidth, 64);

  // A pass that ends with a target still bound still presents the window.
  bindFBO(target.FramebufferName(), 16, 16);
  view.EndRender(64, 64, false, false);
  // EndRender has to take off the pass's own entry even though another target was bound over it. A
  // leftover entry would make the stack grow with every such pass.
  EXPECT_EQ(countRenderBufferStack(), before);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, GLint(g_defaultFramebuffer));
}

TEST_F(GLViewTest, ThePlatformCallsReachTheMainViewAndDoNothingWithoutOne) {
  ShellGLView& view = *View();
  EXPECT_DOUBLE_EQ(g_backingScaleFactor, 1.0);  // the offscreen driver draws in points
  GLView_SetMain(&view);
  EXPECT_EQ(GetWindow(), view.Window());
  EXPECT_EQ(GetOglContext(), SDL_GL_GetCurrentContext());
  setWaitForVBlank(1);  // the offscreen driver takes it (and never waits)
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  setWaitForVBlank(0);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  GLView_SetMain(nullptr);
  EXPECT_EQ(GetWindow(), nullptr);
  EXPECT_EQ(GetOglContext(), nullptr);
  // The interval was left at 0 above, so a call that still reached the context would show up as 1.
  setWaitForVBlank(1);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(GLViewTest, AResetAppliesTheSyncSettingAndTheRequestedFullScreenState) {
  ShellGLView& view = *View();
  GLView_SetMain(&view);
  GLView_InstallDisplaySync();
  const DisplaySyncHooks hooks = DisplaySyncHooks_Get();
  // Off, on, off makes the interval change in both directions and leaves it off for later tests.
  // The swap interval is checked only after reapplyWindowState, while g_Sync is checked right
  // after setVSync.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    hooks.setVSync(on);
    EXPECT_EQ(g_Sync, on ? 1 : 0);
    hooks.reapplyWindowState();
    EXPECT_EQ(SDL_GL_GetSwapInterval(), on ? 1 : 0);
  }
  auto fullScreen = [&] { return (SDL_GetWindowFlags(view.Window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  ASSERT_FALSE(fullScreen());
  {
    // Holds wind_fullscreen at true for this block only. The old value is back once the block
    // ends, which is why the reapply after it leaves full screen.
    Setting<bool> wanted(wind_fullscreen, true);
    hooks.reapplyWindowState();
    EXPECT_TRUE(fullScreen());
    hooks.reapplyWindowState();  // already as asked: left alone
    EXPECT_TRUE(fullScreen());
  }
  hooks.reapplyWindowState();
  EXPECT_FALSE(fullScreen());
  // Going through full screen may leave another window size, and the other tests count on a
  // drawable of 64 by 64.
  SDL_SetWindowSize(view.Window(), 64, 64);
  // Empties the hooks before the main view is taken away, so that later tests do not reach this
  // view through either of them.
  DisplaySyncHooks_Set({});
  GLView_SetMain(nullptr);
}

TEST_F(GLViewTest, ARenderPassOfTheRunningGameHandsEveryRequestedStateToTheRendererAgain) {
  RecordingGraphics recording;
  Graphics_SetBackEnd(&recording);
  ShellGLView& view = *View();
  g_GraphicsInitialised = false;  // splash and loading passes: no renderer yet
  view.BeginRender(false);
  EXPECT_EQ(recording.Count(GraphicsOp::SetRenderState), 0u);
  g_GraphicsInitialised = true;
  view.BeginRender(false);
  // The pass before the renderer was initialised recorded none, so the whole count belongs to the
  // second BeginRender.
  EXPECT_EQ(recording.Count(GraphicsOp::SetRenderState), 38u);  // all of them
  view.EndRender(64, 64, false, false);
  g_GraphicsInitialised = false;
  // The recorder is a local variable, so the global back-end pointer must let go of it before the
  // test returns.
  Graphics_SetBackEnd(nullptr);
}

TEST(SplashPlacement, ProportionalRectangles) {
  // The smaller of the two scales wins: 1280/640 is 2 and 720/480 is 1.5, so the image becomes 960
  // by 720 with 160 free on either side.
  const SplashQuad fixed = GLUtility_ProportionalPixels(640, 480, 1280, 720);
  EXPECT_FLOAT_EQ(fixed.x0, 160);
  EXPECT_FLOAT_EQ(fixed.x1, 1120);
  EXPECT_FLOAT_EQ(fixed.y0, 0);
  EXPECT_FLOAT_EQ(fixed.y1, 720);
  // The same rectangle in clip space: 160/1280 * 2 - 1 is -0.75 and 1120/1280 * 2 - 1 is 0.75. The
  // y axis is turned over, so the top edge, pixel row 0, becomes 1.
  const SplashQuad clip = GLUtility_ProportionalClip(640, 480, 1280, 720);
  EXPECT_FLOAT_EQ(clip.x0, -0.75f);
  EXPECT_FLOAT_EQ(clip.x1, 0.75f);
  EXPECT_FLOAT_EQ(clip.y0, 1);
  EXPECT_FLOAT_EQ(clip.y1, -1);
  const SplashQuad wide = GLUtility_ProportionalPixels(1600, 400, 800, 800);  // bands above and below
  EXPECT_FLOAT_EQ(wide.y0, 300);
  EXPECT_FLOAT_EQ(wide.y1, 500);
  const SplashQuad square = GLUtility_ProportionalPixels(1, 1, 50, 50);
  EXPECT_FLOAT_EQ(square.x0, 0);
  EXPECT_FLOAT_EQ(square.x1, 50);
}

// Draws into a 16 x 16 render target and answers its pixels, rows bottom up.
std::vector<uint32_t> DrawInTarget(GLRenderTarget& target, void (*draw)()) {
  // Earlier tests leave their own state behind, so the viewport and the scissor, blend and depth
  // tests are set here. The clear to opaque black makes a pixel that the callback misses differ
  // from a white one.
  glBindFramebuffer(GL_FRAMEBUFFER, target.FramebufferName());
  glViewport(0, 0, 16, 16);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  std::vector<uint32_t> pixels(16 * 16);
  glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return pixels;
}

TEST_F(GLViewTest, AOneByOneImageFillsASquareViewOnBothPaths) {
  GLRenderTarget target(16, 16);
  ASSERT_TRUE(target.IsOk());
  // DrawInTarget takes a plain function pointer, and only a lambda without captures converts to
  // one. A static can be used inside such a lambda without being captured.
  static GLPlainTexture white;
  const uint8_t pixel[4] = {255, 255, 255, 255};
  GLUtility_LoadTextureData(pixel, 1, 1, 4, white);
  for (int path : {1, 0}) {
    SCOPED_TRACE(path == 1 ? "shader path" : "fixed path");
    g_UsingGL2 = path;
    const std::vector<uint32_t> pixels =
        DrawInTarget(target, [] { GLUtility_RenderFullScreenProportional(white, 16, 16); });
    // 256 is the full 16 by 16 target. A square image in a square view has no bands, so a single
    // black pixel fails the test.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 256);
  }
  g_UsingGL2 = 1;
  GLUtility_FreeTexture(white);
}

TEST_F(GLViewTest, ByteCountsChooseTheUploadFormat) {
  struct Case {
    int bytes;
    std::vector<uint8_t> data;
    uint32_t rgba;
  };
  // One byte is grey with full alpha, two are grey and alpha, three are RGB, four RGBA. For
  // example 40, 128 is 0x28 and 0x80, read back as 0x80282828, while 10, 20, 30 is 0x0A, 0x14,
  // 0x1E, read back as 0xFF1E140A.
  const std::vector<Case> cases = {
      {1, {40}, 0xFF282828u},
      {2, {40, 128}, 0x80282828u},
      {3, {10, 20, 30}, 0xFF1E140Au},
      {4, {10, 20, 30, 40}, 0x281E140Au},
      {5, {10, 20, 30, 40, 50}, 0xFF1E140Au},  // read as RGB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    GLPlainTexture texture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ASSERT_TRUE(GLUtility_LoadTextureData(c.data.data(), 1, 1, c.bytes, texture));
    uint32_t rgba = 0;
    // Reads the texture bound to GL_TEXTURE_2D, so it relies on GLUtility_LoadTextureData leaving
    // the new one bound.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
    EXPECT_EQ(rgba, c.rgba);
    GLUtility_FreeTexture(texture);
  }
}

TEST_F(GLViewTest, SaveToPNGWritesTheTopRowFirst) {
  GLRenderTarget target(4, 2);
  ASSERT_TRUE(target.IsOk());
  glBindFramebuffer(GL_FRAMEBUFFER, target.FramebufferName());
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, 4, 2);
  glClearColor(0, 1, 0, 1);  // green everywhere...
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 1, 4, 1);  // ...and red on top (OpenGL's row 1)
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  const std::string path =
      (fs::temp_directory_path() / ("shell_target_" + std::to_string(getpid()) + ".png")).string();
  EXPECT_TRUE(target.SaveToPNGNamed(path));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  int w = 0, h = 0;
  const auto* rgba =
      reinterpret_cast<const uint32_t*>(ReadPNGFile(bytes.data(), int(bytes.size()), &w, &h, false));
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 2);
  // Rows are 4 pixels wide, so index 0 starts the file's top row and index 4 the second. Red first
  // shows that the rows were turned over from OpenGL's bottom-up order.
  EXPECT_EQ(rgba[0], 0xFF0000FFu);
  EXPECT_EQ(rgba[4], 0xFF00FF00u);
  // The decoded pixels are only borrowed through rgba, so they are released after the last
  // comparison.
  FreePNGFile();
}

TEST_F(GLViewTest, APVRHeaderWithoutItsTagUploadsNothing) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The tag bytes stay zero like the rest of the header, and the 64 bytes after it make the buffer
  // long enough that its length is not the reason for the refusal.
  std::vector<uint8_t> header(52 + 64, 0);
  header[0] = 52;
  header[4] = 4;
  header[8] = 4;
  EXPECT_FALSE(GLUploadPVRTTexture(4, 4, header.data(), int(header.size())));
  EXPECT_FALSE(GLUploadPVRTTexture(4, 4, header.data(), 40));  // too short for the tag
  GLint width = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  // A texture without an image at level 0 reports width 0. Since the variable started at -1, this
  // shows that the query ran and that nothing was uploaded.
  EXPECT_EQ(width, 0);
  glDeleteTextures(1, &name);
}

TEST_F(GLViewTest, APVRFileIsDecodedAndUploadedAsRGBA) {
  auto read = [](const char* name) {
    std::ifstream file(std::string(RUNNER_TEST_DATA_DIR) + "/graphics/pvrtc/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  const std::vector<uint8_t> pvr = read("32x32_o_4.pvr");
  const std::vector<uint8_t> png = read("32x32_o_4.png");
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The caller passes 0 by 0, yet the texture comes out 32 by 32, so the size is taken from the
  // file itself.
  ASSERT_TRUE(GLUploadPVRTTexture(0, 0, pvr.data(), int(pvr.size())));
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  std::vector<uint8_t> texels(32 * 32 * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  int w = 0, h = 0;
  const unsigned char* expected = ReadPNGFile(png.data(), int(png.size()), &w, &h, false);
  ASSERT_NE(expected, nullptr);
  // The comparison is exact, byte for byte, against a PNG of the same picture, so a decoder that
  // is off by one level in one channel fails.
  EXPECT_TRUE(std::equal(texels.begin(), texels.end(), expected));
  FreePNGFile();

  // A payload cut short is refused and leaves the texture as it was.
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  EXPECT_FALSE(GLUploadPVRTTexture(0, 0, pvr.data(), int(pvr.size()) - 1));
  // Set back to -1 because the variable still holds 32 from the first texture.
  width = -1;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 0);
  glDeleteTextures(1, &other);
  glDeleteTextures(1, &name);
}

}  // namespace

namespace {

TEST_F(GLViewTest, ThePlatformWindowSizesAndTitlesTheViewsWindow) {
  SDLPlatformWindow window(View()->Window());
  window.SetSize(96, 80);
  EXPECT_EQ(window.Width(), 96);
  EXPECT_EQ(window.Height(), 80);
  window.SetCaption("\"Quoted Game\"");
  // Only a pair of quotes around the whole caption is removed; quotes inside it stay, as the next
  // caption shows.
  EXPECT_STREQ(SDL_GetWindowTitle(View()->Window()), "Quoted Game");
  window.SetCaption("Plain \"inner\"");
  EXPECT_STREQ(SDL_GetWindowTitle(View()->Window()), "Plain \"inner\"");
  std::vector<double> rects;
  EXPECT_EQ(window.VisibleRects(0, 0, 10, 10, rects), SDL_GetNumVideoDisplays());
  // A display adds eight numbers: the four edges of its visible part, then the four edges of the
  // display itself.
  EXPECT_EQ(rects.size(), size_t(8 * SDL_GetNumVideoDisplays()));
  window.SetSize(64, 64);
}

TEST(SDLPlatformWindowRects, ThePartOfADisplayInsideTheQuery) {
  const SDL_Rect display{100, 0, 1920, 1080};
  const double nan = std::nan("");
  struct Case {
    double l, t, r, b;
    std::vector<double> out;
  };
  // The display spans x 100 to 2020. The first query is cut to start at 100. The second lies to
  // the right of 2020, so its visible part is four zeros, but the display is still listed. In the
  // third a NaN side sets no limit and falls back to the display's edge, while 10 and 20 still
  // apply.
  const std::vector<Case> cases = {
      {0, 0, 500, 500, {100, 0, 500, 500, 100, 0, 2020, 1080}},
      {3000, 0, 3100, 10, {0, 0, 0, 0, 100, 0, 2020, 1080}},
      {nan, 10, nan, 20, {100, 10, 2020, 20, 100, 0, 2020, 1080}},
  };
  for (const Case& c : cases) {
    std::vector<double> out;
    SDLPlatformWindow_AppendVisibleRect(display, c.l, c.t, c.r, c.b, out);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
