/*
 * Drives the window, cursor and display pointer functions against a recording window, whose log
 * shows which calls got through and in what order. Some functions forward to the window, others
 * change just a global or a setting, and the tests tell the two apart by the log. The globals for
 * the mouse skip and the graphics reset outlive a call, so tests set them back to zero to see
 * whether the next call raises them again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/PlatformInput.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

using Log = std::vector<std::string>;

TEST(WindowFunctions, LockingTheMouseSkipsOneUpdateOnceAndHidesTheCursor) {
  ScopedRecordingWindow window;
  GR_Window_Mouse_Set_Locked(true);
  EXPECT_TRUE(GR_Window_Mouse_Get_Locked());
  EXPECT_EQ(g_MouseDeltaSkip, 1);
  g_MouseDeltaSkip = 0;  // the input update used it up
  GR_Window_Mouse_Set_Locked(true);
  EXPECT_EQ(g_MouseDeltaSkip, 0);  // not set again
  EXPECT_EQ(window->log, Log{"HideCursor()"});

  // Choosing cursors while locked keeps it hidden; unlocking shows the chosen one.
  GR_Window_Set_Cursor(-1);
  // The log below has one HideCursor from locking and one for each of these two choices. The
  // choice is remembered although it isn't shown, and unlocking shows the last one, 0.
  GR_Window_Set_Cursor(0);
  GR_Window_Mouse_Set_Locked(false);
  // Unlocking asks for a skipped update as well, since the count was set back to zero above.
  EXPECT_EQ(g_MouseDeltaSkip, 1);
  EXPECT_EQ(window->log, (Log{"HideCursor()", "HideCursor()", "HideCursor()", "ShowCursor()"}));
  GR_Window_Set_Cursor(-1);
  EXPECT_EQ(window->log.back(), "HideCursor()");
  EXPECT_EQ(GR_Window_Get_Cursor(), -1);
  GR_Window_Mouse_Set_Locked(true);
  GR_Window_Mouse_Set_Locked(false);  // still no cursor shape: stays hidden
  EXPECT_EQ(window->log.back(), "HideCursor()");
}

TEST(WindowFunctions, TheDisplayPointerIsTheInputLayersAndMovesThroughTheWindow) {
  ScopedRecordingWindow window;
  PlatformInput_MouseMove(123, -7);  // not clamped to the window
  EXPECT_EQ(DisplayGetMouseX(), 123);
  EXPECT_EQ(DisplayGetMouseY(), -7);
  // Setting one axis passes the current value of the other, so x stays 123. The call only asks the
  // window to move the pointer; the stored position is left alone.
  DisplaySetMouse(DisplayGetMouseX(), 40);
  EXPECT_EQ(window->log, Log{"WarpPointer(123, 40)"});
  // The position changes when the platform reports the move, not before.
  EXPECT_EQ(DisplayGetMouseY(), -7);
  // The pointer position belongs to the input layer, not to the window object, so it would carry
  // over into later tests.
  PlatformInput_Reset();
}

TEST(WindowFunctions, SizeNeedsBothSidesAboveZero) {
  ScopedRecordingWindow window;
  struct Case {
    int width, height;
    bool forwarded;
  } cases[] = {{0, 600, false}, {800, -1, false}, {-5, -5, false}, {1, 1, true}, {800, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Cleared for each case, so the size check counts one call. After the loop the log still holds
    // the last case, which is checked below.
    window->log.clear();
    GR_Window_Set_Size(c.width, c.height);
    EXPECT_EQ(window->log.size(), c.forwarded ? 1u : 0u);
  }
  EXPECT_EQ(window->log, Log{"SetSize(800, 600)"});
  EXPECT_EQ(GR_Window_Get_Width(), 800);
}

TEST(WindowFunctions, FullScreenAlwaysRequestsAResetAndBorderIsAlwaysShown) {
  ScopedRecordingWindow window;
  // The reset is requested even when the value doesn't change, so callers can't rely on a repeated
  // call being free.
  GR_Window_Set_FullScreen(false);  // already false
  EXPECT_EQ(g_DoReset, 1);
  g_DoReset = 0;
  GR_Window_Set_FullScreen(true);
  EXPECT_EQ(g_DoReset, 1);
  EXPECT_TRUE(GR_Window_Get_FullScreen());
  GR_Window_Enable_Borderless_Fullscreen(true);
  EXPECT_TRUE(GR_Window_Get_Borderless_Fullscreen());

  GR_Window_Set_Showborder(false);
  EXPECT_TRUE(GR_Window_Get_Showborder());
  EXPECT_TRUE(window->log.empty());  // nothing reaches the window
}

TEST(WindowFunctions, ForwardedCallsAndQueries) {
  ScopedRecordingWindow window;
  CapturedConsole console;
  // Values chosen to tell truncation from other rounding: 799.9 would round to 800, and -0.5 would
  // floor to -1.
  window->width = 799.9;
  window->height = -0.5;
  window->displays = {0, 0, 100, 100, 0, 0, 1920, 1080};
  GR_Window_Set_CaptionM("\"Quest\"", true);
  GR_Window_Mouse_Set(12, 34);
  GR_Window_Center();
  GR_Window_Set_Position(5, 6);
  GR_Window_Minimise();
  GR_Window_Restore();
  std::vector<double> rects;
  // The return value counts displays while the vector holds eight numbers for each, so 1 goes with
  // a size of 8.
  EXPECT_EQ(GR_Display_Get_Visible_Rects(0, 0, 100, 100, rects), 1);
  EXPECT_EQ(rects.size(), 8u);
  EXPECT_EQ(window->log, (Log{"SetCaption(\"Quest\")", "WarpPointer(12, 34)", "Centre()", "SetPosition(5, 6)",
                              "Minimise()", "Restore()", "VisibleRects(0, 0, 100, 100)"}));
  EXPECT_EQ(console.lines, (Log{"Minimising window\n", "Attempting to restore window\n"}));
  EXPECT_EQ(GR_Window_Get_Width(), 799);  // toward zero
  EXPECT_EQ(GR_Window_Get_Height(), 0);
  EXPECT_EQ(GR_Window_Get_X(), 5);
  EXPECT_EQ(GR_Window_Get_Y(), 6);
}

}  // namespace
