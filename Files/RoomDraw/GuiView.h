// The GUI space: the coordinate space the GUI pass draws in and scripts
// place their heads-up display in, mapped onto the window either to fit the
// presented application surface or, in the maximise mode, by a scale and an
// offset scripts give. This file builds that mapping, switches drawing to
// it, and converts positions between window pixels and GUI coordinates (the
// input and the layer clips use the conversions).
//
// A GUI point (gx, gy) lands on window pixel
//   (gx * xscale + xoffset + device width / 2, gy * yscale + yoffset + device height / 2).
#pragma once

#include <cstdint>

#include "Files/Base/qjMatrix.h"

// An offset the scripts did not give (the GUI origin is the window's top left).
constexpr float kGuiOffsetNotGiven = 2147483648.0f;

// GUI settings, written by the GUI built-ins. A width or height of 0 or less
// follows the application surface size, or the device size without one.
extern int32_t g_GUI_Width;
extern int32_t g_GUI_Height;
extern bool g_GUI_Maximise;
// Maximise scales; one of 0, or not a number, counts as 1.
extern float g_GUI_X_Scale;
extern float g_GUI_Y_Scale;
extern float g_GUI_Xoffset;
extern float g_GUI_Yoffset;
// True only while the GUI pass draws; GUI size changes then apply at once.
extern bool g_InGUI_Zone;
// Window pixels to GUI coordinates; rebuilt with the GUI view.
extern qjMatrix g_ScreenToGUITransform;

// The application surface switches, both on at start. g_bUsingAppSurface
// is whether this frame draws through the surface (decided at the start of
// the room pass). The old size is the application size when scripts switched
// the surface off, taken back when it returns (0: none kept).
extern bool g_AppSurfaceEnabled;
extern bool g_bUsingAppSurface;
extern int32_t g_OldApplicationWidth;
extern int32_t g_OldApplicationHeight;

struct GuiRect {
  float left, top, right, bottom;
};

// The scale the GUI mapping uses for a given one: 0 and values that are not
// finite count as 1.
float GuiUsableScale(float scale);

// Where the application surface is presented on the device (left, top,
// right, bottom): the whole device unless the aspect ratio is kept and the
// surface is in use, else the largest centred rectangle of its aspect.
void Get_FullScreenOffset(int* left, int* top, int* right, int* bottom);

// The GUI view matrix, the window-to-GUI matrix and the scales and offsets.
void CalcGUITransformMat(qjMatrix* view, qjMatrix* screenToGui, float* xscale, float* yscale, float* xoffset,
                         float* yoffset);
// Both matrices (either may be null) and the GUI rectangle covering the
// window; no renderer state changes.
GuiRect Calc_GUI_Matrices_And_Rect(qjMatrix* view, qjMatrix* screenToGui);
// Viewport, projection and view matrix for GUI drawing; g_roomExtents
// becomes the GUI rectangle.
void SetGuiView();
// The view matrix, g_ScreenToGUITransform and g_roomExtents again, keeping
// viewport and projection (a GUI size changed during the GUI pass).
void Calc_GUI_Scale();

// Window position to GUI coordinates through g_ScreenToGUITransform.
void ConvertRawToGUI(float x, float y, float* gx, float* gy);
float mouse_x_to_gui(float x, float y);
float mouse_y_to_gui(float x, float y);
// GUI coordinates to window pixels through the current view matrix (valid
// while the GUI view is set).
float gui_x_to_mouse_x(float x, float y);
float gui_y_to_mouse_y(float x, float y);

// The settings above to their start values (tests, game restart).
void GuiView_Reset();
