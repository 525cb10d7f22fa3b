/*
 * Converts positions between the window, the application surface, views and the GUI. A window
 * position first loses its letterbox and is scaled to port space by PortSpace, then goes through
 * the inverse matrix of a view's camera to reach the room. The conversions over several views pick
 * one by testing ports from the highest number down, and the pointer functions feed input
 * positions through the same routines. Floating-point results become integers through Trunc, which
 * absorbs the infinities and NaNs that zero sizes produce.
 */
#include "Files/RoomDraw/WindowViewConvert.h"

#include <cmath>
#include <cstdint>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Camera/WindowViews.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/InputState.h"
#include "Files/Instance/Room.h"
#include "Files/RoomDraw/GuiView.h"

namespace {

// Truncation towards zero that a NaN or an out-of-range value cannot make
// undefined: NaN gives 0, the rest is held inside the int range.
int Trunc(float value) {
  // NaN fails every comparison, so it needs its own test before the range checks. 2147483520 is
  // the largest float below 2^31; anything from there up returns the int maximum.
  if (std::isnan(value)) return 0;
  if (value >= 2147483520.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return int(value);
}

// Takes sums and differences made in 64 bits, where two ints cannot overflow, back into int range.
int Clamp(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int(value);
}

struct Letterbox {
  int left = 0, top = 0;
};

Letterbox CurrentLetterbox() {
  int left = 0, top = 0, right = 0, bottom = 0;
  Get_FullScreenOffset(&left, &top, &right, &bottom);
  return {left, top};
}

// A window position in the application surface's port space.
void PortSpace(int x, int y, const Letterbox& box, int& px, int& py) {
  // The margins are taken as equal on both sides, hence twice box.left. With a surface 640 wide, a
  // client width of 1360, a left margin of 40 and display scale 1, x = 680 gives 640 / 1280 * 640
  // = 320.
  px = Trunc(float(g_ApplicationWidth) / float(g_ClientWidth - 2 * box.left) / g_DisplayScaleX *
             float(int64_t(x) - box.left));
  py = Trunc(float(g_ApplicationHeight) / float(g_ClientHeight - 2 * box.top) / g_DisplayScaleY *
             float(int64_t(y) - box.top));
}

const WindowViewRecord* UsableView(int view) {
  const WindowViewRecord* record = WindowView_Get(view);
  return record != nullptr && record->defined ? record : nullptr;
}

// Views the pointer can be over: defined, and for the room's views visible
// and drawing to the screen.
bool IsCandidate(int view) {
  // The null test also covers numbers outside the records. Run_Room is read below without a check,
  // so callers must make sure there is a room.
  if (UsableView(view) == nullptr) return false;
  if (view >= kRoomViewCount) return true;
  const CViewKZ& roomView = Run_Room->m_Views[view];
  return roomView.visible && roomView.surfaceId == -1;
}

bool PortHolds(const WindowViewRecord& view, int px, int py) {
  // The right and bottom edges are excluded, so of two ports meeting at 320, position 320 belongs
  // only to the second.
  return view.portX <= float(px) && float(px) < view.portX + view.portW && view.portY <= float(py) &&
         float(py) < view.portY + view.portH;
}

bool KnownDevice(int device) { return device >= 0 && device < kInputDeviceCount; }

// (position - offset) x GUI size / device size, truncated; no device size
// leaves the position unscaled.
int GuiAxis(int position, int offset, int guiSize, int deviceSize) {
  const int64_t moved = int64_t(position) - offset;
  if (deviceSize <= 0) return Clamp(moved);
  // Multiplying before dividing keeps precision: position 300, offset 100, GUI 640 and device 1280
  // give 200 * 640 / 1280 = 100. The 64-bit product has room for any int inputs.
  return Clamp(moved * (guiSize < 0 ? deviceSize : guiSize) / deviceSize);
}

}  // namespace

bool GR_Window_View_Convert(int view, int x, int y, int& rx, int& ry) {
  const WindowViewRecord* record = UsableView(view);
  if (record == nullptr || record->portW == 0 || record->portH == 0) return false;
  int px = 0, py = 0;
  PortSpace(x, y, CurrentLetterbox(), px, py);
  px = Clamp(int64_t(px) - Trunc(record->portX));
  py = Clamp(int64_t(py) - Trunc(record->portY));
  CCamera* camera = g_CM.GetCamera(record->camera);
  // Without a camera the result is the position inside the port.
  if (camera == nullptr) {
    rx = px;
    ry = py;
    return true;
  }
  // A pending change must be built in first, or the inverse matrix could describe the camera's
  // earlier state.
  if (camera->IsViewDirty()) camera->BuildView();
  // Maps the port to the range -1 to 1: 160 in a port 320 wide becomes 0.
  const float nx = float(px) / record->portW * 2.0f - 1.0f;
  const float ny = float(py) / record->portH * 2.0f - 1.0f;
  const qjMatrix inverse = camera->GetInvViewProjMat();
  rx = Trunc(inverse.m[0] * nx + inverse.m[4] * ny + inverse.m[12] + 0.5f);
  ry = Trunc(inverse.m[1] * nx + inverse.m[5] * ny + inverse.m[13] + 0.5f);
  return true;
}

void GR_Window_View_Convert_World(int view, float x, float y, int& wx, int& wy) {
  // Written before the checks, so every early return leaves the rounded room position as the
  // result.
  wx = Trunc(std::nearbyint(x));
  wy = Trunc(std::nearbyint(y));
  const WindowViewRecord* record = UsableView(view);
  if (record == nullptr || record->viewW == 0 || record->viewH == 0) return;
  CCamera* camera = g_CM.GetCamera(record->camera);
  if (camera == nullptr) return;
  const qjMatrix m = camera->GetViewProjMat();
  const float cx = m.m[0] * x + m.m[4] * y + m.m[12];
  const float cy = m.m[1] * x + m.m[5] * y + m.m[13];
  const float w = m.m[3] * x + m.m[7] * y + m.m[15];
  // Dividing by w gives -1 to 1, which is spread over the port: 0 in a port at 100 and 320 wide
  // lands on 260.
  wx = Trunc((cx / w * 0.5f + 0.5f) * record->portW + record->portX);
  wy = Trunc((cy / w * 0.5f + 0.5f) * record->portH + record->portY);
}

int GR_Window_Views_Get_ID(int x, int y) {
  if (Run_Room == nullptr) return -1;
  int px = 0, py = 0;
  PortSpace(x, y, CurrentLetterbox(), px, py);
  // Counting down lets the higher number win where ports overlap.
  for (int view = kWindowViewSlots - 1; view >= 0; --view) {
    if (IsCandidate(view) && PortHolds(*WindowView_Get(view), px, py)) return view;
  }
  return -1;
}

void GR_Window_Views_Convert(int x, int y, int& rx, int& ry) {
  const Letterbox box = CurrentLetterbox();
  if (Run_Room == nullptr) {
    rx = Clamp(int64_t(x) - box.left);
    ry = Clamp(int64_t(y) - box.top);
    return;
  }
  int px = 0, py = 0;
  PortSpace(x, y, box, px, py);
  bool anyCandidate = false;
  for (int view = kWindowViewSlots - 1; view >= 0; --view) {
    if (!IsCandidate(view)) continue;
    anyCandidate = true;
    // Converts before testing the port, so a result remains even if no port holds the position.
    // With candidates 2 and 0, view 0 then overwrites what view 2 gave.
    GR_Window_View_Convert(view, x, y, rx, ry);
    if (PortHolds(*WindowView_Get(view), px, py)) return;
  }
  if (anyCandidate) return;  // the lowest-numbered candidate's conversion stands
  // With no candidate the whole room is spread over the client area: for a room 1000 wide, client
  // 540 and margin 20, x = 270 gives 250 * 1000 / 500 = 500.
  rx = Trunc(float(int64_t(x) - box.left) * float(Run_Room->m_width) / float(g_ClientWidth - 2 * box.left));
  ry = Trunc(float(int64_t(y) - box.top) * float(Run_Room->m_height) / float(g_ClientHeight - 2 * box.top));
}

int GR_Window_Mouse_Get_X() { return IO_Mouse_X(0); }
int GR_Window_Mouse_Get_Y() { return IO_Mouse_Y(0); }

int GR_Window_View_Mouse_Get_X(int view) {
  int rx = GR_Window_Mouse_Get_X(), ry = GR_Window_Mouse_Get_Y();
  // The inputs are passed by value, so the same variables can receive the result; if nothing is
  // converted they keep the window position.
  GR_Window_View_Convert(view, rx, ry, rx, ry);
  return rx;
}

int GR_Window_View_Mouse_Get_Y(int view) {
  int rx = GR_Window_Mouse_Get_X(), ry = GR_Window_Mouse_Get_Y();
  GR_Window_View_Convert(view, rx, ry, rx, ry);
  return ry;
}

void GR_Window_Views_Mouse_Get_XY(int& x, int& y, int device) {
  // Zeroed first, so an unknown device, or a conversion that writes nothing, yields 0.
  x = y = 0;
  if (!KnownDevice(device)) return;
  GR_Window_Views_Convert(IO_Mouse_X(device), IO_Mouse_Y(device), x, y);
}

int GR_Window_Views_Mouse_Get_X(int device) {
  int x = 0, y = 0;
  GR_Window_Views_Mouse_Get_XY(x, y, device);
  return x;
}

int GR_Window_Views_Mouse_Get_Y(int device) {
  int x = 0, y = 0;
  GR_Window_Views_Mouse_Get_XY(x, y, device);
  return y;
}

void GR_Window_View_Mouse_Set(int view, int x, int y) {
  const WindowViewRecord* record = UsableView(view);
  if (record == nullptr || record->viewW == 0 || record->viewH == 0) return;
  int wx = 0, wy = 0;
  GR_Window_View_Convert_World(view, float(x), float(y), wx, wy);
  GR_Window_Mouse_Set(wx, wy);
}

void GR_Window_Views_Mouse_Set(int x, int y) {
  for (int view = 0; view < kWindowViewSlots; ++view) {
    if (UsableView(view) == nullptr) continue;
    GR_Window_View_Mouse_Set(view, x, y);
    // Stops at the first defined view even if it has no view size, in which case the pointer stays
    // where it is.
    return;
  }
}

void GR_Window_GUI_Convert(int x, int y, int& gx, int& gy) {
  gx = GuiAxis(x, g_DisplayOffsetX, g_GUI_Width, g_DeviceWidth);
  gy = GuiAxis(y, g_DisplayOffsetY, g_GUI_Height, g_DeviceHeight);
}
