// Positions between the window, the application surface's port space and
// the room, through the window's view records (Files/Camera/WindowViews.h):
// which room position the pointer is over, which view lies under a window
// position, where a room position appears in a view's port.
//
// Port space: the ports of the visible views together span the application
// surface, which may be letterboxed in the window (Get_FullScreenOffset).
// Conversions never fail on bad sizes: a zero size or a value that is not a
// number gives 0 rather than undefined arithmetic.
// Main thread only.
#pragma once

// Window to room through one view; false, writing nothing, for a view
// outside 0-31, not defined or with a port of no size.
bool GR_Window_View_Convert(int view, int x, int y, int& rx, int& ry);
// Room to the view's port: the position rounded, then through the camera's
// view-projection when the view is defined, has a view size and a camera.
void GR_Window_View_Convert_World(int view, float x, float y, int& wx, int& wy);
// The highest-numbered view that draws to the screen and whose port holds
// the position; -1 without a room or such a view.
int GR_Window_Views_Get_ID(int x, int y);
// Window to room through the view under the position (the window position
// less the letterbox without a room; scaled to the room without views).
void GR_Window_Views_Convert(int x, int y, int& rx, int& ry);

// Window to GUI coordinates by the GUI size over the device size, less the
// display offset, in whole numbers (a negative GUI size is the device
// size). Without a device size the position less the offset.
void GR_Window_GUI_Convert(int x, int y, int& gx, int& gy);

// Device 0's pointer in the window.
int GR_Window_Mouse_Get_X();
int GR_Window_Mouse_Get_Y();
// Device 0's pointer in the room through a view; through a view that
// converts nothing (undefined, no port) the pointer's window position.
int GR_Window_View_Mouse_Get_X(int view);
int GR_Window_View_Mouse_Get_Y(int view);
// A device's (0-9) pointer in the room through the view under it; 0 for
// another device.
int GR_Window_Views_Mouse_Get_X(int device);
int GR_Window_Views_Mouse_Get_Y(int device);
void GR_Window_Views_Mouse_Get_XY(int& x, int& y, int device);
// Moves the pointer over room position (x, y) of a defined view with a view
// size; the second form through the lowest-numbered defined view.
void GR_Window_View_Mouse_Set(int view, int x, int y);
void GR_Window_Views_Mouse_Set(int x, int y);
