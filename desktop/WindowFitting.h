// The rules the game window follows that need no window to decide: how a
// wanted client size is fitted to the display, and which cursor shape a
// script's cursor value stands for.
#pragma once

#include <SDL2/SDL.h>

struct FittedSize {
  int width;
  int height;
};

// Shrinks (width, height) to the visible area keeping its proportions: first
// to the visible width, then to the visible height less the window's minimum
// height. The results are truncated.
FittedSize FitContentSize(int width, int height, int visibleWidth, int visibleHeight, int minimumHeight);

// -21 and -12 pointing hand, -9 left-right resize, -7 up-down resize, -4
// I-beam, -3 crosshair; every other value the arrow.
SDL_SystemCursor CursorShapeFor(int cursor);
