// scr_comandos: the stick presses. Once a step, before the step events ask
// commands, each pad slot's four left-stick directions advance their press
// state (CommandRules.h), so the stick can answer pressed and released as
// the d-pad does, repeating while held.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CommandRules.h"
#include "game/code/presentation/Commands.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_stickConnected("gamepad_is_connected");
QJBuiltin s_stickAxis("gamepad_axis_value");
QJBuiltinVariable s_stickDeltaTime("delta_time");

// The slot's entry of a direction's states becomes [state, timer].
void StoreStick(CInstance* self, CInstance* other, int direction, int slot, const StickState& state) {
  QJRValue states = Global(CommandNames::Stick(direction));
  QJRValue entry = NewArray(self, other, 2);
  QJArraySet(entry, 0, QJRValue(state.state));
  QJArraySet(entry, 1, QJRValue(state.timer));
  QJArraySet(states, slot, entry);
  SetGlobal(CommandNames::Stick(direction), states);
}

StickState LoadStick(int direction, int slot) {
  const QJRValue states = Global(CommandNames::Stick(direction));
  const QJRValue entry(states[slot]);
  return {QJRValue(entry[0]).asReal(), QJRValue(entry[1]).asReal()};
}

}  // namespace

// comando_joystick_check_pressed_update(): one step of the sixteen states.
// An unconnected pad's directions read not held, with no released step.
RValue& kzl_Script_comando_joystick_check_pressed_update(CInstance* self, CInstance* other, RValue& result,
                                                         int, RValue**) {
  QJStackFrame frame("kzl_Script_comando_joystick_check_pressed_update", 1);
  const double deltaTime = s_stickDeltaTime.Get(self).asReal();
  for (int slot = 0; slot < kPadSlots; ++slot) {
    QJRValue pad{static_cast<double>(slot)};
    if (!Call(s_stickConnected, self, other, {&pad}).asBool()) {
      for (int direction = 0; direction < 4; ++direction)
        StoreStick(self, other, direction, slot, StickState{});
      continue;
    }
    frame.Line(2);
    QJRValue horizontal(kPadAxisLeftH), vertical(kPadAxisLeftV);
    const double v = Call(s_stickAxis, self, other, {&pad, &vertical}).asReal();
    const double h = Call(s_stickAxis, self, other, {&pad, &horizontal}).asReal();
    const bool pushed[4] = {v<0, v> 0, h<0, h> 0};  // up, down, left, right
    for (int direction = 0; direction < 4; ++direction) {
      const StickState before = LoadStick(direction, slot);
      const StickState after = StepStick(before, pushed[direction], deltaTime);
      if (after.state != before.state || after.timer != before.timer)
        StoreStick(self, other, direction, slot, after);
    }
  }
  return ReturnUndefined(result);
}
