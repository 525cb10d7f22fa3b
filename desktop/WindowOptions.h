// The game's window options applied when the runner shows the game window
// (before any game code runs): the cursor (bit 5 shows it) and resizing (bit
// 6). Vertical sync (bit 1) and pixel interpolation (bit 3) are applied where
// the renderer starts, full screen at start (bit 0) by the shell's start-up
// state; the window was centred when it was sized.
//
// Bits 7 (full-screen switching allowed) and 8 (the dock and menu bar may
// show over full screen) change nothing here. The SDL window has no
// full-screen title-bar button or menu entry and the runner binds no
// full-screen key, so with bit 7 clear there is already no switch to hide;
// scripts switch through window_set_fullscreen either way. There is no dock
// or menu bar to let through: the borderless full screen covers the
// desktop's panels, the platform kind is the display's own mode. A window
// manager's own full-screen shortcut is outside the runner's reach.
#pragma once

#include <SDL2/SDL.h>

enum : int {
  kWindowOptionShowCursor = 1 << 5,
  kWindowOptionSizeable = 1 << 6,
  kWindowOptionFullScreenSwitch = 1 << 7,  // read by nothing: see above
  kWindowOptionPanelsOverFullScreen = 1 << 8,
};

// Hides the cursor unless bit 5 is set; the window is resizable only with
// bit 6.
void WindowOptions_Apply(SDL_Window* window, int flags);
