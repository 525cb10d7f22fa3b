/*
 * Holds the single table of hooks the room drawing calls through and answers raw mouse queries
 * from it, giving 0 for a device outside 0-10 or while no mouse source is installed.
 */
#include "Files/RoomDraw/RoomDrawHooks.h"

namespace {

RoomDrawHooks g_roomDrawHooks;

constexpr int kMouseDevices = 11;

bool RawMouse(int device, int* x, int* y) {
  *x = *y = 0;
  if (device < 0 || device >= kMouseDevices || g_roomDrawHooks.rawMouse == nullptr) return false;
  return g_roomDrawHooks.rawMouse(device, x, y);
}

}  // namespace

RoomDrawHooks& RoomDraw_Hooks() { return g_roomDrawHooks; }

void RoomDraw_ResetHooks() { g_roomDrawHooks = RoomDrawHooks(); }

int GetRawMouseX(int device) {
  int x = 0, y = 0;
  return RawMouse(device, &x, &y) ? x : 0;
}

int GetRawMouseY(int device) {
  int x = 0, y = 0;
  return RawMouse(device, &x, &y) ? y : 0;
}
