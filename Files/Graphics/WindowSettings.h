// The small window settings scripts change — caption, minimum and maximum
// size, position and size together — and keeping the window on a visible
// display. The platform window carries them out (PlatformWindow.h).
// Main thread only.
#pragma once

#include <vector>

extern int g_WindowMinWidth;
extern int g_WindowMaxWidth;
extern int g_WindowMinHeight;
extern int g_WindowMaxHeight;
// Set once the game placed the window itself: the runner no longer moves it.
extern bool g_DontMoveWindow;

void GR_Window_Set_Min_Width(int width);
void GR_Window_Set_Max_Width(int width);
void GR_Window_Set_Min_Height(int height);
void GR_Window_Set_Max_Height(int height);
void GR_Window_Set_Rectangle(int x, int y, int width, int height);
// Null stands for "". The copy kept answers GR_Window_Get_Caption (null
// before the first call).
void GR_Window_Set_Caption(const char* text);
const char* GR_Window_Get_Caption();
int GR_Window_Get_Region_Width();
int GR_Window_Get_Region_Height();

// The display (8 values each, the 5th to 8th its visible left, top, right,
// bottom) the window rectangle overlaps most (first on ties; touching
// counts); with none overlapping the nearest when `nearest`, else -1; -1 for
// a count of 0 or less.
int GetDisplayFromWindow(double x, double y, double w, double h, int count, const double* displays,
                         bool nearest);
// A window on no display moves to the nearest one's edge.
void EnsureWindowIsVisible();

// The settings to their start values (tests).
void WindowSettings_Reset();
