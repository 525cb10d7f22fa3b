// The game's window options applied to the window when it is first shown:
// the cursor (bit 5 shows it) and resizing (bit 6). Vertical sync (bit 1)
// and pixel interpolation (bit 3) are applied where the renderer starts;
// full screen at start (bit 0) by the shell's start-up state.
#pragma once

#include <SDL2/SDL.h>

enum : int {
  kWindowOptionShowCursor = 1 << 5,
  kWindowOptionSizeable = 1 << 6,
};

// Centres the window, hides the cursor unless bit 5 is set and makes the
// window resizable only with bit 6.
void WindowOptions_Apply(SDL_Window* window, int flags);
