#include "Files/Graphics/DesktopWindowStub.h"

// Replaced when the desktop window layer lands.
__attribute__((weak)) void SetWindowSize(int, int) {}
__attribute__((weak)) void SetWindowPosition(int, int) {}
__attribute__((weak)) void DisplayMainWindow() {}

__attribute__((weak)) int g_WindowClientX = 0;
__attribute__((weak)) int g_WindowClientY = 0;
__attribute__((weak)) int g_WindowWidth = 0;
__attribute__((weak)) int g_WindowHeight = 0;
__attribute__((weak)) int wind_regionwidth = 0;
__attribute__((weak)) int wind_regionheight = 0;
__attribute__((weak)) bool wind_fullscreen = false;
__attribute__((weak)) void* g_pMainWindow = nullptr;
