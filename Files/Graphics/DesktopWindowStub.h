// Window services and globals of the desktop layer that window creation uses
// before that layer exists. Replaced when the desktop window layer lands.
#pragma once

void SetWindowSize(int width, int height);
void SetWindowPosition(int x, int y);
void DisplayMainWindow();

extern int g_WindowClientX;
extern int g_WindowClientY;
extern int g_WindowWidth;
extern int g_WindowHeight;
extern int wind_regionwidth;
extern int wind_regionheight;
extern bool wind_fullscreen;
extern void* g_pMainWindow;
