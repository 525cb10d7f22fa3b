/*
 * Turns script calls into reads and changes of the pad records in KZGamePad's slot table. A
 * handler pads its arguments, has argument 0 resolved by ReadDevice, and writes the result. Input
 * queries, vibration, colour and options go through CheckedPad, which first checks that gamepads
 * are supported; the other device calls skip that check. Handlers that may return early set their
 * default result first, so a missing pad still yields a defined value. The hardware mapping
 * functions work on a shared linked list instead of a device, and InitGamepadFunctions loads it
 * after registering the names.
 */
#include "Files/Function/Gamepad/GamepadBuiltins.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/GamepadMapping.h"

namespace {

// The device's record when the index is valid; an empty slot reads as a
// disconnected pad, so `valid` tells it apart from an index out of range.
struct Device {
  int index = -1;
  bool valid = false;
  KZGamePad* pad = nullptr;
};

Device ReadDevice(RValue* arguments) {
  Device device;
  device.index = QJGetInt32(arguments, 0);
  // The count is an exclusive bound, and the table is read only after the check: with 12 slots, 0
  // to 11 are valid, while -1 and 12 leave pad null.
  device.valid = device.index >= 0 && device.index < KZGamePad::msGamePadCount;
  if (device.valid) device.pad = KZGamePad::ms_ppGamePads[device.index];
  return device;
}

// The device behind argument 0 after the support check, or null.
KZGamePad* CheckedPad(RValue* arguments, int* index = nullptr) {
  // On this path *index is not written, which is why callers start their own copy at -1.
  if (!GamepadSupportedM()) {
    GamepadReportFailureM();
    return nullptr;
  }
  const Device device = ReadDevice(arguments);
  // Stored even when the slot is empty or out of range; callers test the returned pad before they
  // use it.
  if (index != nullptr) *index = device.index;
  return device.pad;
}

// For calls that need no support check. The result points to a slot's record, not into the padded
// arguments, so it stays usable after they are gone.
KZGamePad* PlainPad(int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  return ReadDevice(arguments).pad;
}

void F_GamepadSupported(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GamepadSupportedM() ? 1.0 : 0.0);
}

void F_GamepadGetDeviceCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The number of slots, not of connected pads: it is the bound ReadDevice checks, so indices from
  // 0 to count - 1 are valid but may name empty slots.
  SetRealResult(result, KZGamePad::msGamePadCount);
}

void F_GamepadConnected(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  // An empty slot, an index out of range and a disconnected pad all give 0.
  SetRealResult(result, pad != nullptr && pad->Connected() ? 1.0 : 0.0);
}

void F_GamepadGetDescription(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  SetStringResult(result, pad != nullptr ? pad->Description() : "");
}

void F_GamepadGetButtonThreshold(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  // A missing device reads as 0, which a script cannot tell from a threshold really set to 0.
  SetRealResult(result, pad != nullptr ? pad->ButtonThreshold() : 0.0);
}

// A 0..1 setting of the device; a value outside raises the error and
// changes nothing.
void SetUnitSetting(RValue& result, int count, RValue* given, const char* error,
                    void (KZGamePad::*set)(float)) {
  // The result stays 0 even when the setting is applied, so it says nothing about success.
  SetRealResult(result, 0.0);
  PaddedArguments<2> arguments(count, given);
  KZGamePad* pad = ReadDevice(arguments).pad;
  // Checked before the value is read, so an out-of-range value for a missing device raises no
  // error.
  if (pad == nullptr) return;
  const float value = QJGetFloat(arguments, 1);
  // Accepts 0 and 1 themselves. Testing for the accepted range and negating it refuses NaN as
  // well, which "value < 0 || value > 1" would let through.
  if (!(value >= 0.0f && value <= 1.0f)) {
    QJErrorC(error);
    return;
  }
  (pad->*set)(value);
}

void F_GamepadSetButtonThreshold(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetUnitSetting(result, count, arguments, "Button threshold is outside the accepted range",
                 &KZGamePad::SetButtonThreshold);
}

void F_GamepadGetAxisDeadzone(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  SetRealResult(result, pad != nullptr ? pad->AxisDeadZone() : 0.0);
}

void F_GamepadSetAxisDeadzone(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetUnitSetting(result, count, arguments, "Axis dead zone is outside the accepted range",
                 &KZGamePad::SetAxisDeadZone);
}

void F_GamepadButtonCount(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  SetRealResult(result, pad != nullptr ? pad->ButtonCount() : 0);
}

void F_GamepadAxisCount(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  SetRealResult(result, pad != nullptr ? pad->AxisCount() : 0);
}

void F_GamepadHatCount(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  const KZGamePad* pad = PlainPad(count, arguments);
  SetRealResult(result, pad != nullptr ? pad->HatCount() : 0);
}

// A button query with the code translated for the device.
template <typename Read>
void ButtonQuery(RValue& result, int count, RValue* given, Read read) {
  // Shared body of the four button queries: it sets the default, finds the pad, translates the
  // code and leaves the actual reading to `read`. Unsupported gamepads or a missing pad leave the
  // result at 0.
  SetRealResult(result, 0.0);
  PaddedArguments<2> arguments(count, given);
  int device = -1;
  const KZGamePad* pad = CheckedPad(arguments, &device);
  if (pad == nullptr) return;
  // Translation goes by device index rather than by record, hence the index asked of CheckedPad.
  SetRealResult(result, read(*pad, TranslateGamepadButtonM(device, QJGetInt32(arguments, 1))));
}

void F_GamepadButtonCheck(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  ButtonQuery(result, count, arguments,
              [](const KZGamePad& pad, int code) { return pad.ButtonDown(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckPressed(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  ButtonQuery(result, count, arguments,
              [](const KZGamePad& pad, int code) { return pad.ButtonPressed(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckReleased(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  ButtonQuery(result, count, arguments,
              [](const KZGamePad& pad, int code) { return pad.ButtonReleased(code) ? 1.0 : 0.0; });
}

void F_GamepadButtonValue(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  // Passes the button's reading on as a number, where the three checks above reduce theirs to 1 or
  // 0.
  ButtonQuery(result, count, arguments,
              [](const KZGamePad& pad, int code) { return double(pad.ButtonValue(code)); });
}

void F_GamepadAxisValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<2> arguments(count, given);
  int device = -1;
  const KZGamePad* pad = CheckedPad(arguments, &device);
  if (pad == nullptr) return;
  // Axis codes have their own translation, so this cannot share ButtonQuery.
  SetRealResult(result, pad->AxisValue(TranslateGamepadAxisM(device, QJGetInt32(arguments, 1))));
}

void F_GamepadHatValue(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<2> arguments(count, given);
  // The hat index is passed on untranslated, so the device index is not needed here.
  const KZGamePad* pad = CheckedPad(arguments);
  if (pad == nullptr) return;
  SetRealResult(result, pad->HatValue(QJGetInt32(arguments, 1)));
}

void F_GamepadRemoveMapping(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  // Leaves the result untouched, whether or not there was a device to change.
  if (KZGamePad* pad = PlainPad(count, arguments)) pad->RemoveMapping();
}

// Registered as "gamepad_test_mapping". It hands the text to one device's record; the shared list
// is extended by F_GamepadAddMappingFromString instead.
void F_GamepadAddMapping(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  KZGamePad* pad = ReadDevice(arguments).pad;
  if (pad != nullptr) pad->AddMapping(QJGetString(arguments, 1));
}

void F_GamepadGetMapping(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const Device device = ReadDevice(arguments);
  // An invalid index gets its own text, while an empty slot falls through to "no mapping", the
  // same answer as a pad that returns no string.
  if (!device.valid) {
    SetStringResult(result, "device index out of range");
    return;
  }
  char* text = device.pad != nullptr ? device.pad->GetMappingString() : nullptr;
  SetStringResult(result, text != nullptr ? text : "no mapping");
  // The string from GetMappingString is owned here and released once the result is set. Deleting
  // null does nothing, so the path without a mapping needs no check.
  delete[] text;
}

void F_GamepadGetGuid(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const Device device = ReadDevice(arguments);
  if (!device.valid) {
    SetStringResult(result, "device index out of range");
    return;
  }
  // Unlike the mapping string, this text is not released here.
  const char* guid = device.pad != nullptr ? device.pad->GetGuid() : nullptr;
  SetStringResult(result, guid != nullptr ? guid : "none");
}

void F_GamepadSetVibration(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<3> arguments(count, given);
  // Both speeds are passed on as given, with no range check at this level; the result is 0 in
  // either case.
  if (KZGamePad* pad = CheckedPad(arguments))
    pad->SetMotorSpeeds(QJGetFloat(arguments, 1), QJGetFloat(arguments, 2));
}

// The system refreshes its device list on its own.
void F_GamepadEnumerate(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_GamepadAddMappingFromString(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* text = QJGetString(arguments, 0);
  if (SGamepadMapping* mapping = SGamepadMapping::CreateFromString(text)) {
    // The parsed mapping is handed to the database and must not be deleted here.
    SGamepadMapping::AddToDatabase(mapping);
  } else {
    // The null check matters because printing a null string through %s is undefined.
    rel_csol->Output("Unable to parse mapping string - %s\n", text != nullptr ? text : "");
  }
}

void F_GamepadAddMappingFromFile(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* name = QJGetString(arguments, 0);
  // A missing name gives 0 without trying to open anything.
  SetRealResult(result, name != nullptr ? SGamepadMapping::CreateFromFile(name) : 0);
}

void F_GamepadGetDatabase(RValue& result, CInstance*, CInstance*, int, RValue*) {
  std::string text;
  // Walks the list from its head and writes one entry per line, each ending in a newline, the last
  // one included. An empty list gives an empty string.
  for (const SGamepadMapping* entry = SGamepadMapping::s_pGPDatabaseEntries; entry != nullptr;
       entry = entry->next) {
    char* line = entry->ToString();
    text += line;
    text += '\n';
    // ToString returns a buffer the caller owns, released once its text has been appended.
    delete[] line;
  }
  SetStringResult(result, text);
}

void F_GamepadSetColour(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, 0.0);
  PaddedArguments<2> arguments(count, given);
  int device = -1;
  if (KZGamePad* pad = CheckedPad(arguments, &device)) {
    const auto colour = static_cast<uint32_t>(QJGetInt32(arguments, 1));
    // Keeps the low 24 bits and sets bit 24: 0xFF8040 is passed as 0x1FF8040, and -1 as 0x1FFFFFF.
    // Whatever the script had in the top byte is dropped.
    pad->SetColour(device, (colour & 0xFFFFFFu) | 0x1000000u);
  }
}

void F_GamepadSetOption(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // Answers with a boolean instead of a real, so the old result is freed before false is stored as
  // the default.
  FREE_RValue(&result);
  RValue_SetBool(&result, false);
  PaddedArguments<3> arguments(count, given);
  int device = -1;
  KZGamePad* pad = CheckedPad(arguments, &device);
  if (pad == nullptr) return;
  // A name that is not a string is passed on as null instead of being converted.
  const char* name = arguments[1].Kind() == VALUE_STRING ? QJGetString(arguments, 1) : nullptr;
  // The third argument goes over as a whole value, so its kind is left to SetOption to judge.
  if (pad->SetOption(name, arguments[2])) {
    RValue_SetBool(&result, true);
  } else {
    rel_csol->Output("Failed to set option '%s' for gamepad %d.\n", name != nullptr ? name : "", device);
  }
}

void F_GamepadGetOption(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // Undefined is what the script keeps if gamepads are unsupported, the slot is empty or the
  // option is not found.
  SetUndefinedResult(result);
  PaddedArguments<2> arguments(count, given);
  int device = -1;
  KZGamePad* pad = CheckedPad(arguments, &device);
  if (pad == nullptr) return;
  const char* name = arguments[1].Kind() == VALUE_STRING ? QJGetString(arguments, 1) : nullptr;
  if (const GamePadOption* option = pad->GetOption(name)) {
    // Copied, since the option's value still belongs to the pad.
    COPY_RValue(&result, &option->value);
  } else {
    rel_csol->Output("Could not get option '%s' for gamepad %d.\n", name != nullptr ? name : "", device);
  }
}

}  // namespace

// The number after each handler is its argument count and agrees with the PaddedArguments size the
// handler uses, as with 3 for "gamepad_set_vibration"; change both together.
void InitGamepadFunctions() {
  Function_Add("gamepad_is_supported", F_GamepadSupported, 0, true);
  Function_Add("gamepad_get_device_count", F_GamepadGetDeviceCount, 0, true);
  Function_Add("gamepad_is_connected", F_GamepadConnected, 1, true);
  Function_Add("gamepad_get_description", F_GamepadGetDescription, 1, true);
  Function_Add("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, true);
  Function_Add("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, true);
  Function_Add("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, true);
  Function_Add("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, true);
  Function_Add("gamepad_button_count", F_GamepadButtonCount, 1, true);
  Function_Add("gamepad_button_check", F_GamepadButtonCheck, 2, true);
  Function_Add("gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2, true);
  Function_Add("gamepad_button_check_released", F_GamepadButtonCheckReleased, 2, true);
  Function_Add("gamepad_button_value", F_GamepadButtonValue, 2, true);
  Function_Add("gamepad_axis_count", F_GamepadAxisCount, 1, true);
  Function_Add("gamepad_axis_value", F_GamepadAxisValue, 2, true);
  Function_Add("gamepad_hat_value", F_GamepadHatValue, 2, true);
  Function_Add("gamepad_hat_count", F_GamepadHatCount, 1, true);
  Function_Add("gamepad_remove_mapping", F_GamepadRemoveMapping, 1, true);
  Function_Add("gamepad_test_mapping", F_GamepadAddMapping, 2, true);
  Function_Add("gamepad_get_mapping", F_GamepadGetMapping, 1, true);
  Function_Add("gamepad_get_guid", F_GamepadGetGuid, 1, true);
  Function_Add("gamepad_set_vibration", F_GamepadSetVibration, 3, true);
  Function_Add("gamepad_enumerate", F_GamepadEnumerate, 0, true);
  Function_Add("gamepad_add_hardware_mapping_from_string", F_GamepadAddMappingFromString, 1, true);
  Function_Add("gamepad_add_hardware_mapping_from_file", F_GamepadAddMappingFromFile, 1, true);
  Function_Add("gamepad_get_hardware_mappings", F_GamepadGetDatabase, 0, true);
  // Both spellings share one handler.
  Function_Add("gamepad_set_color", F_GamepadSetColour, 2, true);
  Function_Add("gamepad_set_colour", F_GamepadSetColour, 2, true);
  Function_Add("gamepad_set_option", F_GamepadSetOption, 3, true);
  Function_Add("gamepad_get_option", F_GamepadGetOption, 2, true);
  GamepadLoadDatabase();
}
