#include "Files/Graphics/DesktopWindowStub.h"

// Replaced when the desktop window layer lands.
void SetWindowSize(int, int) {}
void SetWindowPosition(int, int) {}
void DisplayMainWindow() {}

int g_WindowClientX = 0;
int g_WindowClientY = 0;
int g_WindowWidth = 0;
int g_WindowHeight = 0;
int wind_regionwidth = 0;
int wind_regionheight = 0;
bool wind_fullscreen = false;
void* g_pMainWindow = nullptr;
