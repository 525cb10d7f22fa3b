// The game window as the rendering core asks for it (size, position, caption,
// cursor, pointer, minimise and restore, displays), over the SDL window the
// OpenGL view opened.
#pragma once

#include <SDL2/SDL.h>

#include "Files/Graphics/PlatformWindow.h"

class SDLPlatformWindow final : public IPlatformWindow {
 public:
  explicit SDLPlatformWindow(SDL_Window* window) : m_window(window) {}

  void SetSize(int width, int height) override;
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
  void SetPosition(int x, int y) override;
  void Centre() override;
  void Show() override;
  void SetCaption(const char* text) override;
  void ShowCursor() override;
  void HideCursor() override;
  void WarpPointer(int x, int y) override;
  void Minimise() override;
  void Restore() override;
  int X() override;
  int Y() override;
  double Width() override;
  double Height() override;
  int DisplayWidth() override;
  int DisplayHeight() override;
  int VisibleRects(double left, double top, double right, double bottom, std::vector<double>& out) override;

 private:
  bool FullScreen() const;
  SDL_DisplayMode CurrentMode() const;

  SDL_Window* m_window;
};

// The part of display rectangle d inside the query rectangle (left, top,
// right, bottom), zeros when they do not overlap; a query edge that is not a
// number takes the display's. Appends those 4 values, then d's own 4.
void SDLPlatformWindow_AppendVisibleRect(const SDL_Rect& d, double left, double top, double right,
                                         double bottom, std::vector<double>& out);
