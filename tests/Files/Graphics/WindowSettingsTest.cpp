// Window settings: the display a window lies on, moving a window back onto
// a display, the caption copy and the rectangle.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowSettings.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

using Log = std::vector<std::string>;

// Eight values a display, the visible area last.
std::vector<double> Displays(std::initializer_list<std::array<double, 4>> areas) {
  std::vector<double> values;
  // The first four values stay zero, so a lookup that read them instead of the visible area would
  // fail the tests.
  for (const auto& a : areas) values.insert(values.end(), {0, 0, 0, 0, a[0], a[1], a[2], a[3]});
  return values;
}

TEST(WindowSettings, TheDisplayOverlappedMostWinsElseTheNearest) {
  const std::vector<double> two = Displays({{0, 0, 100, 100}, {100, 0, 300, 100}});
  // At x 90 and width 40, 10 columns lie on the first display and 30 on the second, so the second
  // wins. With width 20 both get 10, and a tie stays with the earlier display. A window starting
  // at 300 merely touches the second display's edge, and that overlap of zero still counts as a
  // hit.
  const struct {
    const char* what;
    double x, y, w, h;
    bool nearest;
    int display;
  } cases[] = {
      {"mostly on the second", 90, 10, 40, 10, false, 1},
      {"equal halves: the first", 90, 10, 20, 10, false, 0},
      {"touching an edge counts", 300, 10, 10, 10, false, 1},
      {"left of both, not asked for the nearest", -50, 10, 10, 10, false, -1},
      {"left of both: the nearest", -50, 10, 10, 10, true, 0},
      {"below the second: the nearest", 200, 150, 10, 10, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetDisplayFromWindow(c.x, c.y, c.w, c.h, 2, two.data(), c.nearest), c.display);
  }
  // With no displays there is no nearest one either, so the answer is -1 even when the nearest is
  // asked for.
  EXPECT_EQ(GetDisplayFromWindow(0, 0, 10, 10, 0, two.data(), true), -1);
}

TEST(WindowSettings, AWindowOffEveryDisplayMovesToTheNearestEdge) {
  ScopedRecordingWindow window;
  window->displays = Displays({{0, 0, 1920, 1080}});
  window->x = 2500;
  window->y = -900;
  g_ClientWidth = 200;
  g_ClientHeight = 100;
  WindowSettings_Reset();
  // The window is moved just far enough to fit: x becomes 1920 - 200 = 1720, and y rises from -900
  // to 0.
  EnsureWindowIsVisible();
  EXPECT_EQ(window->x, 1720);
  EXPECT_EQ(window->y, 0);
  EXPECT_TRUE(g_DontMoveWindow);

  window->log.clear();
  EnsureWindowIsVisible();  // on the display now: left alone
  // The query takes edges, not a size: 1720 + 200 = 1920 and 0 + 100 = 100. No move follows it in
  // the log.
  EXPECT_EQ(window->log, Log{"VisibleRects(1720, 0, 1920, 100)"});
  g_ClientWidth = g_ClientHeight = 0;
}

TEST(WindowSettings, TheCaptionIsKeptAndNullIsEmpty) {
  ScopedRecordingWindow window;
  WindowSettings_Reset();
  // Null means that no caption was ever set, which callers can tell from an empty one.
  EXPECT_EQ(GR_Window_Get_Caption(), nullptr);
  GR_Window_Set_Caption(nullptr);
  EXPECT_STREQ(GR_Window_Get_Caption(), "");
  GR_Window_Set_Caption("Hello");
  EXPECT_STREQ(GR_Window_Get_Caption(), "Hello");
  GR_Window_Set_Rectangle(10, 20, 300, 200);
  EXPECT_TRUE(g_DontMoveWindow);
  EXPECT_EQ(window->x, 10);
  EXPECT_EQ(window->width, 300);
  window->log.clear();
  // Every limit is sent along with each change, so the second call repeats the 64 set by the
  // first.
  GR_Window_Set_Min_Width(64);
  GR_Window_Set_Max_Height(480);
  EXPECT_EQ(g_WindowMinWidth, 64);
  EXPECT_EQ(window->log,
            (std::vector<std::string>{"SetSizeLimits(64, 0, 0, 0)", "SetSizeLimits(64, 0, 0, 480)"}));
  // Captions and limits are kept outside the window object, so they are cleared for the tests that
  // follow.
  WindowSettings_Reset();
}

}  // namespace
