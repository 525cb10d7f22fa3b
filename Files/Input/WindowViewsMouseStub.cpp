/*
 * Reports a device's room position as its window position plus one offset shared by all devices.
 */
#include "Files/Input/WindowViewsMouseStub.h"

#include "Files/IO/InputState.h"

namespace {

int s_roomOffsetX = 0;
int s_roomOffsetY = 0;

// Checked before the input state is asked, so an unknown device gives plain 0, without the offset.
bool KnownDevice(int device) { return device >= 0 && device < kInputDeviceCount; }

}  // namespace

int GR_Window_Views_Mouse_Get_X(int device) {
  return KnownDevice(device) ? IO_Mouse_X(device) + s_roomOffsetX : 0;
}

int GR_Window_Views_Mouse_Get_Y(int device) {
  return KnownDevice(device) ? IO_Mouse_Y(device) + s_roomOffsetY : 0;
}

void WindowViewsMouseStub_Set(int offsetX, int offsetY) {
  s_roomOffsetX = offsetX;
  s_roomOffsetY = offsetY;
}

void WindowViewsMouseStub_Reset() { WindowViewsMouseStub_Set(0, 0); }
