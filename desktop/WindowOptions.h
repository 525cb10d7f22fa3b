// The game's window options applied when the runner shows the game window
// (before any game code runs): the cursor (bit 5 shows it) and resizing (bit
// 6). Vertical sync (bit 1) and pixel interpolation (bit 3) are applied where
// the renderer starts, full screen at start (bit 0) by the shell's start-up
// state; the window was centred when it was sized.
#pragma once

#include <SDL2/SDL.h>

enum : int {
  kWindowOptionShowCursor = 1 << 5,
  kWindowOptionSizeable = 1 << 6,
};

// Hides the cursor unless bit 5 is set; the window is resizable only with
// bit 6.
void WindowOptions_Apply(SDL_Window* window, int flags);
