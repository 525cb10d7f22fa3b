// Fitting a wanted window size to the display, the cursor shapes, and full
// screen in and out in both kinds over a window of the offscreen driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Runner/Startup.h"
#include "desktop/SDLPlatformWindow.h"
#include "desktop/WindowFitting.h"
#include "desktop/WindowFullScreen.h"
#include "desktop/WindowOptions.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

// Checks size fitting and cursor choice as plain tables, then drives one hidden 320x200 window per
// test through the full-screen toggle, the option flags, SetSize and SetSizeLimits. The window
// code also writes global sizes, so the tests compare both what SDL reports and those globals. The
// fixture puts the initial size and the borderless flag back; a test that changes other globals
// restores them itself.
TEST(WindowFitting, WantedSizesShrinkToTheVisibleDisplayKeepingTheirProportions) {
  struct Case {
    int w, h, visibleW, visibleH, minimumH, fittedW, fittedH;
  };
  // The scaled side is rounded down: 800 wide at 768 / 1000 is 614.4, so 614. With a minimum
  // height of 68, 768 - 68 = 700 rows are left, and 800x800 becomes 700x700. For 4096x4096 the
  // width alone would give 1024x1024, which is still too tall, so the height decides.
  const Case cases[] = {
      {2048, 1024, 1024, 768, 0, 1024, 512},  // too wide
      {800, 1000, 1024, 768, 0, 614, 768},    // too tall
      {640, 480, 1024, 768, 0, 640, 480},     // fits
      {4096, 4096, 1024, 768, 0, 768, 768},   // both, the height last; not a pixel lost
      {800, 800, 1024, 768, 68, 700, 700},    // the minimum height is kept free
      {800, 600, 0, 0, 0, 800, 600},          // no display: left alone, no division by 0
      {1, 5000, 1366, 768, 0, 1, 768},        // a thin side stays 1, never 0
      {5000, 1, 1366, 768, 0, 1366, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.visibleW << "x" << c.visibleH);
    const FittedSize fitted = FitContentSize(c.w, c.h, c.visibleW, c.visibleH, c.minimumH);
    EXPECT_EQ(fitted.width, c.fittedW);
    EXPECT_EQ(fitted.height, c.fittedH);
  }
}

TEST(WindowFitting, CursorValuesChooseTheirShapesAndEverythingElseTheArrow) {
  // The values -22 and 12 check the edges: one past the lowest listed shape, and a listed value
  // without its minus sign.
  const std::pair<int, SDL_SystemCursor> cases[] = {
      {-21, SDL_SYSTEM_CURSOR_HAND},  {-12, SDL_SYSTEM_CURSOR_HAND}, {-9, SDL_SYSTEM_CURSOR_SIZEWE},
      {-7, SDL_SYSTEM_CURSOR_SIZENS}, {-4, SDL_SYSTEM_CURSOR_IBEAM}, {-3, SDL_SYSTEM_CURSOR_CROSSHAIR},
      {0, SDL_SYSTEM_CURSOR_ARROW},   {-1, SDL_SYSTEM_CURSOR_ARROW}, {-22, SDL_SYSTEM_CURSOR_ARROW},
      {12, SDL_SYSTEM_CURSOR_ARROW},
  };
  for (const auto& [cursor, shape] : cases) {
    SCOPED_TRACE(cursor);
    EXPECT_EQ(CursorShapeFor(cursor), shape);
  }
}

class WindowFullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    m_window = SDL_CreateWindow("test", 40, 30, 320, 200, SDL_WINDOW_HIDDEN);
    if (m_window == nullptr) GTEST_SKIP() << SDL_GetError();
    // The test without a saved frame needs to start with nothing left over from an earlier toggle.
    WindowFullScreen_Reset();
    m_initialX = g_InitialScreenSizeX;
    m_initialY = g_InitialScreenSizeY;
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when there may be no window.
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    WindowFullScreen_Reset();
    g_InitialScreenSizeX = m_initialX;
    g_InitialScreenSizeY = m_initialY;
    wind_fullscreen_borderless = false;
  }
  SDL_Rect Frame() const {
    SDL_Rect r{};
    SDL_GetWindowPosition(m_window, &r.x, &r.y);
    SDL_GetWindowSize(m_window, &r.w, &r.h);
    return r;
  }

  SDL_Window* m_window = nullptr;
  int m_initialX = 0, m_initialY = 0;
};

TEST_F(WindowFullScreenTest, WindowedToFullScreenAndBackRestoresTheSavedFrameInBothKinds) {
  for (bool borderless : {false, true}) {
    SCOPED_TRACE(borderless);
    wind_fullscreen_borderless = borderless;
    // Set anew for each kind, so the second round does not depend on what the first one left.
    SDL_SetWindowPosition(m_window, 40, 30);
    SDL_SetWindowSize(m_window, 320, 200);
    WindowFullScreen_Toggle(m_window);
    ASSERT_TRUE(WindowFullScreen_IsOn(m_window));
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit plus one of its own.
    // Masking with it therefore tells the two kinds apart, while testing the shared bit alone
    // would not.
    const Uint32 kind = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    EXPECT_EQ(kind, borderless ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : Uint32(SDL_WINDOW_FULLSCREEN));
    WindowFullScreen_Toggle(m_window);
    EXPECT_FALSE(WindowFullScreen_IsOn(m_window));
    const SDL_Rect frame = Frame();
    EXPECT_EQ(frame.w, 320);
    EXPECT_EQ(frame.h, 200);
    EXPECT_EQ(frame.x, 40);
    EXPECT_EQ(frame.y, 30);
    // Leaving full screen has to bring the globals back in step with the window, not only the
    // window itself.
    EXPECT_EQ(g_WindowWidth, 320);
    EXPECT_EQ(wind_regionheight, 200);
  }
}

TEST_F(WindowFullScreenTest, LeavingWithoutASavedFrameGivesTheInitialSize) {
  // Differs from the window's 320x200, so the size checked below can only come from these globals.
  g_InitialScreenSizeX = 256;
  g_InitialScreenSizeY = 144;
  SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);  // not through the toggle: nothing saved
  ASSERT_TRUE(WindowFullScreen_IsOn(m_window));
  WindowFullScreen_Toggle(m_window);
  EXPECT_FALSE(WindowFullScreen_IsOn(m_window));
  EXPECT_EQ(Frame().w, 256);
  EXPECT_EQ(Frame().h, 144);
  EXPECT_EQ(g_WindowHeight, 144);
}

TEST_F(WindowFullScreenTest, OptionsDecideResizingAndTheCursor) {
  struct Case {
    int flags;
    bool resizable, cursorShown;
  };
  const Case cases[] = {
      {0, false, false},
      {kWindowOptionSizeable, true, false},
      {kWindowOptionShowCursor, false, true},
      {kWindowOptionSizeable | kWindowOptionShowCursor, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The cursor state belongs to SDL, not to the window. It is switched on before each case, so a
    // hidden cursor is the work of this call and not of the case before.
    SDL_ShowCursor(SDL_ENABLE);
    WindowOptions_Apply(m_window, c.flags);
    // The offscreen driver cannot change the style; other drivers show it.
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") {
      EXPECT_EQ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
    }
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, c.cursorShown);
  }
  SDL_ShowCursor(SDL_ENABLE);
}

TEST_F(WindowFullScreenTest, ASizeIsFittedToTheDisplayUnlessItIsTheCurrentOne) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  SDLPlatformWindow platform(m_window);
  // The fixture does not save these four, so they are put back at the end.
  const int savedW = g_WindowWidth, savedH = g_WindowHeight;
  const int savedRegionW = wind_regionwidth, savedRegionH = wind_regionheight;
  // Twice as wide as the display allows, so both sides are halved: on a usable 1000x800, 2000x800
  // becomes 1000x400.
  platform.SetSize(usable.w * 2, usable.h);
  const FittedSize wide = FitContentSize(usable.w * 2, usable.h, usable.w, usable.h, 0);
  EXPECT_EQ(Frame().w, wide.width);
  EXPECT_EQ(Frame().h, wide.height);
  for (int value : {g_InitialScreenSizeX, g_WindowWidth, wind_regionwidth}) EXPECT_EQ(value, wide.width);
  for (int value : {g_InitialScreenSizeY, g_WindowHeight, wind_regionheight}) EXPECT_EQ(value, wide.height);

  g_InitialScreenSizeX = 1;  // the same size again touches nothing
  // Had the call gone through, it would have written the width over the 1.
  platform.SetSize(wide.width, wide.height);
  EXPECT_EQ(g_InitialScreenSizeX, 1);

  CapturedConsole console;
  WindowFullScreen_Toggle(m_window);
  ASSERT_TRUE(WindowFullScreen_IsOn(m_window));
  // In full screen the size is only noted: the flag is raised, the console line is printed, and
  // the window takes 200x100 when the toggle leaves full screen.
  platform.SetSize(200, 100);
  EXPECT_TRUE(g_NeedsResizeAfterFullScreen);
  EXPECT_EQ(console.lines.back(), "Setting needs resize flag in setwindowsize\n");
  WindowFullScreen_Toggle(m_window);  // leaves with the size asked for meanwhile
  EXPECT_EQ(Frame().w, 200);
  EXPECT_EQ(Frame().h, 100);
  EXPECT_FALSE(g_NeedsResizeAfterFullScreen);
  g_WindowWidth = savedW, g_WindowHeight = savedH;
  wind_regionwidth = savedRegionW, wind_regionheight = savedRegionH;
}

TEST_F(WindowFullScreenTest, SizeLimitsReachTheWindowWithNoneAsTheLargestSize) {
  SDLPlatformWindow platform(m_window);
  struct Case {
    int minW, minH, maxW, maxH;
    int expMinW, expMinH, expMaxW, expMaxH;
  };
  // A limit of 0 means none: the minimum becomes 1 and the maximum 16384. In the last case the
  // minimum width 800 is cut to the maximum 400, while the height keeps its 600 because its
  // maximum is open. All cases use the same window, so each starts with the limits of the one
  // before.
  const Case cases[] = {
      {100, 80, 640, 480, 100, 80, 640, 480},
      {0, 0, 0, 0, 1, 1, 16384, 16384},
      {800, 600, 400, 0, 400, 600, 400, 16384},  // the maximum wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minW << " " << c.minH << " " << c.maxW << " " << c.maxH);
    platform.SetSizeLimits(c.minW, c.minH, c.maxW, c.maxH);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(m_window, &w, &h);
    EXPECT_EQ(w, c.expMinW);
    EXPECT_EQ(h, c.expMinH);
    SDL_GetWindowMaximumSize(m_window, &w, &h);
    EXPECT_EQ(w, c.expMaxW);
    EXPECT_EQ(h, c.expMaxH);
  }
}

}  // namespace
