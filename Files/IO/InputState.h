// The input state every reader of a step sees: keys 0-255 held, pressed and
// released, mouse devices 0-9 with buttons 1-5, wheels, positions and the
// typed text (the script's keyboard string), plus the key map the platform
// passes every key through. The platform layer (PlatformInput.h) records
// events at any time into its staging state; IO_UpdateM turns that into this
// state once per step, so the state stays still between two steps.
//
// No operation raises an error: keys, buttons and devices out of range read
// as false or 0 and setters ignore them. Main thread only.
#pragma once

#include <cstdint>

constexpr int kInputKeyCount = 256;
constexpr int kInputDeviceCount = 10;
constexpr int kInputButtonCount = 5;
// The typed text holds at most this many code points.
constexpr int kInputStringMax = 1024;

// ---- the per-step copy ---------------------------------------------------
// Pressed, released and wheel flags of every device and key back to false;
// held states, last and current values and the text stay.
void IO_ClearStepEdges();
// The platform's staging state into device 0 (the mouse), touch devices 1-9
// (position and button 1 as device 0's) and the keyboard: position,
// buttons (last button from the current one, pressed and released from the
// bits that changed since the last copy), wheel (up wins over down in one
// step; the staging wheel is reset), the text, the last character, the
// current and last key, and all 256 keys' held state and edges (the staging
// edges are zeroed).
void IO_UpdateM();

// ---- clearing --------------------------------------------------------------
// The text, the keyboard (step state, last and current keys, last character,
// the platform's last and current key) and device 0's buttons and wheel
// flags. Devices 1-9, wheel deltas, the key map and the platform's held keys
// stay, so a key still held shows down again at the next copy, without a
// pressed edge.
void IO_Clear();
void IO_Key_Clear_All();
void IO_Button_Clear_All(int device);
void IO_String_Clear();
void IO_Key_Clear(int key);
void IO_Button_Clear(int button, int device);
void IO_Keymap_Clear();

// ---- keyboard ----------------------------------------------------------------
bool IO_Key_Down(int key);
bool IO_Key_Pressed(int key);
bool IO_Key_Released(int key);
// Written by virtual keys and tests; keys outside 0-255 are ignored.
void IO_Key_Set_Down(int key, bool on);
void IO_Key_Set_Pressed(int key, bool on);
void IO_Key_Set_Released(int key, bool on);
// The any-key flags only input playback sets; they seed the keyboard events.
void IO_Key_Any_Special(bool& pressed, bool& down, bool& released);
int IO_Key_Last_Get();
// Also the platform's last key, without a range check; the platform's
// current key becomes 0.
void IO_Key_Last_Set(int key);
int IO_Key_Current_Get();
// Keys 0-255 only; the platform's current key stays.
void IO_Key_Current_Set(int key);
uint32_t IO_Char_Last_Get();
void IO_Char_Last_Set(uint32_t character);
// The text as UTF-8, in one buffer the next call overwrites.
const char* IO_String_Get();
// At most the first 1024 code points of a UTF-8 text (null: empty), ending
// early at a sequence that decodes to 0, also
// copied to the platform's text.
void IO_String_Set(const char* text);
int IO_String_Length();

// ---- mouse ------------------------------------------------------------------
bool IO_Button_Down(int button, int device);
bool IO_Button_Pressed(int button, int device);
bool IO_Button_Released(int button, int device);
// OR-ed in by virtual keys; buttons outside 1-5 or devices outside 0-9 are ignored.
void IO_Button_Or_Down(int button, int device, bool on);
void IO_Button_Or_Pressed(int button, int device, bool on);
void IO_Button_Or_Released(int button, int device, bool on);
int IO_Button_Last_Get(int device);
int IO_Button_Current_Get(int device);
void IO_Button_Last_Set(int button, int device);
void IO_Button_Current_Set(int button, int device);
bool IO_Wheel_Up(int device);
bool IO_Wheel_Down(int device);
float IO_Wheel_X(int device);
float IO_Wheel_Y(int device);
// The device's window position in pixels, origin top left; 0 outside 0-9.
int IO_Mouse_X(int device);
int IO_Mouse_Y(int device);

// ---- key map ------------------------------------------------------------------
// Keys outside 0-255 (negative too) answer themselves.
int IO_Keymap_Get(int key);
void IO_Keymap_Set(int key, int code);
int cIO_Keymap_Get(int key);
// The debug overlay library's code of a key (Dear ImGui's key enumeration)
// for the editing and navigation keys it handles; 0 for every other key.
int IO_KeycodeToImGuiKeycode(int key);

// Everything, the key map to the identity and the platform's staging state
// with it: the state of a process that just started (IO_Init, tests).
void InputState_Reset();
