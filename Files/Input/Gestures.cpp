/*
 * Runs the gesture recognisers once per step and delivers their events to instances.
 * HandleGesturesAt empties the event queue, updates touch actions and live gestures, dispatches
 * what GestureMap::Send has queued, removes finished gestures and only then looks for new ones.
 * Events must therefore be queued before the dispatch, because whatever is added later is dropped
 * by the next step's clear. The gesture list, the queue and the id counter are shared globals.
 */
#include "Files/Input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Files/DataStructures/DsService.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/IO/InputState.h"
#include "Files/Input/SingleFingerGestures.h"
#include "Files/Input/TouchActions.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/WindowViewConvert.h"
#include "Platform/Timing.h"

std::vector<std::unique_ptr<CGesture>> g_Gestures;
std::vector<CGestureEvent> g_Gesture_Events;
int32_t g_GestureID = 0;

namespace {

constexpr int kSubtypeCount = 13;
// Cached result of UsesGestures; -1 means not counted yet.
int s_countUsesGestures = -1;

// The stamp is the creation counter's value before it was advanced, so an instance numbered from
// the advanced counter compares greater and is left out of the event that created it.
bool Excluded(const CInstance* instance, int64_t stamp) {
  return (instance->i_flags & INSTANCE_EVENT_SKIP) != 0 || instance->i_createcounter > stamp;
}

void ProcessGestureEvents() {
  for (const CGestureEvent& event : g_Gesture_Events) {
    const int subtype = ConvertGestureEventToKZEvent(event.subtype, false);
    if (subtype < 0) continue;
    const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
    // Scripts reach the event's values through this map. It is destroyed with the event, when the
    // queue is next cleared, not when dispatch ends.
    g_EventData = event.map;
    for (int32_t id : event.instances) {
      // Looked up by id for each event, since an earlier event may have removed the instance.
      CInstance* instance = id >= 0 ? CInstance::Find(id) : nullptr;
      if (instance == nullptr || Excluded(instance, stamp)) continue;
      Perform_Event(instance, instance, EVENT_GESTURE, subtype);
    }
    // The global form goes to the instances of every object registered for it, wherever the touch
    // was.
    const int global = subtype + kGestureGlobalOffset;
    for (int i = 0; i < obj_numb_event[EVENT_GESTURE][global]; ++i) {
      CObjectKZ* object = Object_Data(obj_has_event[EVENT_GESTURE][global].objects[i]);
      if (object == nullptr) continue;
      for (InstanceListNode* node = object->m_Instances.head(); node != nullptr;) {
        // Read before the event runs, because the event may unlink this node.
        InstanceListNode* next = node->next;
        CInstance* instance = node->item;
        if (instance == nullptr) break;
        if (!Excluded(instance, stamp)) Perform_Event(instance, instance, EVENT_GESTURE, global);
        node = next;
      }
    }
    g_EventData = -1;
  }
}

}  // namespace

CGestureEvent::CGestureEvent(CGestureEvent&& other) noexcept
    : subtype(other.subtype),
      map(std::exchange(other.map, -1)),
      values(std::move(other.values)),
      instances(std::move(other.instances)) {}

CGestureEvent::~CGestureEvent() {
  // Zero is a valid map id; only a negative one means no map.
  if (map >= 0) DestroyDsMap(map);
}

double CGestureEvent::Value(const char* key) const {
  for (const GestureValue& entry : values)
    if (std::strcmp(entry.key, key) == 0) return entry.value;
  // NaN marks a missing key, so callers need std::isnan; comparing with == is always false.
  return std::nan("");
}

void GestureMap::Send(int subtype, const std::vector<int32_t>& instances) {
  CGestureEvent event;
  event.subtype = subtype;
  event.map = CreateDsMap(0);
  // The map must be filled before the next statement moves m_values away, which also makes each
  // GestureMap good for a single Send.
  for (const GestureValue& entry : m_values) AddToDsMap(event.map, entry.key, entry.value);
  event.values = std::move(m_values);
  event.instances = instances;
  g_Gesture_Events.push_back(std::move(event));
}

CGesture::CGesture(int kind, int64_t time)
    : m_id(g_GestureID++), m_kind(kind), m_startTime(time), m_lastUpdateTime(time) {}

void AddGesture(std::unique_ptr<CGesture> gesture) { g_Gestures.push_back(std::move(gesture)); }

void ConvertRawPos(float x, float y, int view, int& roomX, int& roomY, float& guiX, float& guiY) {
  // Without a view, or when the point does not convert in that view, the general conversion
  // decides. Room coordinates start from whole pixels (12.9 becomes 12), while the GUI position
  // keeps the fraction.
  if (view < 0 || !GR_Window_View_Convert(view, int(x), int(y), roomX, roomY))
    GR_Window_Views_Convert(int(x), int(y), roomX, roomY);
  ConvertRawToGUI(x, y, &guiX, &guiY);
}

// Counts local and global registrations once and keeps the sum, so events registered later go
// unnoticed until Gestures_Reset.
bool UsesGestures() {
  if (s_countUsesGestures < 0) {
    int count = 0;
    for (int subtype = 0; subtype < kSubtypeCount; ++subtype)
      count += obj_numb_event[EVENT_GESTURE][subtype] +
               obj_numb_event[EVENT_GESTURE][subtype + kGestureGlobalOffset];
    s_countUsesGestures = count;
  }
  return s_countUsesGestures > 0;
}

void HandleGestures() { HandleGesturesAt(Timing_Time()); }

void HandleGesturesAt(int64_t time) {
  if (!UsesGestures()) return;
  g_Gesture_Events.clear();
  UpdateTouchActions(time);
  std::vector<CGesture*> finished;
  // By index: a successor appended during an update is updated this step.
  for (size_t i = 0; i < g_Gestures.size(); ++i) {
    // The object stays put even if the update appends a gesture and the vector reallocates, since
    // only the owning pointers move.
    CGesture* gesture = g_Gestures[i].get();
    gesture->Update(time);
    // Set after the update, so that the gesture can still measure the time since its previous one.
    gesture->m_lastUpdateTime = time;
    if (gesture->m_state == -1) finished.push_back(gesture);
  }
  ProcessGestureEvents();
  std::erase_if(g_Gestures, [&](const std::unique_ptr<CGesture>& gesture) {
    return std::find(finished.begin(), finished.end(), gesture.get()) != finished.end();
  });
  // Runs after the removal, so a finger still down whose gesture has just ended can start another
  // in the same step.
  AddSingleFingerGestures(time);
  AddMultiFingerGestures(time);
}

void AddMultiFingerGestures(int64_t time) {
  TestForNewPinches(time);
  TestForNewRotates(time);
}

void AddSingleFingerGestures(int64_t time) {
  for (int device = 0; device < kInputDeviceCount; ++device) {
    if (!IO_Button_Down(1, device)) continue;
    const bool used = std::any_of(g_Gestures.begin(), g_Gestures.end(),
                                  [device](const auto& gesture) { return gesture->IsUsingTouch(device); });
    if (!used) StartUndecidedGesture(device, time);
  }
}

void CleanGestures() {
  g_Gestures.clear();
  g_Gesture_Events.clear();
}

int ConvertGestureEventToKZEvent(int subtype, bool global) {
  if (subtype < 0 || subtype >= kSubtypeCount) return -1;
  return global ? subtype + kGestureGlobalOffset : subtype;
}

void GetInstanceListWithEventType(int subtype, float x, float y, std::vector<int32_t>& list, bool append) {
  if (!append) list.clear();
  // In append mode only the ids that were there at the start are checked for duplicates.
  const size_t present = list.size();
  int roomX = 0, roomY = 0;
  GR_Window_Views_Convert(int(x), int(y), roomX, roomY);
  const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
  for (int i = 0; i < obj_numb_event[EVENT_GESTURE][subtype]; ++i) {
    CObjectKZ* object = Object_Data(obj_has_event[EVENT_GESTURE][subtype].objects[i]);
    if (object == nullptr) continue;
    for (InstanceListNode* node = object->m_Instances.head(); node != nullptr; node = node->next) {
      CInstance* instance = node->item;
      if (instance == nullptr) break;
      if (Excluded(instance, stamp)) continue;
      // The point in the instance's collision domain, as the mouse events pick it.
      float px = float(roomX), py = float(roomY);
      if (instance->i_flags & INSTANCE_GUI_SPACE) {
        ConvertRawToGUI(float(IO_Mouse_X(0)), float(IO_Mouse_Y(0)), &px, &py);
      } else if (instance->i_flags & INSTANCE_UI_SPACE) {
        px = float(IO_Mouse_X(0));
        py = float(IO_Mouse_Y(0));
      }
      if (!instance->Collision_Point(px, py, true)) continue;
      const int32_t id = instance->i_id;
      if (append && std::find(list.begin(), list.begin() + present, id) != list.begin() + present) continue;
      list.push_back(id);
    }
  }
}

// Goes further than CleanGestures: ids restart at 0 and the registered events are counted afresh
// on next use.
void Gestures_Reset() {
  CleanGestures();
  g_GestureID = 0;
  g_EventData = -1;
  s_countUsesGestures = -1;
}
