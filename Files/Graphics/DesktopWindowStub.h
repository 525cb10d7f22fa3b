// Globals of the desktop layer that window creation uses before that layer
// exists. Replaced when the desktop window layer lands.
#pragma once

extern int g_WindowClientX;
extern int g_WindowClientY;
extern int g_WindowWidth;
extern int g_WindowHeight;
extern int wind_regionwidth;
extern int wind_regionheight;
extern void* g_pMainWindow;
