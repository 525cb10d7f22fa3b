// Gesture recognisers: held pointers become gesture events (type 13) for
// instances. Each recogniser follows one pointer (tap, double tap, drag,
// flick) or two (pinch, rotation), advances a small state machine once per
// step and appends events, each with a ds_map of values, to the step's list.
// Positions are window pixels, distances inches by the display's DPI, times
// microseconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Code/EventData.h"  // event_data during a gesture event

enum EGestureSubtype : int {
  kGestureTap = 0,
  kGestureDoubleTap = 1,
  kGestureDragStart = 2,
  kGestureDragging = 3,
  kGestureDragEnd = 4,
  kGestureFlick = 5,
  kGesturePinchStart = 6,
  kGesturePinchIn = 7,
  kGesturePinchOut = 8,
  kGesturePinchEnd = 9,
  kGestureRotateStart = 10,
  kGestureRotating = 11,
  kGestureRotateEnd = 12,
  kGestureGlobalOffset = 64,
};

struct GestureValue {
  const char* key;
  double value;
};

// One event of the step. The map is owned: destroying the event destroys it.
// values holds the map's pairs in the order they were added (a map iterates
// in its own bucket order).
struct CGestureEvent {
  int32_t subtype = 0;
  int32_t map = -1;
  std::vector<GestureValue> values;
  std::vector<int32_t> instances;

  CGestureEvent() = default;
  CGestureEvent(CGestureEvent&& other) noexcept;
  CGestureEvent& operator=(CGestureEvent&&) = delete;
  ~CGestureEvent();
  // The value of a key; NaN when the map has no such key.
  double Value(const char* key) const;
};

// A map under construction: number values in the order they are added.
class GestureMap {
 public:
  void Add(const char* key, double value) { m_values.push_back({key, value}); }
  // Builds the ds_map and appends the event of the subtype.
  void Send(int subtype, const std::vector<int32_t>& instances);

 private:
  std::vector<GestureValue> m_values;
};

class CGesture {
 public:
  virtual ~CGesture() = default;
  virtual void Update(int64_t time) = 0;
  virtual bool IsUsingTouch(int device) const = 0;
  virtual bool IsUsingTouchUID(int uid) const = 0;
  virtual int NumUsedTouches() const = 0;

  int32_t m_id = 0;
  int32_t m_kind = 0;  // 0 undecided, 1 tap, 2 double tap, 3 drag, 4 pinch, 5 rotation
  std::vector<int32_t> m_instances;
  int32_t m_state = 0;  // -1 finished
  int64_t m_startTime = 0;
  int64_t m_lastUpdateTime = 0;

 protected:
  CGesture(int kind, int64_t time);
};

extern std::vector<std::unique_ptr<CGesture>> g_Gestures;
extern std::vector<CGestureEvent> g_Gesture_Events;
extern int32_t g_GestureID;

// The per-step entry, on the runner's clock.
void HandleGestures();
// The same at a given time (microseconds), which tests drive.
void HandleGesturesAt(int64_t time);
// Whether any object has a gesture event (0-12 or 64-76); counted once.
bool UsesGestures();
// Starts an undecided recogniser for each newly held pointer.
void AddSingleFingerGestures(int64_t time);
void TestForNewPinches(int64_t time);
void TestForNewRotates(int64_t time);
// Pinches first, then rotations: a pair that could be either becomes a pinch.
void AddMultiFingerGestures(int64_t time);
// Every recogniser and event (with its map) deleted; both lists empty.
void CleanGestures();
// -1 outside 0-12, else the subtype, + 64 for the global form.
int ConvertGestureEventToKZEvent(int subtype, bool global);

// Collects into list the instances under a window position whose objects
// have the event (13, subtype); with append, ids already present stay once.
void GetInstanceListWithEventType(int subtype, float x, float y, std::vector<int32_t>& list, bool append);

// CleanGestures, the gesture id counter back to 0 and the object count
// forgotten (tests).
void Gestures_Reset();

// Shared by the recognisers: a gesture joins the live list; a window
// position in the room through a view (-1: the view under it) and in GUI
// space.
void AddGesture(std::unique_ptr<CGesture> gesture);
void ConvertRawPos(float x, float y, int view, int& roomX, int& roomY, float& guiX, float& guiY);
