#include "Files/Graphics/DesktopWindowStub.h"

// Replaced when the desktop window layer lands.
int g_WindowClientX = 0;
int g_WindowClientY = 0;
int g_WindowWidth = 0;
int g_WindowHeight = 0;
int wind_regionwidth = 0;
int wind_regionheight = 0;
void* g_pMainWindow = nullptr;
