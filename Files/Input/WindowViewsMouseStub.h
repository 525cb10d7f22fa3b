// Stand-in for the window views' conversion of a pointer into the room (the
// room position through the view under it), which goes when the window views
// land. Until then the room point is the window point, unless a test gives
// it an offset.
#pragma once

// A device's position in the room; 0 for a device outside 0-9.
int GR_Window_Views_Mouse_Get_X(int device);
int GR_Window_Views_Mouse_Get_Y(int device);

// Room = window + offset (tests); Reset: no offset.
void WindowViewsMouseStub_Set(int offsetX, int offsetY);
void WindowViewsMouseStub_Reset();
