// scr_comandos: the command checks. comando_check answers whether a command
// is held (mode 0), pressed (1), released (2) or not held (3) for a player,
// over the player's device code: the keyboard lists, the pad lists (the left
// stick standing in for the d-pad) and, for command 5, the mouse of the
// player who owns it.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CommandRules.h"
#include "game/code/presentation/Commands.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kChecksClick = 5;
constexpr double kChecksCombination = -1;
constexpr double kChecksDefaultDeadzone = 0.5;
constexpr double kChecksLeftButton = 1;

enum ChecksMode {
  kChecksHeld = 0,
  kChecksPressed = 1,
  kChecksReleased = 2,
  kChecksNotHeld = 3,
  kChecksOther
};

QJBuiltin s_checksKey[] = {QJBuiltin("keyboard_check"), QJBuiltin("keyboard_check_pressed"),
                           QJBuiltin("keyboard_check_released")};
QJBuiltin s_checksMouse[] = {QJBuiltin("mouse_check_button"), QJBuiltin("mouse_check_button_pressed"),
                             QJBuiltin("mouse_check_button_released")};
QJBuiltin s_checksButton[] = {QJBuiltin("gamepad_button_check"), QJBuiltin("gamepad_button_check_pressed"),
                              QJBuiltin("gamepad_button_check_released")};
QJBuiltin s_checksConnected("gamepad_is_connected");
QJBuiltin s_checksDeadzone("gamepad_set_axis_deadzone");
QJBuiltin s_checksAxis("gamepad_axis_value");

QJMemberName s_checksRidizado("in_ridizado_get");
QJMemberName s_checksPlayers("multiplayer_n_jogadores");

// A whole number within the runtime's tolerance, else -1: device codes and
// modes compare as the game's switches do.
int ChecksWhole(const RValue& value) {
  if (value.Kind() != VALUE_REAL && value.Kind() != VALUE_INT32 && value.Kind() != VALUE_INT64 &&
      value.Kind() != VALUE_BOOL)
    return -1;
  const double number = QJRValue(value).asReal();
  const double whole = std::round(number);
  return std::fabs(number - whole) < 0.00001 && whole >= 0 && whole < 1e9 ? static_cast<int>(whole) : -1;
}

ChecksMode ChecksModeOf(const RValue& value) {
  const int mode = ChecksWhole(value);
  return mode >= 0 && mode <= 3 ? static_cast<ChecksMode>(mode) : kChecksOther;
}

bool KeyIn(CInstance* self, CInstance* other, ChecksMode mode, const RValue& code) {
  QJRValue result;
  s_checksKey[mode].Call(self, other, result, {const_cast<RValue*>(&code)});
  return result.asBool();
}

// A list's answer: a combination (first code -1) needs every code, a plain
// list any one. Not held is held negated: for a combination, not every code
// held. A value that is no list, or an empty one, answers nothing.
template <typename Test>
bool CheckList(const RValue& list, ChecksMode mode, Test test) {
  const int length = Length(list);
  if (length == 0 || mode == kChecksOther) return false;
  const ChecksMode asked = mode == kChecksNotHeld ? kChecksHeld : mode;
  const RValue* codes = list.pRefArray->m_Array;
  bool answer;
  if (Equal(codes[0], QJRValue(kChecksCombination))) {
    answer = true;
    for (int i = 1; i < length && answer; ++i) answer = test(asked, codes[i]);
  } else {
    answer = false;
    for (int i = 0; i < length && !answer; ++i) answer = test(asked, codes[i]);
  }
  return mode == kChecksNotHeld ? !answer : answer;
}

bool CheckKeys(CInstance* self, CInstance* other, const RValue& list, ChecksMode mode) {
  return CheckList(list, mode,
                   [&](ChecksMode asked, const RValue& code) { return KeyIn(self, other, asked, code); });
}

bool CheckPadUnit(CInstance* self, CInstance* other, QJRValue& slot, const RValue& code, QJRValue& deadzone,
                  ChecksMode mode, bool stick) {
  if (!Call(s_checksConnected, self, other, {&slot}).asBool()) return false;
  Call(s_checksDeadzone, self, other, {&slot, &deadzone});
  if (mode == kChecksOther) return false;
  if (mode == kChecksNotHeld) return !CheckPadUnit(self, other, slot, code, deadzone, kChecksHeld, stick);
  QJRValue button(code);
  QJRValue pressed;
  s_checksButton[mode].Call(self, other, pressed, {&slot, &button});
  // Only the four d-pad codes have a stick direction.
  const int whole = ChecksWhole(code);
  const int direction = whole - static_cast<int>(kPadDpadUp);
  if (whole < 0 || direction < 0 || direction > 3) return pressed.asBool();
  if (pressed.asBool()) return true;
  if (!stick) return false;
  if (mode == kChecksHeld) {
    QJRValue axis(direction < 2 ? kPadAxisLeftV : kPadAxisLeftH);
    const double value = Call(s_checksAxis, self, other, {&slot, &axis}).asReal();
    // up and left are the negative sides
    return direction % 2 == 0 ? value < 0 : value > 0;
  }
  const QJRValue states = Global(CommandNames::Stick(direction));
  const QJRValue entry(states[slot.asInt32()]);
  return Equal(entry[0], QJRValue(mode == kChecksPressed ? double(kStickPressed) : double(kStickReleased)));
}

bool CheckPad(CInstance* self, CInstance* other, QJRValue& slot, const RValue& list, QJRValue& deadzone,
              ChecksMode mode, bool stick) {
  return CheckList(list, mode, [&](ChecksMode asked, const RValue& code) {
    return CheckPadUnit(self, other, slot, code, deadzone, asked, stick);
  });
}

// A global whose owner's script has not set it yet.
bool ChecksSet(const QJRValue& value) {
  return value.Kind() != VALUE_UNDEFINED && value.Kind() != VALUE_UNSET;
}

int PlayerClicked() {
  // One local player until the local multiplayer's script sets the count.
  const QJRValue players = Global(s_checksPlayers);
  const double count = ChecksSet(players) ? std::trunc(players.asReal()) : 1;
  const QJRValue devices = Global(CommandNames::InputPlayer());
  for (int i = 0; i < count; ++i) {
    const int device = ChecksWhole(devices[i]);
    if (device == 10 || device == 6 || device == 9) return i;
  }
  return -1;
}

bool CheckCommand(CInstance* self, CInstance* other, const RValue& player, const RValue& command,
                  ChecksMode mode, bool stick, QJRValue& deadzone) {
  const QJRValue feedbackOpen = Global(s_checksRidizado);
  if (ChecksSet(feedbackOpen) && feedbackOpen.asBool()) return false;
  if (Equal(command, QJRValue(kChecksClick))) {
    if (!Equal(player, QJRValue(double(PlayerClicked())))) return false;
    if (mode == kChecksOther) return false;
    QJRValue button(kChecksLeftButton);
    const bool held =
        Call(s_checksMouse[mode == kChecksNotHeld ? kChecksHeld : mode], self, other, {&button}).asBool();
    return mode == kChecksNotHeld ? !held : held;
  }
  if (mode == kChecksNotHeld)
    return !CheckCommand(self, other, player, command, kChecksHeld, stick, deadzone);
  const QJRValue devices = Global(CommandNames::InputPlayer());
  const int device = ChecksWhole(devices[QJRValue(player).asInt32()]);
  const int index = QJRValue(command).asInt32();
  QJRValue keys, pads;
  int slot = -1;
  if (device >= 1 && device <= 4) {
    slot = device - 1;
    pads = QJRValue(Global(CommandNames::Pad(slot))[index]);
  } else if (device == 5 || device == 6 || device == 10) {
    keys = QJRValue(Global(CommandNames::Keyboard(0))[index]);
    if (device == 10) pads = QJRValue(Global(CommandNames::Pad(0))[index]);
  } else if (device == 7 || device == 8) {
    keys = QJRValue(Global(CommandNames::Keyboard(device - 6))[index]);
  }
  const bool byKeys = CheckKeys(self, other, keys, mode);
  // The pads are asked even when a key answered: the asking sets their dead zone.
  bool byPads = false;
  for (int s = slot < 0 ? 0 : slot; s < (slot < 0 ? kPadSlots : slot + 1) && !byPads; ++s) {
    QJRValue padSlot{static_cast<double>(s)};
    byPads = CheckPad(self, other, padSlot, pads, deadzone, mode, stick);
  }
  return byKeys || byPads;
}

}  // namespace

// comando_check(player, command, mode = 0, stick = true, deadzone = 0.5).
RValue& kzl_Script_comando_check(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_comando_check", 1);
  const ChecksMode mode = ChecksModeOf(ArgumentOr(argc, args, 2, QJRValue(0.0)));
  const bool stick = ArgumentOr(argc, args, 3, QJRValue(true)).asBool();
  QJRValue deadzone = ArgumentOr(argc, args, 4, QJRValue(kChecksDefaultDeadzone));
  return Return(result, QJRValue(CheckCommand(self, other, QJArgument(argc, args, 0),
                                              QJArgument(argc, args, 1), mode, stick, deadzone)));
}

// comando_player_clicked(): the first of the local players whose device owns
// the mouse (10, 6 or 9), or -1.
RValue& kzl_Script_comando_player_clicked(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_comando_player_clicked", 1);
  return Return(result, QJRValue(double(PlayerClicked())));
}

// check_comando_teclado(list, mode).
RValue& kzl_Script_check_comando_teclado(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_check_comando_teclado", 1);
  return Return(result, QJRValue(CheckKeys(self, other, QJArgument(argc, args, 0),
                                           ChecksModeOf(QJArgument(argc, args, 1)))));
}

// check_comando_joystick(slot, list, mode, deadzone, stick).
RValue& kzl_Script_check_comando_joystick(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_check_comando_joystick", 1);
  QJRValue slot(QJArgument(argc, args, 0));
  QJRValue deadzone(QJArgument(argc, args, 3));
  const bool stick = QJRValue(QJArgument(argc, args, 4)).asBool();
  return Return(result, QJRValue(CheckPad(self, other, slot, QJArgument(argc, args, 1), deadzone,
                                          ChecksModeOf(QJArgument(argc, args, 2)), stick)));
}

// check_comando_joystick_unit(slot, code, deadzone = 0.5, mode = 0, stick = true).
RValue& kzl_Script_check_comando_joystick_unit(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_check_comando_joystick_unit", 1);
  QJRValue slot(QJArgument(argc, args, 0));
  QJRValue deadzone = ArgumentOr(argc, args, 2, QJRValue(kChecksDefaultDeadzone));
  const ChecksMode mode = ChecksModeOf(ArgumentOr(argc, args, 3, QJRValue(0.0)));
  const bool stick = ArgumentOr(argc, args, 4, QJRValue(true)).asBool();
  return Return(result,
                QJRValue(CheckPadUnit(self, other, slot, QJArgument(argc, args, 1), deadzone, mode, stick)));
}
