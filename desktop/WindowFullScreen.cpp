/*
 * Switches an SDL window in and out of full screen and remembers its windowed frame in between.
 * Toggle asks SDL for the present state, then calls Enter, which saves the frame, or Leave, which
 * picks a size and uses the frame up. After a switch the new size is copied to the shared size
 * globals.
 */
#include "desktop/WindowFullScreen.h"

#include "Files/Base/Console.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Runner/Startup.h"
#include "desktop/WindowFitting.h"

bool g_NeedsResizeAfterFullScreen = false;

namespace {

struct SavedFrame {
  SDL_Rect rect{};
  // Tells a saved frame from the zeroed default; Leave and a refused switch clear it.
  bool valid = false;
};
SavedFrame s_windowed;

void StoreWindowSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  g_WindowWidth = wind_regionwidth = w;
  g_WindowHeight = wind_regionheight = h;
}

void Leave(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, 0);
  // A pending resize wins over the saved frame.
  if (g_NeedsResizeAfterFullScreen) {
    // The size a script asked for while full screen, fitted as any resize is.
    dbg_csol->Output("Call to updateRoomSize as we exited full screen\n");
    g_NeedsResizeAfterFullScreen = false;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // Without usable bounds the area is 0 by 0, and FitContentSize then skips both shrinking steps
    // and keeps the size asked for.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{};
    const FittedSize size = FitContentSize(g_InitialScreenSizeX, g_InitialScreenSizeY, usable.w, usable.h, 0);
    SDL_SetWindowSize(window, size.width, size.height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else if (s_windowed.valid) {
    SDL_SetWindowSize(window, s_windowed.rect.w, s_windowed.rect.h);
    SDL_SetWindowPosition(window, s_windowed.rect.x, s_windowed.rect.y);
  } else {
    SDL_SetWindowSize(window, g_InitialScreenSizeX, g_InitialScreenSizeY);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  s_windowed.valid = false;
  StoreWindowSize(window);
}

void Enter(SDL_Window* window) {
  // Taken before the switch, after which SDL would report the full-screen size.
  SDL_GetWindowPosition(window, &s_windowed.rect.x, &s_windowed.rect.y);
  SDL_GetWindowSize(window, &s_windowed.rect.w, &s_windowed.rect.h);
  s_windowed.valid = true;
  const Uint32 kind = wind_fullscreen_borderless ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
  if (SDL_SetWindowFullscreen(window, kind) != 0) {
    dbg_csol->Output("Full screen refused: %s\n", SDL_GetError());
    s_windowed.valid = false;
    return;
  }
  StoreWindowSize(window);
}

}  // namespace

bool WindowFullScreen_IsOn(SDL_Window* window) {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so one test covers both
  // kinds.
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowFullScreen_Toggle(SDL_Window* window) {
  if (window == nullptr) return;
  if (WindowFullScreen_IsOn(window))
    Leave(window);
  else
    Enter(window);
}

void WindowFullScreen_Reset() {
  s_windowed = SavedFrame{};
  g_NeedsResizeAfterFullScreen = false;
}
