// scr_comandos: the command bindings. At start it gives each device's
// binding lists their defaults or the settings file's "COMANDOS" keys, records
// the four pad types of "joystick_tipo", makes the stick press states and
// declares the command scripts. The checks are in ScrComandosChecks.cpp, the
// stick presses in ScrComandosStick.cpp.
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/CommandRules.h"
#include "game/code/presentation/Commands.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"

using namespace game_code;

namespace {

constexpr char kComandosSection[] = "COMANDOS";
constexpr char kJoystickTipoSection[] = "joystick_tipo";
constexpr int kComandosCount = 9;
constexpr int kComandoClick = 5;

QJBuiltin s_comandosIsConnected("gamepad_is_connected");
QJBuiltin s_comandosDescription("gamepad_get_description");
QJBuiltin s_comandosMapping("gamepad_get_mapping");

QJMemberName s_comandosJoystickTipo("joystick_tipo");

// The default lists by command: the whole keyboard, its left half, its
// right half and each pad. Command 5 (the click) has none.
struct DefaultBinding {
  std::vector<double> whole, left, right, pad;
};
const DefaultBinding kComandosDefaults[kComandosCount] = {
    {{37, 65}, {65}, {37}, {32783}},        {{39, 68}, {68}, {39}, {32784}},
    {{38, 87}, {87}, {38}, {32781}},        {{40, 83}, {83}, {40}, {32782}},
    {{32, 82}, {82}, {32}, {32769}},        {{}, {}, {}, {}},
    {{27, 46, 8}, {27}, {46, 8}, {32778}},  {{76, 69}, {69}, {76}, {32774, 32776}},
    {{75, 81}, {81}, {75}, {32773, 32775}},
};

// A list as the settings file keeps it: each code followed by "||".
std::string ComandosListText(const std::vector<double>& codes) {
  std::string text;
  for (const double code : codes) text += std::to_string(static_cast<long long>(code)) + "||";
  return text;
}

// The binding key's list, or its default when the key is missing. A piece
// that is no number is dropped, with a line naming the key.
QJRValue ReadBinding(CInstance* self, CInstance* other, SettingsFile& file, const std::string& key,
                     const std::vector<double>& fallback) {
  const QJRValue text =
      file.ReadString(kComandosSection, key.c_str(), StringValue(ComandosListText(fallback)));
  std::vector<double> codes;
  std::vector<std::string> rejected;
  ParseBindingText(Text(self, other, text), codes, rejected);
  for (const std::string& piece : rejected)
    DebugLine(self, other, "COMANDOS " + key + ": \"" + piece + "\" is no key or button code, ignored");
  QJRValue list = NewArray(self, other, static_cast<int>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) QJArraySet(list, static_cast<int>(i), QJRValue(codes[i]));
  return list;
}

// Reads every binding key of one device into a new array by command.
QJRValue ReadDevice(CInstance* self, CInstance* other, SettingsFile& file, const std::string& prefix,
                    std::vector<double> DefaultBinding::*column) {
  QJRValue lists = NewArray(self, other, kComandosCount);
  for (int command = 0; command < kComandosCount; ++command) {
    if (command == kComandoClick) continue;
    QJArraySet(
        lists, command,
        ReadBinding(self, other, file, prefix + std::to_string(command), kComandosDefaults[command].*column));
  }
  return lists;
}

QJRValue NewStickStates(CInstance* self, CInstance* other) {
  QJRValue slots = NewArray(self, other, kPadSlots);
  for (int slot = 0; slot < kPadSlots; ++slot) {
    QJRValue entry = NewArray(self, other, 2);
    QJArraySet(entry, 0, QJRValue(double(kStickIdle)));
    QJArraySet(entry, 1, QJRValue(0.0));
    QJArraySet(slots, slot, entry);
  }
  return slots;
}

struct ComandosDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};

ComandosDeclaration s_comandosFirst[] = {
    {QJMemberName("input_player_set"), kzl_Script_input_player_set},
};
ComandosDeclaration s_comandosChecks[] = {
    {QJMemberName("joystick_set_tipo"), kzl_Script_joystick_set_tipo},
    {QJMemberName("comando_player_clicked"), kzl_Script_comando_player_clicked},
    {QJMemberName("comando_check"), kzl_Script_comando_check},
    {QJMemberName("check_comando_teclado"), kzl_Script_check_comando_teclado},
    {QJMemberName("check_comando_joystick"), kzl_Script_check_comando_joystick},
};
ComandosDeclaration s_comandosStick[] = {
    {QJMemberName("comando_joystick_check_pressed_update"), kzl_Script_comando_joystick_check_pressed_update},
    {QJMemberName("check_comando_joystick_unit"), kzl_Script_check_comando_joystick_unit},
};

template <size_t N>
void ComandosDeclare(CInstance* self, ComandosDeclaration (&declarations)[N]) {
  for (ComandosDeclaration& declaration : declarations)
    BindGlobalFunction(self, declaration.name, declaration.function);
}

}  // namespace

namespace game_code {

QJMemberName& CommandNames::InputPlayer() {
  static QJMemberName name("input_player");
  return name;
}
QJMemberName& CommandNames::Keyboard(int half) {
  static QJMemberName names[] = {QJMemberName("comandos_teclado_inteiro"),
                                 QJMemberName("comandos_teclado_esquerdo"),
                                 QJMemberName("comandos_teclado_direito")};
  return names[half];
}
QJMemberName& CommandNames::Pad(int slot) {
  static QJMemberName names[] = {QJMemberName("comandos_joystick_0"), QJMemberName("comandos_joystick_1"),
                                 QJMemberName("comandos_joystick_2"), QJMemberName("comandos_joystick_3")};
  return names[slot];
}
QJMemberName& CommandNames::Stick(int direction) {
  static QJMemberName names[] = {
      QJMemberName("comando_joystick_check_pressed_u"), QJMemberName("comando_joystick_check_pressed_d"),
      QJMemberName("comando_joystick_check_pressed_l"), QJMemberName("comando_joystick_check_pressed_r")};
  return names[direction];
}

}  // namespace game_code

// input_player_set(player, device): the player's device code, unchecked.
RValue& kzl_Script_input_player_set(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_input_player_set", 1);
  QJRValue devices = Global(CommandNames::InputPlayer());
  QJArraySet(devices, QJRValue(QJArgument(argc, args, 0)).asInt32(), QJArgument(argc, args, 1));
  SetGlobal(CommandNames::InputPlayer(), devices);
  return ReturnUndefined(result);
}

// joystick_set_tipo(pad, type = -1): records the pad's type (and writes it to
// the settings file), or with -1 detects it from the pad's description and
// mapping when none is recorded. True when the pad is connected; an
// unconnected pad's type goes back to none.
RValue& kzl_Script_joystick_set_tipo(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_joystick_set_tipo", 1);
  QJRValue pad(QJArgument(argc, args, 0));
  const QJRValue type = ArgumentOr(argc, args, 1, QJRValue(kPadTypeDetect));
  QJRValue types = Global(s_comandosJoystickTipo);
  if (types.Kind() != VALUE_ARRAY) types = NewArray(self, other, 0);
  const int slot = pad.asInt32();
  if (Equal(type, QJRValue(kPadTypeDetect))) {
    // At start the slot may have no entry yet: it reads as none.
    const bool recorded = slot >= 0 && slot < Length(types) && !Equal(types[slot], QJRValue(kPadTypeNone));
    if (!recorded) {
      frame.Line(2);
      const std::string description = Text(self, other, Call(s_comandosDescription, self, other, {&pad}));
      const std::string mapping = Text(self, other, Call(s_comandosMapping, self, other, {&pad}));
      QJArraySet(types, slot, QJRValue(DetectPadType(description, mapping)));
    }
  } else {
    frame.Line(3);
    QJArraySet(types, slot, type);
    SettingsWriteReal(self, other, kJoystickTipoSection, ("joystick_" + Text(self, other, pad)).c_str(),
                      type.asReal());
  }
  const bool connected = Call(s_comandosIsConnected, self, other, {&pad}).asBool();
  if (!connected) QJArraySet(types, slot, QJRValue(kPadTypeNone));
  SetGlobal(s_comandosJoystickTipo, types);
  return Return(result, QJRValue(connected));
}

RValue& kzl_GlobalScript_scr_comandos(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_comandos", 1);
  QJRValue devices = NewArray(self, other, kPadSlots);
  QJArraySet(devices, 0, QJRValue(10.0));
  SetGlobal(CommandNames::InputPlayer(), devices);
  ComandosDeclare(self, s_comandosFirst);

  frame.Line(2);
  {
    SettingsFile file(self, other);
    SetGlobal(CommandNames::Keyboard(0),
              ReadDevice(self, other, file, "teclado_inteiro_", &DefaultBinding::whole));
    SetGlobal(CommandNames::Keyboard(1),
              ReadDevice(self, other, file, "teclado_esquerdo_", &DefaultBinding::left));
    SetGlobal(CommandNames::Keyboard(2),
              ReadDevice(self, other, file, "teclado_direito_", &DefaultBinding::right));
    for (int slot = 0; slot < kPadSlots; ++slot)
      SetGlobal(
          CommandNames::Pad(slot),
          ReadDevice(self, other, file, "joystick_" + std::to_string(slot) + "_", &DefaultBinding::pad));
  }

  frame.Line(3);
  double types[kPadSlots];
  {
    SettingsFile file(self, other);
    for (int slot = 0; slot < kPadSlots; ++slot)
      types[slot] =
          file.ReadReal(kJoystickTipoSection, ("joystick_" + std::to_string(slot)).c_str(), kPadTypeNone);
  }
  frame.Line(4);
  for (int slot = 0; slot < kPadSlots; ++slot) {
    QJRValue pad{static_cast<double>(slot)}, type{types[slot]};
    RValue* arguments[] = {&pad, &type};
    QJRValue ignored;
    kzl_Script_joystick_set_tipo(self, other, ignored, 2, arguments);
  }
  ComandosDeclare(self, s_comandosChecks);

  frame.Line(6);
  for (int direction = 0; direction < 4; ++direction)
    SetGlobal(CommandNames::Stick(direction), NewStickStates(self, other));
  ComandosDeclare(self, s_comandosStick);
  return result;
}
