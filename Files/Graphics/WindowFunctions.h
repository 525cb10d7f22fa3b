// The rendering core's face of the game window. Most calls forward to the
// platform window (PlatformWindow.h); some only keep a flag that the platform
// layer or the frame loop reads later; a few mean nothing on this platform.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

extern bool wind_fullscreen;             // full screen requested
extern bool wind_fullscreen_borderless;  // full screen shall be borderless
// Graphics reset the frame loop carries out before the next frame: 1 full,
// 2 or more partial, 0 none.
extern int g_DoReset;
extern int gMainWindowCursor;  // the cursor shape the game chose; -1 none
extern bool g_MouseLocked;     // the pointer is held at the window centre
// Coming input updates that report no mouse movement.
extern int g_MouseDeltaSkip;
// The movement the last input update measured while locked.
extern int g_MouseDeltaX;
extern int g_MouseDeltaY;

// Also requests a full graphics reset, even when the value does not change.
void GR_Window_Set_FullScreen(bool on);
bool GR_Window_Get_FullScreen();
void GR_Window_Enable_Borderless_Fullscreen(bool on);
bool GR_Window_Get_Borderless_Fullscreen();
// Pass the four stored limits (WindowSettings.h) to the window; the value
// itself was stored by the caller.
void GR_Window_Set_Min_WidthM(int width);
void GR_Window_Set_Max_WidthM(int width);
void GR_Window_Set_Min_HeightM(int height);
void GR_Window_Set_Max_HeightM(int height);
// Nothing on this platform.
void GR_Window_Set_Showborder(bool on);
// Always true: the window keeps its border.
bool GR_Window_Get_Showborder();
void GR_Window_Set_CaptionM(const char* text, bool force);
void GR_Window_Mouse_Set(int x, int y);
// The pointer where the input layer last saw it: in window pixels, origin
// top left, the only position this platform's input keeps.
int DisplayGetMouseX();
int DisplayGetMouseY();
// Moves the pointer to the point those then answer (so a position read can
// be set back unchanged), through the platform window: only while the game
// window has the focus.
void DisplaySetMouse(int x, int y);
// A change skips the next input update's movement (the jump to the centre)
// and hides the cursor while locked or without a chosen shape.
void GR_Window_Mouse_Set_Locked(bool lock);
bool GR_Window_Mouse_Get_Locked();
int GR_Window_Mouse_Get_Delta_X();
int GR_Window_Mouse_Get_Delta_Y();
// Hidden for -1 or while the mouse is locked, shown otherwise.
void GR_Window_Set_Cursor(int cursor);
int GR_Window_Get_Cursor();
void GR_Window_Center();
void GR_Window_Set_Position(int x, int y);
// Nothing unless both are above 0.
void GR_Window_Set_Size(int width, int height);
int GR_Window_Get_X();
int GR_Window_Get_Y();
// The client size truncated toward zero.
int GR_Window_Get_Width();
int GR_Window_Get_Height();
// 8 values per display (see IPlatformWindow::VisibleRects); the display count.
int GR_Display_Get_Visible_Rects(double x1, double y1, double x2, double y2, std::vector<double>& out);
void GR_Window_Minimise();
void GR_Window_Restore();

// The colour drawn outside the views: stored with alpha 255; read back as its
// low 24 bits.
void GR_Window_Set_Color(uint32_t colour);
uint32_t GR_Window_Get_Color();

// The globals of this file to their start values (tests).
void WindowFunctions_Reset();
