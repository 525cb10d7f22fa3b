// The keyboard, mouse and virtual-key built-ins: checks of the step's input
// state with the pseudo-keys 0 (no key) and 1 (any key) and the pseudo-
// buttons 0 (no button) and -1 (any button), the key map, clearing, injected
// key presses, device positions, virtual keys, and the game window's native
// handles. Out-of-range keys, buttons and devices answer 0; a bad virtual-key
// handle is a script error.
#pragma once

struct RValue;
class CInstance;

#define INPUT_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments)
INPUT_BUILTIN(F_KeyboardGetNumlock);
INPUT_BUILTIN(F_KeyboardSetNumlock);
INPUT_BUILTIN(F_KeyboardKeyPress);
INPUT_BUILTIN(F_KeyboardKeyRelease);
INPUT_BUILTIN(F_KeyboardSetMap);
INPUT_BUILTIN(F_KeyboardGetMap);
INPUT_BUILTIN(F_KeyboardUnsetMap);
INPUT_BUILTIN(F_KeyboardCheck);
INPUT_BUILTIN(F_KeyboardCheckPressed);
INPUT_BUILTIN(F_KeyboardCheckReleased);
INPUT_BUILTIN(F_CheckKeyDirect);
INPUT_BUILTIN(F_CheckMouseButton);
INPUT_BUILTIN(F_CheckMouseButtonPressed);
INPUT_BUILTIN(F_CheckMouseButtonReleased);
INPUT_BUILTIN(F_MouseWheelUp);
INPUT_BUILTIN(F_MouseWheelDown);
INPUT_BUILTIN(F_KeyboardVirtualShow);
INPUT_BUILTIN(F_KeyboardVirtualHide);
INPUT_BUILTIN(F_KeyboardVirtualGetStatus);
INPUT_BUILTIN(F_KeyboardVirtualGetHeight);
INPUT_BUILTIN(F_KeyboardClear);
INPUT_BUILTIN(F_MouseClear);
INPUT_BUILTIN(F_IOClear);
INPUT_BUILTIN(F_MouseDbClickEnable);
INPUT_BUILTIN(F_BrowserInputCapture);
INPUT_BUILTIN(F_Quja_MouseCheckButton);
INPUT_BUILTIN(F_Quja_MouseCheckButtonPressed);
INPUT_BUILTIN(F_Quja_MouseCheckButtonReleased);
INPUT_BUILTIN(F_Quja_MouseX);
INPUT_BUILTIN(F_Quja_MouseY);
INPUT_BUILTIN(F_VirtualKeyAdd);
INPUT_BUILTIN(F_VirtualKeyDelete);
INPUT_BUILTIN(F_VirtualKeyShow);
INPUT_BUILTIN(F_VirtualKeyHide);
INPUT_BUILTIN(F_WindowHandle);
INPUT_BUILTIN(F_WindowD3DDevice);
#undef INPUT_BUILTIN

// The button checks of one device, writing a real: buttons 1-5 their state,
// 0 true when none is in it, -1 true when any is, others false.
void F_CheckMouseButton_Common(RValue& result, CInstance* self, CInstance* other, int button, int device);
void F_CheckMouseButtonPressed_Common(RValue& result, CInstance* self, CInstance* other, int button,
                                      int device);
void F_CheckMouseButtonReleased_Common(RValue& result, CInstance* self, CInstance* other, int button,
                                       int device);

// Direct entries for compiled scripts, with the rules of "keyboard_check".
bool QJKZL_keyboard_check(int key);
bool QJKZL_keyboard_check_direct(int key);

// Turns a double click into a right click (kept; nothing on this platform reads it).
extern bool g_fDoubleClickAsMbRight;

// Gives the input built-in variables (mouse_x ... keyboard_string) their
// routines; from the interaction group's registration.
void InputVariables_Install();

// The step's input entry: the input update, then the platform's per-step services.
void Input_StartStep();
