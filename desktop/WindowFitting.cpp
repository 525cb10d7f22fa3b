#include "desktop/WindowFitting.h"

#include <algorithm>
#include <cstdint>

// Whole-number ratios: a factor rounded to single precision loses a pixel
// (4096 x 4096 on 768 lines became 767 x 768). Neither side falls below 1:
// a very thin wanted size would otherwise scale to 0, which SDL refuses.
FittedSize FitContentSize(int width, int height, int visibleWidth, int visibleHeight, int minimumHeight) {
  int64_t w = width, h = height;
  const int64_t availableHeight = int64_t(visibleHeight) - minimumHeight;
  if (w > visibleWidth && visibleWidth > 0) {
    h = std::max<int64_t>(1, h * visibleWidth / w);
    w = visibleWidth;
  }
  if (h > availableHeight && availableHeight > 0) {
    w = std::max<int64_t>(1, w * availableHeight / h);
    h = availableHeight;
  }
  return {int(w), int(h)};
}

SDL_SystemCursor CursorShapeFor(int cursor) {
  switch (cursor) {
    case -21:
    case -12:
      return SDL_SYSTEM_CURSOR_HAND;
    case -9:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case -7:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case -4:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case -3:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}
