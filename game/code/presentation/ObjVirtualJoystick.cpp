// obj_virtual_joystick: a floating joystick driven by drags anywhere on the
// screen. A drag's start places the ring, the knob follows the drag within
// the radius, and its end (or the room's) idles the joystick; the battle's
// movement reads the knob's offset from virtual_joystick. While paused drags
// neither start nor move and nothing is drawn, but a drag still ends.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

enum : int { kVjTouch = 0, kVjKnobX = 1, kVjKnobY = 2, kVjCentreX = 3, kVjCentreY = 4, kVjRadius = 5 };
constexpr double kVjIdle = -1;
constexpr double kVjArrowTurn = 55;  // the arrow's art points 55 degrees off the knob's direction

QJMemberName s_vjJoystick("virtual_joystick");
QJMemberName s_vjDragging("virtual_joystick_dragging");
QJMemberName s_vjPause("in_pause_any");
QJMemberName s_vjNpc("interacting_with_npc");
QJMemberName s_vjBorda("sprite_borda");
QJMemberName s_vjKnob("sprite_joystick");
QJMemberName s_vjArrow("sprite_direcao");
QJMemberName s_vjXstart("xstart");
QJMemberName s_vjYstart("ystart");

QJBuiltinVariable s_vjEventData("event_data");
QJBuiltin s_vjMapFind("ds_map_find_value");
QJBuiltin s_vjDistance("point_distance");
QJBuiltin s_vjDirection("point_direction");
QJBuiltin s_vjLengthdirX("lengthdir_x");
QJBuiltin s_vjLengthdirY("lengthdir_y");

// A flag not set yet (its owner's script has not run) reads false.
bool VjFlag(QJMemberName& name) {
  const QJRValue flag = Global(name);
  return flag.Kind() != VALUE_UNDEFINED && flag.Kind() != VALUE_UNSET && flag.asBool();
}

// The drag's touch and GUI position. The runner always gives all three as
// numbers, the touch a device number from 0; an event without them is
// ignored rather than stored (a touch of -1 would read as idle).
struct VjDrag {
  QJRValue touch, x, y;
};
bool VjNumber(const QJRValue& value) {
  return (value.Kind() == VALUE_REAL || value.Kind() == VALUE_INT32 || value.Kind() == VALUE_INT64) &&
         std::isfinite(value.asReal());
}
bool VjReadDrag(CInstance* self, CInstance* other, VjDrag& drag) {
  QJRValue map = s_vjEventData.Get(self);
  QJRValue touch("touch"), x("guiposX"), y("guiposY");
  drag.touch = Call(s_vjMapFind, self, other, {&map, &touch});
  drag.x = Call(s_vjMapFind, self, other, {&map, &x});
  drag.y = Call(s_vjMapFind, self, other, {&map, &y});
  return VjNumber(drag.touch) && drag.touch.asReal() >= 0 && VjNumber(drag.x) && VjNumber(drag.y);
}

void VjIdle(QJRValue& joystick) {
  QJArraySet(joystick, kVjTouch, QJRValue(kVjIdle));
  SetGlobal(s_vjJoystick, joystick);
  SetGlobal(s_vjDragging, QJRValue(false));
}

QJRValue VjPeleja(CInstance* self, CInstance* other, const char* sprite) {
  QJRValue name(sprite), set;
  RValue* arguments[] = {&name};
  kzl_Script_sprite_peleja_create(self, other, set, 1, arguments);
  return set;
}

void VjDraw(CInstance* self, CInstance* other, QJMemberName& set, QJRValue x, QJRValue y, double rotation) {
  QJRValue sprite = QJMemberGet(AsObject(self), set.Id());
  QJRValue frame(0.0), turn(rotation);
  RValue* arguments[] = {&sprite, &frame, &x, &y, &turn};
  QJRValue ignored;
  kzl_Script_draw_sprite_peleja(self, other, ignored, 5, arguments);
}

}  // namespace

void kzl_Object_obj_virtual_joystick_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Create_0", 1);
  QJObjectBase* instance = AsObject(self);
  QJMemberSet(instance, s_vjBorda.Id(), VjPeleja(self, other, "spr_hud_joystick_borda"));
  QJMemberSet(instance, s_vjKnob.Id(), VjPeleja(self, other, "spr_hud_joystick"));
  QJMemberSet(instance, s_vjArrow.Id(), VjPeleja(self, other, "spr_hud_direcao_joystick"));
  frame.Line(2);
  QJRValue ignored;
  kzl_Script_draw_sprite_peleja_init(self, other, ignored, 0, nullptr);
}

// Room End: a drag never lives into the next room.
void kzl_Object_obj_virtual_joystick_Other_5(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Other_5", 1);
  QJRValue joystick = Global(s_vjJoystick);
  VjIdle(joystick);
}

// Global drag start: a drag begun while another drives the joystick, or
// while the player talks to a character, is not the joystick's.
void kzl_Object_obj_virtual_joystick_Gesture_66(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Gesture_66", 1);
  if (VjFlag(s_vjPause)) return;
  VjDrag drag;
  if (!VjReadDrag(self, other, drag)) return;
  QJRValue joystick = Global(s_vjJoystick);
  if (!Equal(joystick[kVjTouch], QJRValue(kVjIdle)) || VjFlag(s_vjNpc)) return;
  frame.Line(3);
  SetGlobal(s_vjDragging, QJRValue(true));
  QJArraySet(joystick, kVjTouch, drag.touch);
  QJMemberSet(AsObject(self), s_vjXstart.Id(), drag.x);
  QJMemberSet(AsObject(self), s_vjYstart.Id(), drag.y);
  QJArraySet(joystick, kVjKnobX, drag.x);
  QJArraySet(joystick, kVjCentreX, drag.x);
  QJArraySet(joystick, kVjKnobY, drag.y);
  QJArraySet(joystick, kVjCentreY, drag.y);
  SetGlobal(s_vjJoystick, joystick);
}

// Global dragging: the knob follows its touch, pulled back onto the ring
// when the drag goes past the radius.
void kzl_Object_obj_virtual_joystick_Gesture_67(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Gesture_67", 1);
  if (VjFlag(s_vjPause)) return;
  VjDrag drag;
  if (!VjReadDrag(self, other, drag)) return;
  QJRValue joystick = Global(s_vjJoystick);
  if (!Equal(drag.touch, joystick[kVjTouch])) return;
  frame.Line(2);
  QJArraySet(joystick, kVjKnobX, drag.x);
  QJArraySet(joystick, kVjKnobY, drag.y);
  QJRValue cx(joystick[kVjCentreX]), cy(joystick[kVjCentreY]), radius(joystick[kVjRadius]);
  const QJRValue distance = Call(s_vjDistance, self, other, {&cx, &cy, &drag.x, &drag.y});
  if (distance.asReal() >= radius.asReal() || Equal(distance, radius)) {
    frame.Line(3);
    QJRValue angle = Call(s_vjDirection, self, other, {&cx, &cy, &drag.x, &drag.y});
    QJArraySet(joystick, kVjKnobX, cx + Call(s_vjLengthdirX, self, other, {&radius, &angle}));
    QJArraySet(joystick, kVjKnobY, cy + Call(s_vjLengthdirY, self, other, {&radius, &angle}));
  }
  SetGlobal(s_vjJoystick, joystick);
}

// Global drag end, also while paused.
void kzl_Object_obj_virtual_joystick_Gesture_68(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Gesture_68", 1);
  VjDrag drag;
  if (!VjReadDrag(self, other, drag)) return;
  QJRValue joystick = Global(s_vjJoystick);
  if (Equal(drag.touch, joystick[kVjTouch])) VjIdle(joystick);
}

// Draw GUI: the ring and the arrow at the drag's start, the knob where it is.
void kzl_Object_obj_virtual_joystick_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_virtual_joystick_Draw_64", 1);
  if (VjFlag(s_vjPause)) return;
  const QJRValue joystick = Global(s_vjJoystick);
  if (Equal(joystick[kVjTouch], QJRValue(kVjIdle))) return;
  frame.Line(3);
  QJRValue xstart = QJMemberGet(AsObject(self), s_vjXstart.Id());
  QJRValue ystart = QJMemberGet(AsObject(self), s_vjYstart.Id());
  QJRValue knobX(joystick[kVjKnobX]), knobY(joystick[kVjKnobY]);
  const double direction = Call(s_vjDirection, self, other, {&xstart, &ystart, &knobX, &knobY}).asReal();
  VjDraw(self, other, s_vjBorda, xstart, ystart, 0);
  VjDraw(self, other, s_vjKnob, knobX, knobY, 0);
  VjDraw(self, other, s_vjArrow, xstart, ystart, direction - kVjArrowTurn);
}
