/*
 * Converts between devices, packed records and script structs. PollInput packs the local devices
 * into local_input, and CreateInputStruct unpacks any player's committed record into a struct of
 * labelled values. Neither stores bit positions: both walk the sorted definition and advance by
 * GetInputBits, so order and widths must agree between the two and between peers. Pressed and
 * released flags come from comparing the current record with the previous one, which lets a
 * re-simulated frame reproduce them; mock entries are the exception and read the live devices.
 */
#include "Files/Multiplayer/InputPolling.h"

#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/IO/InputState.h"
#include "Files/Input/GamePad.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/RoomDraw/WindowViewConvert.h"
#include "Files/Variable/VariableAccess.h"

namespace Rollback {

namespace {

constexpr int kMouseDevice = 0;
constexpr int kPad = 0;

// Covers buttons, triggers and axes alike, so callers still have to separate the triggers and axes
// from the plain buttons.
bool IsPadCode(int code) { return code >= kPadButtonFirst && code <= kPadAxisLast; }
bool IsTrigger(int code) { return code == kPadTriggerLeft || code == kPadTriggerRight; }
bool IsAxis(int code) { return code >= kPadAxisFirst && code <= kPadAxisLast; }
// Relies on the four position codes being consecutive, 40960 to 40963.
bool IsPosition(int code) { return code >= kMouseRoomX && code <= kMouseWindowY; }

// Gamepad 0 while it is connected: an empty slot reads as no gamepad, so an
// axis then reads -1 like it does with no gamepad at all.
const KZGamePad* ConnectedPad() {
  if (KZGamePad::msGamePadCount <= 0) return nullptr;
  const KZGamePad* pad = KZGamePad::Get(kPad);
  return pad != nullptr && pad->Connected() ? pad : nullptr;
}

int RoomMouse(bool wantX) {
  int rx = 0, ry = 0;
  if (wantX) {
    GR_Window_Views_Convert(IO_Mouse_X(kMouseDevice), 0, rx, ry);
    return rx;
  }
  GR_Window_Views_Convert(0, IO_Mouse_Y(kMouseDevice), rx, ry);
  return ry;
}

// The value PollInput writes for one code.
int PolledValue(int code) {
  if (code >= kMouseButtonFirst && code <= kMouseButtonLast)
    return IO_Button_Down(code, kMouseDevice) ? 1 : 0;
  if (IsPadCode(code)) {
    const KZGamePad* pad = ConnectedPad();
    if (pad == nullptr) return 0;
    // Scales 0..1 to 0..250 for the 8-bit field; a half-pressed trigger is stored as 125 and read
    // back as 125 / 250 = 0.5.
    if (IsTrigger(code))
      return static_cast<int>(pad->ButtonValue(TranslateGamepadButtonM(kPad, code)) * 250.0f);
    if (IsAxis(code)) {
      const float axis = pad->AxisValue(TranslateGamepadAxisM(kPad, code));
      // Shifts -1..1 to 0..500 for the 9-bit field: a centred stick gives 250, full deflection
      // 500. CreateInputStruct undoes it with 250 / 500 * 2 - 1 = 0. The cast truncates, so values
      // move in steps of 0.004.
      return static_cast<int>((axis + 1.0f) * 500.0f * 0.5f);
    }
    return pad->ButtonDown(TranslateGamepadButtonM(kPad, code)) ? 1 : 0;
  }
  if (code == kMouseRoomX) return RoomMouse(true);
  if (code == kMouseRoomY) return RoomMouse(false);
  if (code == kMouseWindowX) return IO_Mouse_X(kMouseDevice);
  if (code == kMouseWindowY) return IO_Mouse_Y(kMouseDevice);
  if (code == kMouseWheelUp) return IO_Wheel_Up(kMouseDevice) ? 1 : 0;
  if (code == kMouseWheelDown) return IO_Wheel_Down(kMouseDevice) ? 1 : 0;
  return IO_Key_Down(code) ? 1 : 0;
}

// Uses the same three member names as the one-bit branch of CreateInputStruct, so scripts read
// mocked and real players alike.
void SetBool3(QJObjectBase* s, const std::string& label, bool down, bool pressed, bool released) {
  s->Add(label.c_str(), down, MEMBER_DEFAULT);
  s->Add((label + "_pressed").c_str(), pressed, MEMBER_DEFAULT);
  s->Add((label + "_released").c_str(), released, MEMBER_DEFAULT);
}

// Step 4 of the struct: a mock entry reads the live local devices.
void ApplyMock(QJObjectBase* s, const InputEntry& entry) {
  const int code = entry.code;
  const std::string& label = entry.label;
  if (code >= kMouseButtonFirst && code <= kMouseButtonLast) {
    SetBool3(s, label, IO_Button_Down(code, kMouseDevice), IO_Button_Pressed(code, kMouseDevice),
             IO_Button_Released(code, kMouseDevice));
  } else if (IsPadCode(code)) {
    const KZGamePad* pad = ConnectedPad();
    // Without a gamepad nothing is added, so the label keeps whatever the packed record gave it.
    if (pad == nullptr) return;
    if (IsAxis(code)) {
      // Taken straight from the device, without the rounding a packed axis goes through.
      s->Add(label.c_str(), static_cast<double>(pad->AxisValue(TranslateGamepadAxisM(kPad, code))),
             MEMBER_DEFAULT);
    } else if (IsTrigger(code)) {
      s->Add(label.c_str(), static_cast<double>(pad->ButtonValue(TranslateGamepadButtonM(kPad, code))),
             MEMBER_DEFAULT);
    } else {
      const int32_t button = TranslateGamepadButtonM(kPad, code);
      SetBool3(s, label, pad->ButtonDown(button), pad->ButtonPressed(button), pad->ButtonReleased(button));
    }
  } else if (code == kMouseRoomX || code == kMouseRoomY) {
    int rx = 0, ry = 0;
    GR_Window_Views_Convert(IO_Mouse_X(kMouseDevice), IO_Mouse_Y(kMouseDevice), rx, ry);
    s->Add(label.c_str(), code == kMouseRoomX ? rx : ry, MEMBER_DEFAULT);
  } else if (code == kMouseWindowX || code == kMouseWindowY) {
    s->Add(label.c_str(), code == kMouseWindowX ? IO_Mouse_X(kMouseDevice) : IO_Mouse_Y(kMouseDevice),
           MEMBER_DEFAULT);
  } else {
    SetBool3(s, label, IO_Key_Down(code), IO_Key_Pressed(code), IO_Key_Released(code));
  }
}

QJObjectBase* NewStruct() {
  RValue value;
  QJSetInstance(&value);
  value.flags = 0;
  JS_GenericObjectConstructor(value, nullptr, nullptr, 0, nullptr);
  return value.pObj;
}

}  // namespace

// Builds the value from its most significant bit down, so bits 1, 0, 1 read as 5, and moves
// position past the entry for the next one. Bits beyond the buffer read as 0.
unsigned ReadBits(InputBuffer& buffer, int code, int& position) {
  const int width = GetInputBits(code);
  unsigned value = 0;
  for (int i = 0; i < width; ++i)
    value = (value << 1) | (buffer.GetBit(static_cast<unsigned>(position + i)) ? 1u : 0u);
  position += width;
  return value;
}

// The counterpart of ReadBits: value 5 in 4 bits is written as 0, 1, 0, 1. Bits above count are
// dropped, so a value has to fit its field. The unsigned cast keeps the bit pattern of a negative
// number.
void WriteLocalBits(int value, int count, int position) {
  const auto bits = static_cast<unsigned>(value);
  for (int i = 0; i < count; ++i) {
    const bool on = ((bits >> (count - 1 - i)) & 1u) != 0;
    local_input.SetBit(static_cast<unsigned>(position + i), on);
  }
}

void SetIfZeroOrUnset(QJObjectBase* s, std::map<std::string, float>& written, const std::string& key,
                      float value) {
  auto found = written.find(key);
  // The first non-zero value under a key wins, while a zero can still be replaced. With left on
  // codes 37 and 65 and only 65 held, 37 writes 0 and 65 then replaces it with 1; with 37 held, 65
  // changes nothing. The written map remembers the values, so the struct need not be read back.
  if (found != written.end() && found->second != 0.0f) return;
  written[key] = value;
  s->Add(key.c_str(), static_cast<double>(value), MEMBER_DEFAULT);
}

InputBuffer* PollInput() {
  // Also zeroes the padding bits that no entry writes, such as the last 4 of the 16 bits used by
  // the twelve default keys, so equal input gives equal bytes.
  local_input.Clear();
  int position = 0;
  for (const InputEntry& entry : definition) {
    const int width = GetInputBits(entry.code);
    WriteLocalBits(PolledValue(entry.code), width, position);
    position += width;
  }
  // Points at the shared buffer, whose contents last only until the next poll.
  return &local_input;
}

QJObjectBase* CreateInputStruct(int player, bool use_mocks) {
  // Before InitInputBuffers num_players is 0, so every id is refused here. player_input_last needs
  // no test of its own because both lists are resized together.
  if (player < 0 || player >= num_players || static_cast<size_t>(player) >= player_input.size()) {
    QJError("Input player_id %d is out of range.", player);
    return nullptr;
  }
  QJObjectBase* s = NewStruct();
  InputBuffer& current = *player_input[static_cast<size_t>(player)];
  InputBuffer& previous = *player_input_last[static_cast<size_t>(player)];
  std::map<std::string, float> written;
  int position = 0;
  for (const InputEntry& entry : definition) {
    const int code = entry.code;
    if (IsPosition(code)) {
      unsigned raw = ReadBits(current, code, position);
      // Only the 32-bit room coordinates are signed: all bits set reads as -1. The narrower window
      // coordinates stay unsigned.
      const float value =
          GetInputBits(code) == 32 ? static_cast<float>(static_cast<int32_t>(raw)) : static_cast<float>(raw);
      SetIfZeroOrUnset(s, written, entry.label, value);
    } else if (IsTrigger(code)) {
      SetIfZeroOrUnset(s, written, entry.label,
                       static_cast<float>(ReadBits(current, code, position)) / 250.0f);
    } else if (IsAxis(code)) {
      const float stored = static_cast<float>(ReadBits(current, code, position));
      SetIfZeroOrUnset(s, written, entry.label, stored / 500.0f * 2.0f - 1.0f);
    } else {
      // GetBit does not move position, so the current and previous records are read at the same
      // place and the width is added once at the end of the branch.
      const bool now = current.GetBit(static_cast<unsigned>(position));
      const bool before = previous.GetBit(static_cast<unsigned>(position));
      SetIfZeroOrUnset(s, written, entry.label, now ? 1.0f : 0.0f);
      // Each suffix is merged under its own key. If 37 is already held when 65 goes down, left
      // stays 1 and left_pressed still becomes 1 for this frame.
      SetIfZeroOrUnset(s, written, entry.label + "_pressed", now && !before ? 1.0f : 0.0f);
      SetIfZeroOrUnset(s, written, entry.label + "_released", before && !now ? 1.0f : 0.0f);
      position += GetInputBits(code);
    }
  }
  // Applied last and without the zero test, so a mock entry takes precedence over what the record
  // held for that label.
  if (use_mocks) {
    auto mocks = input_mocks.find(player);
    if (mocks != input_mocks.end())
      for (const InputEntry& entry : mocks->second) ApplyMock(s, entry);
  }
  return s;
}

}  // namespace Rollback
