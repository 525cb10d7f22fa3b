#include "Files/Input/InputDispatch.h"

#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/IO/InputState.h"
#include "Files/Input/Gestures.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/WindowViewConvert.h"

bool g_Visible = true;

namespace {

constexpr int kFirstEventKey = 8;  // keys below raise no events of their own
constexpr int kSubtypeAnyKey = 1;
constexpr int kSubtypeNoKey = 0;
constexpr int kMouseNoButton = 3;
constexpr int kMousePressedFirst = 3;      // + button: 4, 5, 6
constexpr int kMouseReleasedFirst = 6;     // + button: 7, 8, 9
constexpr int kMouseGlobalHeldFirst = 49;  // + button: 50, 51, 52
constexpr int kMouseGlobalPressedFirst = 52;
constexpr int kMouseGlobalReleasedFirst = 55;
constexpr int kMouseEnter = 10;
constexpr int kMouseLeave = 11;
constexpr int kMouseWheelUp = 60;
constexpr int kMouseWheelDown = 61;
constexpr int kEventButtons = 3;  // buttons 4 and 5 raise no events
constexpr int16_t kMouseInside = 1;
constexpr int16_t kMouseOutside = 2;

InputOverlayFocus s_overlay;

// Device 0's positions, taken once per mouse phase.
struct MousePoints {
  float windowX = 0, windowY = 0;
  float roomX = 0, roomY = 0;
};
MousePoints s_points;

bool Ask(bool (*test)()) { return test != nullptr && test(); }

// The walk of one event: every listed object's own instances, each taken
// only when it passes the flags, existed when the walk began (its stamp is
// not above this walk's) and the filter says so. The next entry is read
// before the event runs (which may destroy its instance), and the count again
// after each object (events may add objects to the list). The event is looked
// up once per object; an instance an event moved to another object since
// the walk began gets that object's event.
template <typename Filter>
void Walk(int type, int subtype, Filter filter) {
  const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
  for (int i = 0; i < obj_numb_event[type][subtype]; ++i) {
    const int index = obj_has_event[type][subtype].objects[i];
    CObjectKZ* object = Object_Data(index);
    if (object == nullptr) continue;
    FoundEvent found;
    Event_Find(index, type, subtype, found);
    EventRun run(found);
    for (InstanceListNode* node = object->m_Instances.head(); node != nullptr;) {
      InstanceListNode* next = node->next;
      CInstance* instance = node->item;
      if (instance == nullptr) break;
      if ((instance->i_flags & INSTANCE_EVENT_SKIP) == 0 && instance->i_createcounter <= stamp &&
          filter(instance)) {
        if (instance->i_objindex == index)
          run.Perform(instance);
        else
          Perform_Event(instance, instance, type, subtype);
      }
      node = next;
    }
  }
}

void WalkAll(int type, int subtype) {
  Walk(type, subtype, [](CInstance*) { return true; });
}

bool PointHits(CInstance* instance) {
  float x = s_points.roomX, y = s_points.roomY;
  if (instance->i_flags & INSTANCE_GUI_SPACE) {
    x = mouse_x_to_gui(s_points.windowX, s_points.windowY);
    y = mouse_y_to_gui(s_points.windowX, s_points.windowY);
  } else if (instance->i_flags & INSTANCE_UI_SPACE) {
    x = s_points.windowX;
    y = s_points.windowY;
  }
  return instance->Collision_Point(x, y, true);
}

// The mouse-over state of every instance with an enter or leave event: bits
// 0-1 the last test (1 inside, 2 outside), bits 2-3 what changed.
void UpdateMouseOver() {
  const int64_t stamp = CInstance::ms_CurrentCreateCounter++;
  for (int subtype : {kMouseEnter, kMouseLeave}) {
    for (int i = 0; i < obj_numb_event[EVENT_MOUSE][subtype]; ++i) {
      CObjectKZ* object = Object_Data(obj_has_event[EVENT_MOUSE][subtype].objects[i]);
      if (object == nullptr) continue;
      // An object with both events had its instances updated in the first
      // pass.
      if (subtype == kMouseLeave && object->HasEventRecursive(EVENT_MOUSE, kMouseEnter)) continue;
      for (InstanceListNode* node = object->m_Instances.head(); node != nullptr; node = node->next) {
        CInstance* instance = node->item;
        if (instance == nullptr) break;
        // The stamp also keeps an object with both events from updating twice.
        if ((instance->i_flags & INSTANCE_EVENT_SKIP) != 0 || instance->i_createcounter >= stamp) continue;
        instance->i_createcounter = stamp;
        const int16_t previous = instance->i_mouseover & 3;
        const int16_t now = PointHits(instance) ? kMouseInside : kMouseOutside;
        instance->i_mouseover = int16_t(now + 4 * (previous ^ now));
      }
    }
  }
}

}  // namespace

void HandleKey(int subtype) { WalkAll(EVENT_KEYBOARD, subtype); }
void HandleKeyPress(int subtype) { WalkAll(EVENT_KEYPRESS, subtype); }
void HandleKeyRelease(int subtype) { WalkAll(EVENT_KEYRELEASE, subtype); }
void HandleMouseGlobal(int subtype) { WalkAll(EVENT_MOUSE, subtype); }
void HandleButton(int subtype) { Walk(EVENT_MOUSE, subtype, PointHits); }

void HandleEnter() {
  UpdateMouseOver();
  Walk(EVENT_MOUSE, kMouseEnter, [](CInstance* instance) { return (instance->i_mouseover & 5) == 5; });
  Walk(EVENT_MOUSE, kMouseLeave, [](CInstance* instance) { return (instance->i_mouseover & 10) == 10; });
}

void HandleKeyboard() {
  if (Ask(s_overlay.keyboard)) return;
  bool anyPressed = false, anyDown = false, anyReleased = false;
  IO_Key_Any_Special(anyPressed, anyDown, anyReleased);
  anyDown = anyDown || anyPressed;
  for (int key = kFirstEventKey; key < kInputKeyCount; ++key) {
    const bool pressed = IO_Key_Pressed(key);
    if (IO_Key_Down(key) || pressed) {
      HandleKey(key);
      anyDown = true;
      if (pressed) {
        HandleKeyPress(key);
        anyPressed = true;
      }
    }
    if (IO_Key_Released(key)) {
      HandleKeyRelease(key);
      anyReleased = true;
    }
  }
  HandleKey(anyDown ? kSubtypeAnyKey : kSubtypeNoKey);
  HandleKeyPress(anyPressed ? kSubtypeAnyKey : kSubtypeNoKey);
  HandleKeyRelease(anyReleased ? kSubtypeAnyKey : kSubtypeNoKey);
}

void HandleMouse() {
  HandleGestures();
  if (!g_Visible || Ask(s_overlay.mouse)) return;
  s_points.windowX = float(IO_Mouse_X(0));
  s_points.windowY = float(IO_Mouse_Y(0));
  s_points.roomX = float(GR_Window_Views_Mouse_Get_X(0));
  s_points.roomY = float(GR_Window_Views_Mouse_Get_Y(0));
  for (int button = 1; button <= kEventButtons; ++button) {
    if (!IO_Button_Pressed(button, 0)) continue;
    HandleButton(kMousePressedFirst + button);
    HandleMouseGlobal(kMouseGlobalPressedFirst + button);
  }
  bool anyHeld = false;
  for (int button = 1; button <= kEventButtons; ++button) {
    if (!IO_Button_Down(button, 0) && !IO_Button_Pressed(button, 0)) continue;
    anyHeld = true;
    HandleButton(button - 1);
    HandleMouseGlobal(kMouseGlobalHeldFirst + button);
  }
  if (!anyHeld) HandleButton(kMouseNoButton);
  for (int button = 1; button <= kEventButtons; ++button) {
    if (!IO_Button_Released(button, 0)) continue;
    HandleButton(kMouseReleasedFirst + button);
    HandleMouseGlobal(kMouseGlobalReleasedFirst + button);
  }
  HandleEnter();
  if (IO_Wheel_Up(0)) HandleMouseGlobal(kMouseWheelUp);
  if (IO_Wheel_Down(0)) HandleMouseGlobal(kMouseWheelDown);
}

InputOverlayFocus& Input_OverlayFocus() { return s_overlay; }

void InputDispatch_Reset() {
  s_overlay = InputOverlayFocus();
  s_points = MousePoints();
  g_Visible = true;
}
