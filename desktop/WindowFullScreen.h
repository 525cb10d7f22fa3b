// Switching the game window into and out of full screen, in either kind: the
// display's own mode (SDL_WINDOW_FULLSCREEN) or a borderless window over the
// desktop (SDL_WINDOW_FULLSCREEN_DESKTOP) as wind_fullscreen_borderless
// asks. The windowed frame is saved on the way in and put back on the way
// out. Main thread only.
#pragma once

#include <SDL2/SDL.h>

// A script resized the window while it was full screen: leaving full screen
// gives the window the size asked for rather than the saved one.
extern bool g_NeedsResizeAfterFullScreen;

bool WindowFullScreen_IsOn(SDL_Window* window);
// Enters full screen when the window is windowed, else leaves it. Leaving
// without a saved frame gives the game's initial size, centred. The sizes
// the rendering core reads (g_WindowWidth, wind_regionwidth and the heights)
// follow the window.
void WindowFullScreen_Toggle(SDL_Window* window);
// No saved frame and no pending resize (tests).
void WindowFullScreen_Reset();
