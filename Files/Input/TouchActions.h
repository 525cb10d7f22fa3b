// Touch actions: the history of each pointer while held (a device 0-9 whose
// button 1 is down), as a ring of timed records with positions in pixels and
// inches and velocities in inches per second. UpdateTouchActions keeps the
// list current once per step; the gesture recognisers read it. Main thread
// only.
#pragma once

#include <cstdint>
#include <list>

struct STouchRecord {
  int64_t time = 0;  // microseconds
  int32_t x = 0, y = 0;
  float xInches = 0, yInches = 0;
  float vx = 0, vy = 0;  // inches per second since the previous record
};

class CTouchAction {
 public:
  static constexpr int kRingSize = 64;

  CTouchAction();
  void AddRecord(int64_t time, int32_t x, int32_t y);
  // Records held, oldest first by index 0.
  int Count() const { return (m_head - m_tail + kRingSize) % kRingSize; }
  const STouchRecord& Record(int index) const { return m_records[(m_tail + index) % kRingSize]; }
  const STouchRecord& Newest() const { return Record(Count() - 1); }

  int32_t m_device = -1;
  int32_t m_uid;
  STouchRecord m_first;
  bool m_released = false;
  int64_t m_releaseTime = -1;

 private:
  STouchRecord m_records[kRingSize];
  int m_head = 0;
  int m_tail = 0;
};

extern int32_t g_TouchUID;
extern std::list<CTouchAction> g_TouchActions;

void UpdateTouchActions(int64_t time);
bool IsTouchDown(int device, int uid);
CTouchAction* GetTouchAction(int device, int uid);
CTouchAction* GetTouchActionFromUID(int uid);

// Pixels to inches by the window's DPI; a display that reports none (no
// window) counts as 96 DPI rather than dividing by zero.
float ConvertXDPI(float x);
float ConvertYDPI(float y);
float CalcDistInches(float dx, float dy);
void CalcVelocity(float x0, float y0, float x1, float y1, float dt, float& vx, float& vy);
// Fixed DPI values in place of the display's (tests); 0 goes back to the display.
void Touch_SetDpi(float x, float y);

// No touch actions and uid 0 again (tests, game end).
void TouchActions_Reset();
