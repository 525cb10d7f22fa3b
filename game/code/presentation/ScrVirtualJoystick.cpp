// scr_virtual_joystick: the on-screen joystick's globals, idle at start.
// virtual_joystick is [touch (-1 when idle), knob x, knob y, centre x,
// centre y, radius] in GUI pixels; obj_virtual_joystick drives it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_scrVirtualJoystick("virtual_joystick");
QJMemberName s_scrVirtualJoystickDragging("virtual_joystick_dragging");

}  // namespace

RValue& kzl_GlobalScript_scr_virtual_joystick(CInstance* self, CInstance* other, RValue& result, int,
                                              RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_virtual_joystick", 1);
  QJRValue joystick = NewArray(self, other, 6);
  QJArraySet(joystick, 0, QJRValue(-1.0));
  QJArraySet(joystick, 5, QJRValue(48.0));
  SetGlobal(s_scrVirtualJoystick, joystick);
  SetGlobal(s_scrVirtualJoystickDragging, QJRValue(false));
  return result;
}
