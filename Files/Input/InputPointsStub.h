// Stand-ins for the conversions of a window position that the room drawing
// (the GUI space) and the window's views (room positions) own; they go when
// those modules land. Until then the GUI space and the room are the window,
// unless a test gives them a scale and an offset.
#pragma once

// Window position to GUI coordinates.
void ConvertRawToGUI(float x, float y, float* gx, float* gy);
float mouse_x_to_gui(float x, float y);
float mouse_y_to_gui(float x, float y);
// A device's position in the room through the view under it; 0 for a device
// outside 0-9.
int GR_Window_Views_Mouse_Get_X(int device);
int GR_Window_Views_Mouse_Get_Y(int device);

// GUI = window * guiScale; room = window + room offset (tests); Reset: the window.
void InputPointsStub_Set(float guiScale, int roomOffsetX, int roomOffsetY);
void InputPointsStub_Reset();
