// Display questions answered by SDL once its video subsystem is open (the
// window module opens it); before that every answer is 0.
#include <SDL2/SDL.h>

#include <bit>
#include <cstdio>
#include <string>

#include "Files/IO/SystemInfo.h"

namespace {

// The display of the runner's window: the one holding the current GL
// context's window, or none.
int WindowDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return -1;
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  return window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
}

float WindowDpi(bool horizontal) {
  const int display = WindowDisplay();
  float dpiX = 0;
  float dpiY = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpiX, &dpiY) != 0) return 0;
  return horizontal ? dpiX : dpiY;
}

int BitsPerSample(Uint32 format) {
  int bpp = 0;
  Uint32 red = 0, green = 0, blue = 0, alpha = 0;
  if (SDL_PixelFormatEnumToMasks(format, &bpp, &red, &green, &blue, &alpha) != SDL_TRUE) return 0;
  return std::popcount(red);
}

}  // namespace

float GetDPIX() { return WindowDpi(true); }
float GetDPIY() { return WindowDpi(false); }

float GetCurrentDisplayFrequency() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
  return static_cast<float>(mode.refresh_rate);
}

std::string GetMonitorInfo() {
  const int count = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetNumVideoDisplays() : 0;
  std::string text = std::to_string(count > 0 ? count : 0);
  for (int display = 0; display < count; ++display) {
    SDL_DisplayMode mode{};
    SDL_GetCurrentDisplayMode(display, &mode);
    float dpiX = 0;
    float dpiY = 0;
    SDL_GetDisplayDPI(display, nullptr, &dpiX, &dpiY);
    char entry[96];
    std::snprintf(entry, sizeof entry, ",(%d, %d, %d, %d, %d)", BitsPerSample(mode.format),
                  static_cast<int>(dpiX), static_cast<int>(dpiY), mode.w, mode.h);
    text += entry;
  }
  return text;
}
