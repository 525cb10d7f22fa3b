/*
 * Maps window positions to GUI space by one scale and device positions to room positions by one
 * offset, all kept in three file-level values. With scale 2 and room offset 100, window x 10
 * becomes GUI 20 and room 110.
 */
#include "Files/Input/InputPointsStub.h"

#include "Files/IO/InputState.h"

namespace {

float s_guiScale = 1.0f;
int s_roomOffsetX = 0;
int s_roomOffsetY = 0;

bool KnownDevice(int device) { return device >= 0 && device < kInputDeviceCount; }

}  // namespace

void ConvertRawToGUI(float x, float y, float* gx, float* gy) {
  *gx = mouse_x_to_gui(x, y);
  *gy = mouse_y_to_gui(x, y);
}

float mouse_x_to_gui(float x, float) { return x * s_guiScale; }
float mouse_y_to_gui(float, float y) { return y * s_guiScale; }

int GR_Window_Views_Mouse_Get_X(int device) {
  // The range test runs before the read, and an unknown device gives plain 0 without the offset.
  return KnownDevice(device) ? IO_Mouse_X(device) + s_roomOffsetX : 0;
}

int GR_Window_Views_Mouse_Get_Y(int device) {
  return KnownDevice(device) ? IO_Mouse_Y(device) + s_roomOffsetY : 0;
}

void InputPointsStub_Set(float guiScale, int roomOffsetX, int roomOffsetY) {
  s_guiScale = guiScale;
  s_roomOffsetX = roomOffsetX;
  s_roomOffsetY = roomOffsetY;
}

void InputPointsStub_Reset() { InputPointsStub_Set(1.0f, 0, 0); }
