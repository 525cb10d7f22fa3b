// The input built-in variables: the mouse position in the room, the current
// and last button and key, the last character and the typed text, read from
// and written to the step's input state (device 0 for the mouse).
#include <cmath>

#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Interaction/InputBuiltins.h"
#include "Files/IO/InputState.h"
#include "Files/RoomDraw/WindowViewConvert.h"
#include "Files/Support/NumberCasts.h"
#include "Files/Support/UTF8.h"
#include "Files/Variable/BuiltInVariables.h"

namespace {

// Halves to even, as every rounded assignment to a built-in does.
int32_t RoundedInput(const RValue* value) {
  const double number = value->Kind() == VALUE_REAL ? value->val : REAL_RValue_Ex(value);
  return TruncToInt32(std::nearbyint(number));  // INT32_MIN for NaN or past the range
}

bool SetInputReal(RValue* value, double number) {
  FREE_RValue(value);
  RValue_SetReal(value, number);
  return true;
}

bool GV_MouseX(CInstance*, int, RValue* value) { return SetInputReal(value, GR_Window_Views_Mouse_Get_X(0)); }
bool GV_MouseY(CInstance*, int, RValue* value) { return SetInputReal(value, GR_Window_Views_Mouse_Get_Y(0)); }
bool GV_MouseButton(CInstance*, int, RValue* value) { return SetInputReal(value, IO_Button_Current_Get(0)); }
bool GV_MouseLastButton(CInstance*, int, RValue* value) { return SetInputReal(value, IO_Button_Last_Get(0)); }
bool GV_KeyboardKey(CInstance*, int, RValue* value) { return SetInputReal(value, IO_Key_Current_Get()); }
bool GV_KeyboardLastKey(CInstance*, int, RValue* value) { return SetInputReal(value, IO_Key_Last_Get()); }

bool SV_MouseButton(CInstance*, int, RValue* value) {
  IO_Button_Current_Set(RoundedInput(value), 0);
  return true;
}
bool SV_MouseLastButton(CInstance*, int, RValue* value) {
  IO_Button_Last_Set(RoundedInput(value), 0);
  return true;
}
bool SV_KeyboardKey(CInstance*, int, RValue* value) {
  IO_Key_Current_Set(RoundedInput(value));
  return true;
}
bool SV_KeyboardLastKey(CInstance*, int, RValue* value) {
  IO_Key_Last_Set(RoundedInput(value));
  return true;
}

bool GV_KeyboardLastChar(CInstance*, int, RValue* value) {
  char text[5] = {};
  utf8_set_char(text, IO_Char_Last_Get());
  FREE_RValue(value);
  QJCreateString(value, text);
  return true;
}

// The first byte of the text, as the last character.
bool SV_KeyboardLastChar(CInstance*, int, RValue* value) {
  const char* text = RValue_StringText(value);
  if (text != nullptr && text[0] != 0) IO_Char_Last_Set(static_cast<unsigned char>(text[0]));
  return true;
}

bool GV_KeyboardString(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  QJCreateString(value, IO_String_Get());
  return true;
}

// A value that is not a string clears the typed text.
bool SV_KeyboardString(CInstance*, int, RValue* value) {
  IO_String_Set(RValue_StringText(value));
  return true;
}

}  // namespace

void InputVariables_Install() {
  Variable_BuiltIn_Replace("mouse_x", GV_MouseX, nullptr);
  Variable_BuiltIn_Replace("mouse_y", GV_MouseY, nullptr);
  Variable_BuiltIn_Replace("mouse_button", GV_MouseButton, SV_MouseButton);
  Variable_BuiltIn_Replace("mouse_lastbutton", GV_MouseLastButton, SV_MouseLastButton);
  Variable_BuiltIn_Replace("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);
  Variable_BuiltIn_Replace("keyboard_lastkey", GV_KeyboardLastKey, SV_KeyboardLastKey);
  Variable_BuiltIn_Replace("keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar);
  Variable_BuiltIn_Replace("keyboard_string", GV_KeyboardString, SV_KeyboardString);
}
