/*
 * Stores the caption and size limits before handing them to the window functions, and works out
 * which display a rectangle belongs to. EnsureWindowIsVisible ties the geometry together: it
 * fetches the displays, asks GetDisplayFromWindow for an overlap and, finding none, moves the
 * window to the display with the smallest gap. Placing the window by script and rescuing it both
 * set g_DontMoveWindow.
 */
#include "Files/Graphics/WindowSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/GameTitle.h"

int g_WindowMinWidth = 0;
int g_WindowMaxWidth = 0;
int g_WindowMinHeight = 0;
int g_WindowMaxHeight = 0;
bool g_DontMoveWindow = false;

namespace {

constexpr int kDisplayValues = 8;
constexpr int kVisibleLeft = 4, kVisibleTop = 5, kVisibleRight = 6, kVisibleBottom = 7;

// Empty until the first caption is set, which keeps "never set" (null) apart from a caption of "".
std::optional<std::string> g_caption;

struct Rect {
  double left, top, right, bottom;
};

Rect VisibleArea(const double* display) {
  return {display[kVisibleLeft], display[kVisibleTop], display[kVisibleRight], display[kVisibleBottom]};
}

bool Overlaps(const Rect& a, const Rect& b) {
  // Strict comparisons, so rectangles sharing just an edge or a corner overlap.
  return !(a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom);
}

// The empty stretch between two ranges on one axis, 0 when they meet: 0 to 100 and 150 to 200 give
// 50.
double Gap(double low, double high, double otherLow, double otherHigh) {
  if (high < otherLow) return otherLow - high;
  if (otherHigh < low) return low - otherHigh;
  return 0;
}

double Distance(const Rect& window, const Rect& display) {
  const double gx = Gap(window.left, window.right, display.left, display.right);
  const double gy = Gap(window.top, window.bottom, display.top, display.bottom);
  // Gaps of 30 across and 40 down make a distance of 50.
  return std::sqrt(gx * gx + gy * gy);
}

int NearestDisplay(const Rect& window, int count, const double* displays) {
  int nearest = -1;
  double best = 0;
  for (int i = 0; i < count; ++i) {
    const double distance = Distance(window, VisibleArea(displays + i * kDisplayValues));
    // Strictly less, so the first of equally near displays stays.
    if (nearest < 0 || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace

void GR_Window_Set_Min_Width(int width) {
  // Has to come before the call, which ignores its argument and passes on the stored limits.
  g_WindowMinWidth = width;
  GR_Window_Set_Min_WidthM(width);
}
void GR_Window_Set_Max_Width(int width) {
  g_WindowMaxWidth = width;
  GR_Window_Set_Max_WidthM(width);
}
void GR_Window_Set_Min_Height(int height) {
  g_WindowMinHeight = height;
  GR_Window_Set_Min_HeightM(height);
}
void GR_Window_Set_Max_Height(int height) {
  g_WindowMaxHeight = height;
  GR_Window_Set_Max_HeightM(height);
}

void GR_Window_Set_Rectangle(int x, int y, int width, int height) {
  GR_Window_Set_Position(x, y);
  GR_Window_Set_Size(width, height);
  g_DontMoveWindow = true;
}

void GR_Window_Set_Caption(const char* text) {
  g_caption = text != nullptr ? text : "";
  // The name the window shows is also the game's displayed name.
  PropagateGameName(g_caption->c_str());
  GR_Window_Set_CaptionM(g_caption->c_str(), false);
}

// Points into the kept copy, so setting another caption or resetting can invalidate it.
const char* GR_Window_Get_Caption() { return g_caption ? g_caption->c_str() : nullptr; }

int GR_Window_Get_Region_Width() { return wind_regionwidth; }
int GR_Window_Get_Region_Height() { return wind_regionheight; }

int GetDisplayFromWindow(double x, double y, double w, double h, int count, const double* displays,
                         bool nearest) {
  if (count <= 0 || displays == nullptr) return -1;
  const Rect window{x, y, x + w, y + h};
  int winner = -1;
  // Below any overlap area, so a display the window merely touches, with area 0, can still win.
  double bestArea = -1;
  for (int i = 0; i < count; ++i) {
    const Rect display = VisibleArea(displays + i * kDisplayValues);
    if (!Overlaps(window, display)) continue;
    const double area = (std::min(window.right, display.right) - std::max(window.left, display.left)) *
                        (std::min(window.bottom, display.bottom) - std::max(window.top, display.top));
    if (area > bestArea) {
      winner = i;
      bestArea = area;
    }
  }
  if (winner >= 0) return winner;
  return nearest ? NearestDisplay(window, count, displays) : -1;
}

void EnsureWindowIsVisible() {
  const int x = GR_Window_Get_X(), y = GR_Window_Get_Y();
  const int w = g_ClientWidth, h = g_ClientHeight;
  std::vector<double> displays;
  const int count = GR_Display_Get_Visible_Rects(x, y, x + w, y + h, displays);
  // Each display is read as 8 values, so a list shorter than the count promises is not used.
  if (count <= 0 || displays.size() < size_t(count) * kDisplayValues) return;
  if (GetDisplayFromWindow(x, y, w, h, count, displays.data(), false) >= 0) return;
  // The count is above 0 here, so the index cannot be -1.
  const int index =
      NearestDisplay({double(x), double(y), double(x + w), double(y + h)}, count, displays.data());
  const Rect display = VisibleArea(displays.data() + index * kDisplayValues);
  // Each axis is corrected on its own, and one that already meets the display keeps its value.
  // With a right edge of 1920, an 800 wide window at x 2000 moves to 1120.
  int newX = x, newY = y;
  if (x + w < display.left)
    newX = int(display.left);
  else if (x > display.right)
    newX = int(display.right) - w;
  if (y + h < display.top)
    newY = int(display.top);
  else if (y > display.bottom)
    newY = int(display.bottom) - h;
  GR_Window_Set_Position(newX, newY);
  GR_Window_Set_Size(w, h);
  g_DontMoveWindow = true;
}

void WindowSettings_Reset() {
  g_WindowMinWidth = g_WindowMaxWidth = g_WindowMinHeight = g_WindowMaxHeight = 0;
  g_DontMoveWindow = false;
  g_caption.reset();
}
