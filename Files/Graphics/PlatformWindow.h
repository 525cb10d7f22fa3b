// The game window as the rendering core sees it: size, position, caption,
// cursor, pointer, minimise and restore, and the displays.
//
// The SDL window implements IPlatformWindow; tests install a recording one
// (tests/common/graphics). With nothing installed a null window stands in:
// it does nothing, sits at (0, 0) with size 0 and puts no limit on the
// display size, so headless runs keep the size they ask for.
#pragma once

#include <vector>

class IPlatformWindow {
 public:
  virtual ~IPlatformWindow() = default;
  // The client size (and the stored window and room sizes that follow it).
  virtual void SetSize(int width, int height) = 0;
  // The limits a user's resizing keeps the client size in; a maximum of 0
  // or less is none, and a maximum below its minimum wins.
  virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
  // Nothing in full screen.
  virtual void SetPosition(int x, int y) = 0;
  virtual void Centre() = 0;
  // Shows the main window once it exists.
  virtual void Show() = 0;
  // Window and menu titles (surrounding double quotes removed).
  virtual void SetCaption(const char* text) = 0;
  // Showing uses the shape the game chose (gMainWindowCursor).
  virtual void ShowCursor() = 0;
  virtual void HideCursor() = 0;
  // Moves the pointer to window coordinates when the game view has the focus.
  virtual void WarpPointer(int x, int y) = 0;
  virtual void Minimise() = 0;
  virtual void Restore() = 0;
  // The frame origin; 0 without a window.
  virtual int X() = 0;
  virtual int Y() = 0;
  // The client size.
  virtual double Width() = 0;
  virtual double Height() = 0;
  // The size of the display the window is on, in pixels.
  virtual int DisplayWidth() = 0;
  virtual int DisplayHeight() = 0;
  // Per display, 8 values: the part of the display inside the rectangle
  // (left, top, right, bottom; zeros when they do not overlap; a query edge
  // that is not a number takes the display's), then the display's own
  // rectangle. Answers the number of displays.
  virtual int VisibleRects(double left, double top, double right, double bottom,
                           std::vector<double>& out) = 0;
};

// Installs a window (null: the null window). The caller keeps ownership.
void PlatformWindow_Set(IPlatformWindow* window);
IPlatformWindow* PlatformWindow_Get();  // never null

// The display size through the installed window.
int Graphics_DisplayWidth();
int Graphics_DisplayHeight();
