#include "desktop/WindowOptions.h"

#include "desktop/WindowFullScreen.h"

void WindowOptions_Apply(SDL_Window* window, int flags) {
  if (window == nullptr) return;
  if (!WindowFullScreen_IsOn(window))
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  if ((flags & kWindowOptionShowCursor) == 0) SDL_ShowCursor(SDL_DISABLE);
  SDL_SetWindowResizable(window, (flags & kWindowOptionSizeable) != 0 ? SDL_TRUE : SDL_FALSE);
}
