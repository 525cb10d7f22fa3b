// Creation and destruction of the desktop window at start-up and shutdown,
// and the window's sizes as the rendering core reads them.
#pragma once

// The client area's position and the window's size as created.
extern int g_WindowClientX;
extern int g_WindowClientY;
extern int g_WindowWidth;
extern int g_WindowHeight;
// The client area and the display the window is on, in pixels; the desktop
// shell's OpenGL view keeps them current.
extern int g_ClientWidth;
extern int g_ClientHeight;
extern int g_DisplayWidth;
extern int g_DisplayHeight;
extern int wind_regionwidth;
extern int wind_regionheight;
// The platform's window object (SDL_Window*), set by the desktop shell when it
// opens the window; null headless before that and in tests.
extern void* g_pMainWindow;

// Sizes and shows the main window; honours "KAZMER_INITIAL_WINDOW_X"/"_Y",
// and tells a launching tool through "KAZMER_EXEC_NOTIFY_PIPE" that the
// window exists.
void CreateDesktopWindow(int width, int height);
// Nothing to do on this platform.
void qjDestroyWindow(void* window);
