#include "desktop/SDLPlatformWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Runner/Startup.h"
#include "desktop/WindowFitting.h"
#include "desktop/WindowFullScreen.h"
#include "desktop/WindowOptions.h"

namespace {

constexpr int kLargestWindowSide = 16384;

// The six values that hold the wanted client size.
void StoreSizes(int width, int height) {
  g_InitialScreenSizeX = g_WindowWidth = wind_regionwidth = width;
  g_InitialScreenSizeY = g_WindowHeight = wind_regionheight = height;
}

// SDL keeps the cursors it makes; one per shape, made when first shown.
SDL_Cursor* SystemCursor(SDL_SystemCursor shape) {
  static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
  if (cursors[shape] == nullptr) cursors[shape] = SDL_CreateSystemCursor(shape);
  return cursors[shape];
}

}  // namespace

bool SDLPlatformWindow::FullScreen() const { return WindowFullScreen_IsOn(m_window); }

SDL_DisplayMode SDLPlatformWindow::CurrentMode() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(m_window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) mode = SDL_DisplayMode{};
  return mode;
}

// The same size again changes nothing, not even the fitting. Otherwise the
// size is fitted to the display's usable area (the window's minimum height
// taken as 0: SDL does not tell the decorations' size before they exist) and
// the six values then hold the size the window really got.
void SDLPlatformWindow::SetSize(int width, int height) {
  if (width == g_WindowWidth && height == g_WindowHeight) return;
  StoreSizes(width, height);
  if (FullScreen()) {
    // The window takes the size when it leaves full screen
    // (WindowFullScreen.h); until then the values hold the size asked for.
    g_NeedsResizeAfterFullScreen = true;
    dbg_csol->Output("Setting needs resize flag in setwindowsize\n");
    return;
  }
  SDL_Rect usable{};
  const int display = SDL_GetWindowDisplayIndex(m_window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{};
  const FittedSize fitted = FitContentSize(width, height, usable.w, usable.h, 0);
  std::printf("Setting content size to %f %f\n", double(fitted.width), double(fitted.height));
  SDL_SetWindowSize(m_window, fitted.width, fitted.height);
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  StoreSizes(w, h);
}

// SDL refuses limits of 0 or less and a minimum above the maximum it holds:
// no maximum is the largest window size, no minimum 1, and the maximum is
// widened first so the new minimum always fits.
void SDLPlatformWindow::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  const int maxW = maxWidth > 0 ? maxWidth : kLargestWindowSide;
  const int maxH = maxHeight > 0 ? maxHeight : kLargestWindowSide;
  const int minW = std::clamp(minWidth, 1, maxW);
  const int minH = std::clamp(minHeight, 1, maxH);
  SDL_SetWindowMaximumSize(m_window, kLargestWindowSide, kLargestWindowSide);
  SDL_SetWindowMinimumSize(m_window, minW, minH);
  SDL_SetWindowMaximumSize(m_window, maxW, maxH);
}

void SDLPlatformWindow::SetPosition(int x, int y) {
  if (!FullScreen()) SDL_SetWindowPosition(m_window, x, y);
}

void SDLPlatformWindow::Centre() {
  if (!FullScreen()) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// The runner shows the window once, as it starts the game: the game's window
// options apply then.
void SDLPlatformWindow::Show() {
  WindowOptions_Apply(m_window, g_InitialScreenFlags);
  SDL_ShowWindow(m_window);
}

void SDLPlatformWindow::SetCaption(const char* text) {
  std::string caption = text != nullptr ? text : "";
  if (caption.size() >= 2 && caption.front() == '"' && caption.back() == '"')
    caption = caption.substr(1, caption.size() - 2);
  SDL_SetWindowTitle(m_window, caption.c_str());
}

void SDLPlatformWindow::ShowCursor() {
  if (gMainWindowCursor == -1) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_Cursor* cursor = SystemCursor(CursorShapeFor(gMainWindowCursor));
  if (cursor != nullptr) SDL_SetCursor(cursor);
  SDL_ShowCursor(SDL_ENABLE);
}

void SDLPlatformWindow::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void SDLPlatformWindow::WarpPointer(int x, int y) {
  if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0) SDL_WarpMouseInWindow(m_window, x, y);
}

void SDLPlatformWindow::Minimise() { SDL_MinimizeWindow(m_window); }

void SDLPlatformWindow::Restore() { SDL_RestoreWindow(m_window); }

int SDLPlatformWindow::X() {
  int x = 0;
  SDL_GetWindowPosition(m_window, &x, nullptr);
  return x;
}

int SDLPlatformWindow::Y() {
  int y = 0;
  SDL_GetWindowPosition(m_window, nullptr, &y);
  return y;
}

double SDLPlatformWindow::Width() {
  int w = 0;
  SDL_GetWindowSize(m_window, &w, nullptr);
  return w;
}

double SDLPlatformWindow::Height() {
  int h = 0;
  SDL_GetWindowSize(m_window, nullptr, &h);
  return h;
}

int SDLPlatformWindow::DisplayWidth() { return CurrentMode().w; }

int SDLPlatformWindow::DisplayHeight() { return CurrentMode().h; }

void SDLPlatformWindow_AppendVisibleRect(const SDL_Rect& d, double left, double top, double right,
                                         double bottom, std::vector<double>& out) {
  const double dl = d.x, dt = d.y, dr = double(d.x) + d.w, db = double(d.y) + d.h;
  if (std::isnan(left)) left = dl;
  if (std::isnan(top)) top = dt;
  if (std::isnan(right)) right = dr;
  if (std::isnan(bottom)) bottom = db;
  const double l = std::max(left, dl), t = std::max(top, dt), r = std::min(right, dr),
               b = std::min(bottom, db);
  if (l < r && t < b) {
    out.insert(out.end(), {l, t, r, b});
  } else {
    out.insert(out.end(), {0, 0, 0, 0});
  }
  out.insert(out.end(), {dl, dt, dr, db});
}

int SDLPlatformWindow::VisibleRects(double left, double top, double right, double bottom,
                                    std::vector<double>& out) {
  out.clear();
  const int displays = std::max(SDL_GetNumVideoDisplays(), 0);
  for (int i = 0; i < displays; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) bounds = SDL_Rect{0, 0, 0, 0};
    SDLPlatformWindow_AppendVisibleRect(bounds, left, top, right, bottom, out);
  }
  return displays;
}
