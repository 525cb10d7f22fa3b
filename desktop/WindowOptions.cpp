/*
 * Applies two option bits to a window; the cursor is only hidden here, never shown again.
 */
#include "desktop/WindowOptions.h"

void WindowOptions_Apply(SDL_Window* window, int flags) {
  if (window == nullptr) return;
  if ((flags & kWindowOptionShowCursor) == 0) SDL_ShowCursor(SDL_DISABLE);
  SDL_SetWindowResizable(window, (flags & kWindowOptionSizeable) != 0 ? SDL_TRUE : SDL_FALSE);
}
