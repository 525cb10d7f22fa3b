/*
 * Follows one pointer device from its press and sends tap, double-tap, drag and flick events.
 * StartUndecidedGesture adds a recogniser that waits until the press is released, which leads to a
 * tap, or is held or moved beyond the drag limits, which leads to a drag. A recogniser hands over
 * by adding its successor with AddGesture and setting its own state to -1. Each update samples the
 * device through CommonUpdate before it decides anything. g_GestureUseTapCount decides whether
 * taps are sent at once with a growing count or held back until a double tap is ruled out.
 */
#include "Files/Input/SingleFingerGestures.h"

#include <cmath>
#include <memory>

#include "Files/IO/InputState.h"
#include "Files/Input/GestureSettings.h"
#include "Files/Input/Gestures.h"
#include "Files/Input/TouchActions.h"
#include "Files/RoomDraw/WindowViewConvert.h"

namespace {

class CSingleFingerGesture : public CGesture {
 public:
  bool IsUsingTouch(int device) const override { return device == m_touch; }
  bool IsUsingTouchUID(int) const override { return false; }
  int NumUsedTouches() const override { return 1; }

  int32_t m_touch = 0;
  int32_t m_view = -1;
  int32_t m_x = 0, m_y = 0;
  int32_t m_prevX = 0, m_prevY = 0;
  int32_t m_startX = 0, m_startY = 0;
  int32_t m_dx = 0, m_dy = 0;
  int32_t m_tapCount = 0;

 protected:
  CSingleFingerGesture(int kind, int device, int64_t time) : CGesture(kind, time), m_touch(device) {}
  // A successor that starts at a known position: current and start.
  CSingleFingerGesture(int kind, int device, int64_t time, int x, int y)
      : CGesture(kind, time), m_touch(device), m_x(x), m_y(y), m_startX(x), m_startY(y) {}

  bool Down() const { return IO_Button_Down(1, m_touch); }

  // After release nothing is sampled, so position and step movement stay those of the last held
  // update. The drag relies on this for its flick speed. The view is looked up on held updates
  // until one is found.
  void CommonUpdate() {
    if (!Down()) return;
    m_prevX = m_x;
    m_prevY = m_y;
    m_x = IO_Mouse_X(m_touch);
    m_y = IO_Mouse_Y(m_touch);
    m_dx = m_x - m_prevX;
    m_dy = m_y - m_prevY;
    if (m_view == -1) m_view = GR_Window_Views_Get_ID(m_x, m_y);
  }

  // Still within the drag time and without a step movement beyond the drag distance.
  bool BeforeDrag(int64_t time) const {
    // m_dx and m_dy cover one update, not the whole path, so a slow move is caught only by the
    // time limit.
    return time - m_startTime <= g_GestureDragTriggerTime &&
           CalcDistInches(float(m_dx), float(m_dy)) <= g_GestureDragTriggerDistance;
  }

  // The diff values are the first point minus the second, so x = 120 with x2 = 100 gives a
  // rawdiffX of 20; the start values come from m_startX and m_startY.
  GestureMap GenerateMap(int x, int y, int x2, int y2) const {
    int roomX = 0, roomY = 0, roomX2 = 0, roomY2 = 0, startRoomX = 0, startRoomY = 0;
    float guiX = 0, guiY = 0, guiX2 = 0, guiY2 = 0, startGuiX = 0, startGuiY = 0;
    ConvertRawPos(float(x), float(y), m_view, roomX, roomY, guiX, guiY);
    ConvertRawPos(float(x2), float(y2), m_view, roomX2, roomY2, guiX2, guiY2);
    ConvertRawPos(float(m_startX), float(m_startY), m_view, startRoomX, startRoomY, startGuiX, startGuiY);
    // Differences in doubles: pointer positions are not clamped to the window,
    // so two of them can be further apart than an int holds.
    GestureMap map;
    map.Add("gesture", m_id);
    map.Add("touch", m_touch);
    map.Add("posX", roomX);
    map.Add("posY", roomY);
    map.Add("rawposX", x);
    map.Add("rawposY", y);
    map.Add("guiposX", guiX);
    map.Add("guiposY", guiY);
    map.Add("diffX", double(roomX) - roomX2);
    map.Add("diffY", double(roomY) - roomY2);
    map.Add("rawdiffX", double(x) - x2);
    map.Add("rawdiffY", double(y) - y2);
    map.Add("guidiffX", guiX - guiX2);
    map.Add("guidiffY", guiY - guiY2);
    map.Add("rawstartposX", m_startX);
    map.Add("rawstartposY", m_startY);
    map.Add("guistartposX", startGuiX);
    map.Add("guistartposY", startGuiY);
    map.Add("viewstartposX", startRoomX);
    map.Add("viewstartposY", startRoomY);
    return map;
  }

  // A tap event at the current position with its count.
  void SendTap(int count) {
    GetInstanceListWithEventType(kGestureTap, float(m_x), float(m_y), m_instances, false);
    GestureMap map = GenerateMap(m_x, m_y, m_prevX, m_prevY);
    map.Add("tapcount", count);
    map.Send(kGestureTap, m_instances);
  }

  void StartDrag(int64_t time) const;
  void StartDoubleTap(int64_t time) const;
};

class CGestureDrag : public CSingleFingerGesture {
 public:
  CGestureDrag(int device, int64_t time, int x, int y) : CSingleFingerGesture(3, device, time, x, y) {}

  void Update(int64_t time) override {
    CommonUpdate();
    if (m_state == 0) {
      // One list is gathered at the start position for the whole drag, so an instance keeps
      // getting events after the finger has left it.
      GetInstanceListWithEventType(kGestureDragStart, float(m_startX), float(m_startY), m_instances, false);
      for (int subtype : {kGestureDragging, kGestureDragEnd, kGestureFlick})
        GetInstanceListWithEventType(subtype, float(m_startX), float(m_startY), m_instances, true);
      GenerateMap(m_startX, m_startY, m_startX, m_startY).Send(kGestureDragStart, m_instances);
      m_state = 1;
      return;
    }
    if (Down()) {
      if (m_x != m_prevX || m_y != m_prevY)
        GenerateMap(m_x, m_y, m_prevX, m_prevY).Send(kGestureDragging, m_instances);
      return;
    }
    // A movement of 30 pixels with 20000 between updates gives dt = 0.02 and a speed of 1500
    // pixels per second; equal times leave the speed at 0 instead of dividing by zero.
    const double dt = double(time - m_lastUpdateTime) / 1000000.0;
    float vx = 0, vy = 0;
    if (dt != 0) {
      vx = std::trunc(float((m_x - m_prevX) / dt));
      vy = std::trunc(float((m_y - m_prevY) / dt));
    }
    const bool flick = CalcDistInches(vx, vy) > g_GestureFlickTriggerSpeed;
    GestureMap end = GenerateMap(m_x, m_y, m_prevX, m_prevY);
    end.Add("isflick", flick ? 1 : 0);
    end.Send(kGestureDragEnd, m_instances);
    if (flick) {
      std::vector<int32_t> instances = m_instances;
      GetInstanceListWithEventType(kGestureFlick, float(m_x), float(m_y), instances, true);
      GenerateMap(m_x, m_y, m_prevX, m_prevY).Send(kGestureFlick, instances);
    }
    m_state = -1;
  }
};

// Added on a second press. Releasing it within the drag limits makes the double tap; otherwise the
// press becomes a drag.
class CGestureDoubleTap : public CSingleFingerGesture {
 public:
  CGestureDoubleTap(int device, int64_t time, int x, int y) : CSingleFingerGesture(2, device, time, x, y) {}

  void Update(int64_t time) override {
    CommonUpdate();
    if (!Down()) {
      GetInstanceListWithEventType(kGestureDoubleTap, float(m_x), float(m_y), m_instances, false);
      GenerateMap(m_x, m_y, m_prevX, m_prevY).Send(kGestureDoubleTap, m_instances);
      m_state = -1;
      return;
    }
    if (BeforeDrag(time)) return;
    // With tap counting on, the tap recogniser of the same press makes the drag.
    if (!g_GestureUseTapCount) {
      StartDrag(time);
      // The tap recogniser ended without sending the first tap when it handed over, so that tap is
      // sent now that no double tap can follow.
      GetInstanceListWithEventType(kGestureTap, float(m_startX), float(m_startY), m_instances, false);
      GestureMap map = GenerateMap(m_startX, m_startY, m_prevX, m_prevY);
      map.Add("tapcount", 1);
      map.Send(kGestureTap, m_instances);
    }
    m_state = -1;
  }
};

class CGestureTap : public CSingleFingerGesture {
 public:
  CGestureTap(int device, int64_t time, int x, int y, int startX, int startY)
      : CSingleFingerGesture(1, device, time) {
    m_x = x;
    m_y = y;
    m_startX = startX;
    m_startY = startY;
  }

  void Update(int64_t time) override {
    CommonUpdate();
    if (!g_GestureUseTapCount) {
      UpdateWithoutCount(time);
      return;
    }
    // State 1 waits for another press and state 2 for its release; m_startTime is reset on
    // entering either, so each wait has its own limit.
    switch (m_state) {
      case 0:
        m_tapCount = 1;
        SendTap(m_tapCount);
        m_startTime = time;
        m_state = 1;
        break;
      case 1:
        if (time - m_startTime > g_GestureDoubleTapTriggerTime) {
          m_state = -1;
        } else if (Down()) {
          if (NearStart()) {
            m_startTime = time;
            m_state = 2;
            // Only the second press can be a double tap: on a third one m_tapCount is already 2,
            // and just the count goes on.
            if (m_tapCount == 1) StartDoubleTap(time);
          } else {
            m_state = -1;
          }
        }
        break;
      case 2:
        if (Down()) {
          if (BeforeDrag(time)) break;
          StartDrag(time);
          m_state = -1;
        } else {
          SendTap(++m_tapCount);
          m_startTime = time;
          m_state = 1;
        }
        break;
      default:
        break;
    }
  }

 private:
  // Measured from the first press, which stays the reference through a whole series of taps.
  bool NearStart() const {
    return CalcDistInches(float(m_x - m_startX), float(m_y - m_startY)) < g_GestureDoubleTapTriggerDistance;
  }

  // Without tap counts a single tap is known only once the double-tap time
  // has passed without a second press.
  void UpdateWithoutCount(int64_t time) {
    if (time - m_startTime > g_GestureDoubleTapTriggerTime) {
      SendTap(1);
      m_state = -1;
    } else if (Down()) {
      // A near second press sends no tap here, as CGestureDoubleTap takes over; a far one settles
      // the first as a single tap at once.
      if (NearStart())
        StartDoubleTap(time);
      else
        SendTap(1);
      m_state = -1;
    }
  }
};

class CGestureUnknown : public CSingleFingerGesture {
 public:
  CGestureUnknown(int device, int64_t time) : CSingleFingerGesture(0, device, time) {
    m_x = m_startX = IO_Mouse_X(device);
    m_y = m_startY = IO_Mouse_Y(device);
  }

  void Update(int64_t time) override {
    CommonUpdate();
    if (!Down()) {
      // Passes on the press position as well, because the tap recogniser measures the next press
      // from there.
      AddGesture(std::make_unique<CGestureTap>(m_touch, time, m_x, m_y, m_startX, m_startY));
    } else if (BeforeDrag(time)) {
      return;
    } else {
      StartDrag(time);
    }
    m_state = -1;
  }
};

void CSingleFingerGesture::StartDrag(int64_t time) const {
  AddGesture(std::make_unique<CGestureDrag>(m_touch, time, m_startX, m_startY));
}

void CSingleFingerGesture::StartDoubleTap(int64_t time) const {
  AddGesture(std::make_unique<CGestureDoubleTap>(m_touch, time, m_x, m_y));
}

}  // namespace

// Call it when the press is already in the input state: the constructor takes the device's current
// position as the start, and a first update that finds the button up counts as a release.
void StartUndecidedGesture(int device, int64_t time) {
  AddGesture(std::make_unique<CGestureUnknown>(device, time));
}
