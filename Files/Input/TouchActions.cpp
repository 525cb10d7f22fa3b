/*
 * Keeps one list entry for each press of a pointer, from the step it is first seen down until the
 * step after its release. UpdateTouchActions first goes through the existing entries, adding a
 * record or marking a release, and then opens entries for newly held devices. AddRecord stores
 * positions in pixels and inches and derives the velocity from the record before.
 */
#include "Files/Input/TouchActions.h"

#include <cmath>

#include "Files/IO/InputState.h"
#include "Files/IO/SystemInfo.h"

int32_t g_TouchUID = 0;
std::list<CTouchAction> g_TouchActions;

namespace {

constexpr float kFallbackDpi = 96.0f;
float s_fixedDpiX = 0, s_fixedDpiY = 0;

float DpiX() {
  const float dpi = s_fixedDpiX > 0 ? s_fixedDpiX : GetDPIX();
  return dpi > 0 ? dpi : kFallbackDpi;
}
float DpiY() {
  const float dpi = s_fixedDpiY > 0 ? s_fixedDpiY : GetDPIY();
  return dpi > 0 ? dpi : kFallbackDpi;
}

}  // namespace

CTouchAction::CTouchAction() : m_uid(g_TouchUID++) {
  m_first.time = -1;
  m_first.x = -1;
  m_first.xInches = -1.0f;
}

void CTouchAction::AddRecord(int64_t time, int32_t x, int32_t y) {
  const int index = m_head;
  STouchRecord& record = m_records[index];
  record.time = time;
  record.x = x;
  record.y = y;
  record.xInches = ConvertXDPI(static_cast<float>(x));
  record.yInches = ConvertYDPI(static_cast<float>(y));
  record.vx = record.vy = 0;
  m_head = (m_head + 1) % kRingSize;
  // Equal head and tail mean an empty ring, so a full one gives up its oldest record and holds 63.
  // With tail 0, writing slot 63 wraps head to 0 and moves tail to 1.
  if (m_head == m_tail) m_tail = (m_tail + 1) % kRingSize;
  if (Count() < 2) return;
  const STouchRecord& previous = m_records[(index + kRingSize - 1) % kRingSize];
  const float dt = static_cast<float>(time - previous.time) / 1000000.0f;
  CalcVelocity(previous.xInches, previous.yInches, record.xInches, record.yInches, dt, record.vx, record.vy);
}

void UpdateTouchActions(int64_t time) {
  for (auto it = g_TouchActions.begin(); it != g_TouchActions.end();) {
    if (it->m_released) {
      // Erasing waits for the call after the release, so readers get one step in which m_released
      // is true.
      it = g_TouchActions.erase(it);
      continue;
    }
    if (IO_Button_Down(1, it->m_device)) {
      it->AddRecord(time, IO_Mouse_X(it->m_device), IO_Mouse_Y(it->m_device));
    } else {
      it->m_released = true;
      it->m_releaseTime = time;
    }
    ++it;
  }
  for (int device = 0; device < kInputDeviceCount; ++device) {
    if (!IO_Button_Down(1, device) || GetTouchAction(device, -1) != nullptr) continue;
    CTouchAction& action = g_TouchActions.emplace_back();
    action.m_device = device;
    action.AddRecord(time, IO_Mouse_X(device), IO_Mouse_Y(device));
    // A copy, because the ring overwrites its first record once the pointer is held long enough.
    action.m_first = action.Newest();
  }
}

bool IsTouchDown(int device, int uid) {
  for (const CTouchAction& action : g_TouchActions) {
    if (!action.m_released && action.m_device == device && (uid == -1 || action.m_uid == uid)) return true;
  }
  return false;
}

CTouchAction* GetTouchAction(int device, int uid) {
  for (CTouchAction& action : g_TouchActions) {
    if (action.m_device == device && (uid == -1 || action.m_uid == uid)) return &action;
  }
  return nullptr;
}

CTouchAction* GetTouchActionFromUID(int uid) {
  for (CTouchAction& action : g_TouchActions) {
    if (action.m_uid == uid) return &action;
  }
  return nullptr;
}

float ConvertXDPI(float x) { return x / DpiX(); }
float ConvertYDPI(float y) { return y / DpiY(); }

float CalcDistInches(float dx, float dy) {
  // Each axis has its own DPI, so both are converted before the root: at 96 DPI, 288 by 384 pixels
  // is 3 by 4 inches, distance 5.
  return std::sqrt(ConvertXDPI(dx) * ConvertXDPI(dx) + ConvertYDPI(dy) * ConvertYDPI(dy));
}

void CalcVelocity(float x0, float y0, float x1, float y1, float dt, float& vx, float& vy) {
  // Two records with the same time give speed 0 instead of a division by zero.
  if (dt == 0) {
    vx = vy = 0;
    return;
  }
  vx = (x1 - x0) / dt;
  vy = (y1 - y0) / dt;
}

void Touch_SetDpi(float x, float y) {
  s_fixedDpiX = x;
  s_fixedDpiY = y;
}

void TouchActions_Reset() {
  g_TouchActions.clear();
  g_TouchUID = 0;
}
