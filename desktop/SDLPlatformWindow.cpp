#include "desktop/SDLPlatformWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Files/Graphics/WindowFunctions.h"

bool SDLPlatformWindow::FullScreen() const {
  return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

SDL_DisplayMode SDLPlatformWindow::CurrentMode() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(m_window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) mode = SDL_DisplayMode{};
  return mode;
}

void SDLPlatformWindow::SetSize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

void SDLPlatformWindow::SetPosition(int x, int y) {
  if (!FullScreen()) SDL_SetWindowPosition(m_window, x, y);
}

void SDLPlatformWindow::Centre() {
  if (!FullScreen()) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SDLPlatformWindow::Show() { SDL_ShowWindow(m_window); }

void SDLPlatformWindow::SetCaption(const char* text) {
  std::string caption = text != nullptr ? text : "";
  if (caption.size() >= 2 && caption.front() == '"' && caption.back() == '"')
    caption = caption.substr(1, caption.size() - 2);
  SDL_SetWindowTitle(m_window, caption.c_str());
}

void SDLPlatformWindow::ShowCursor() { SDL_ShowCursor(gMainWindowCursor == -1 ? SDL_DISABLE : SDL_ENABLE); }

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
