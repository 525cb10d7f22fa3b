/*
 * Answers script questions about keys, buttons and virtual keys from the input state of the
 * current step. The checks share one path: the arguments are read as integers, CheckKey or
 * CheckButton resolves the pseudo-values, and a test function passed as a pointer chooses between
 * down, pressed and released. The single-mouse functions are the device functions with device 0.
 * Clearing functions deliver waiting window messages before they clear. Virtual keys are known to
 * scripts by handles one above their index.
 */
#include "Files/Function/Interaction/InputBuiltins.h"

#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputState.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Input/InputStep.h"
#include "Files/Input/VirtualKeys.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/RoomDraw/WindowViewConvert.h"

bool g_fDoubleClickAsMbRight = false;

namespace {

constexpr int kNoKey = 0;
constexpr int kAnyKey = 1;
constexpr int kNoButton = 0;
constexpr int kAnyButton = -1;

using KeyTest = bool (*)(int key);
using ButtonTest = bool (*)(int button, int device);

// Key 1 asks whether any key passes the test and key 0 whether none does; both scan the keys and
// stop at the first hit. With only key 32 held, keys 1 and 32 answer true and key 0 false; with
// nothing held, only key 0 is true.
bool CheckKey(KeyTest test, int key) {
  if (key == kAnyKey || key == kNoKey) {
    bool any = false;
    for (int k = 0; k < kInputKeyCount && !any; ++k) any = test(k);
    return key == kAnyKey ? any : !any;
  }
  // Only keys from 2 up to the last one reach the test here, so a negative or too large number
  // from a script is answered false without a lookup.
  return key > kAnyKey && key < kInputKeyCount && test(key);
}

// A device outside 0-9 answers false for every button, "no button" included.
bool CheckButton(ButtonTest test, int button, int device) {
  if (device < 0 || device >= kInputDeviceCount) return false;
  if (button == kAnyButton || button == kNoButton) {
    bool any = false;
    // Buttons are numbered from 1, unlike keys, whose scan starts at 0.
    for (int b = 1; b <= kInputButtonCount && !any; ++b) any = test(b, device);
    return button == kAnyButton ? any : !any;
  }
  // Other button numbers go to the test as they are; only the device has been range-checked by
  // this point.
  return test(button, device);
}

// Reads the single integer argument that most of these built-ins take. The template count must
// cover the highest slot read, here slot 0.
int FirstInt(int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  return QJGetInt32(arguments, 0);
}

// Checks answer with the numbers 1 and 0, not with a boolean value.
void KeyResult(RValue& result, KeyTest test, int count, RValue* arguments) {
  SetRealResult(result, CheckKey(test, FirstInt(count, arguments)) ? 1 : 0);
}

// (device, button) from the script, in that order.
void DeviceButtonResult(RValue& result, ButtonTest test, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int device = QJGetInt32(arguments, 0);
  const int button = QJGetInt32(arguments, 1);
  // CheckButton takes the button first, the reverse of the script's order: a script's (1, 2)
  // becomes button 2 on device 1. Both are plain ints, so the compiler would not notice a swap.
  SetRealResult(result, CheckButton(test, button, device) ? 1 : 0);
}

// The key a handle names, or null after raising the script error. Handles
// count from 1; one below that names no key (and the lowest int has no
// index below it).
SVirtualKeyDef* KeyForHandle(int count, RValue* arguments) {
  const int handle = FirstInt(count, arguments);
  // Handle 1 is index 0. A null from VirtualKeys_Get ends in the same script error as a handle
  // below 1.
  SVirtualKeyDef* key = handle >= 1 ? VirtualKeys_Get(handle - 1) : nullptr;
  if (key == nullptr) QJError("Illegal virtual key handle");
  return key;
}

// A key's right or bottom edge; one past the int range stays at its edge.
int32_t FarEdge(int32_t start, int32_t extent) {
  // The sum is made in 64 bits because a script may give any two ints: 2147483000 + 1000 would
  // overflow 32 bits and is held at 2147483647 instead.
  return int32_t(std::clamp(int64_t(start) + extent, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

void PumpMessages() {
  // The hook is optional; when none is installed, the clearing functions simply clear.
  if (FrameLoop_Hooks().processMessages != nullptr) FrameLoop_Hooks().processMessages();
}

}  // namespace

// Takes plain ints and not script arguments, so that callers which already know the device can use
// it directly. Self and other are ignored.
void F_CheckMouseButton_Common(RValue& result, CInstance*, CInstance*, int button, int device) {
  SetRealResult(result, CheckButton(IO_Button_Down, button, device) ? 1 : 0);
}
void F_CheckMouseButtonPressed_Common(RValue& result, CInstance*, CInstance*, int button, int device) {
  SetRealResult(result, CheckButton(IO_Button_Pressed, button, device) ? 1 : 0);
}
void F_CheckMouseButtonReleased_Common(RValue& result, CInstance*, CInstance*, int button, int device) {
  SetRealResult(result, CheckButton(IO_Button_Released, button, device) ? 1 : 0);
}

// Number lock and the on-screen keyboard mean nothing on the desktop.
void F_KeyboardGetNumlock(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_KeyboardSetNumlock(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_KeyboardVirtualShow(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_KeyboardVirtualHide(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_KeyboardVirtualGetStatus(RValue&, CInstance*, CInstance*, int, RValue*) {}
// Unlike its neighbours this writes a result, so a script can use the height in its layout sums.
void F_KeyboardVirtualGetHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, 0);
}
void F_BrowserInputCapture(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_KeyboardKeyPress(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  FakeKeyDown(FirstInt(count, arguments));
}

void F_KeyboardKeyRelease(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  FakeKeyUp(FirstInt(count, arguments));
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  IO_Keymap_Set(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1));
}

void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, IO_Keymap_Get(FirstInt(count, arguments)));
}

// Drops the whole key map; arguments are ignored, so it cannot undo a single mapping.
void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int, RValue*) { IO_Keymap_Clear(); }

void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  KeyResult(result, IO_Key_Down, count, arguments);
}
void F_KeyboardCheckPressed(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  KeyResult(result, IO_Key_Pressed, count, arguments);
}
void F_KeyboardCheckReleased(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  KeyResult(result, IO_Key_Released, count, arguments);
}
// On the desktop the direct check is the ordinary one.
void F_CheckKeyDirect(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  KeyResult(result, IO_Key_Down, count, arguments);
}

void F_CheckMouseButton(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments) {
  F_CheckMouseButton_Common(result, self, other, FirstInt(count, arguments), 0);
}
void F_CheckMouseButtonPressed(RValue& result, CInstance* self, CInstance* other, int count,
                               RValue* arguments) {
  F_CheckMouseButtonPressed_Common(result, self, other, FirstInt(count, arguments), 0);
}
void F_CheckMouseButtonReleased(RValue& result, CInstance* self, CInstance* other, int count,
                                RValue* arguments) {
  F_CheckMouseButtonReleased_Common(result, self, other, FirstInt(count, arguments), 0);
}

void F_MouseWheelUp(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, IO_Wheel_Up(0) ? 1 : 0);
}
void F_MouseWheelDown(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, IO_Wheel_Down(0) ? 1 : 0);
}

void F_KeyboardClear(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  const int key = FirstInt(count, arguments);
  // Messages still waiting are delivered first, so that the clear covers them too. Clearing before
  // this would let an older key press show up afterwards as a new one.
  PumpMessages();
  IO_Key_Clear(key);
}

void F_MouseClear(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  const int button = FirstInt(count, arguments);
  PumpMessages();
  // Only -1 is expanded to all buttons, and only on device 0. Button 0, which means "none" in the
  // checks, has no special treatment here.
  if (button != kAnyButton) {
    IO_Button_Clear(button, 0);
    return;
  }
  for (int b = 1; b <= kInputButtonCount; ++b) IO_Button_Clear(b, 0);
}

void F_IOClear(RValue&, CInstance*, CInstance*, int, RValue*) {
  PumpMessages();
  IO_Clear();
}

void F_MouseDbClickEnable(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_fDoubleClickAsMbRight = QJGetBool(arguments, 0);
}

void F_Quja_MouseCheckButton(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  DeviceButtonResult(result, IO_Button_Down, count, arguments);
}
void F_Quja_MouseCheckButtonPressed(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  DeviceButtonResult(result, IO_Button_Pressed, count, arguments);
}
void F_Quja_MouseCheckButtonReleased(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  DeviceButtonResult(result, IO_Button_Released, count, arguments);
}

void F_Quja_MouseX(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, GR_Window_Views_Mouse_Get_X(FirstInt(count, arguments)));
}
void F_Quja_MouseY(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  SetRealResult(result, GR_Window_Views_Mouse_Get_Y(FirstInt(count, arguments)));
}

void F_VirtualKeyAdd(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<5> arguments(count, given);
  // The failure answer is written first, so the early return below leaves -1 when no key can be
  // allocated.
  SetRealResult(result, -1);
  SVirtualKeyDef* key = AllocateVirtualKey();
  if (key == nullptr) return;
  key->left = QJGetInt32(arguments, 0);
  key->top = QJGetInt32(arguments, 1);
  key->width = QJGetInt32(arguments, 2);
  key->height = QJGetInt32(arguments, 3);
  key->key = QJGetInt32(arguments, 4);
  // The edges are derived once, here, from position and size: left 10 and width 50 give right 60.
  // Code that later changes left or width must update right as well, and likewise for bottom.
  key->right = FarEdge(key->left, key->width);
  key->bottom = FarEdge(key->top, key->height);
  key->reserved[0] = key->reserved[1] = 0;
  key->button = 0;
  // Plain assignment, which also removes flags left from an earlier use of the slot. A new key
  // therefore starts hidden until it is shown.
  key->flags = kVirtualKeyInUse;
  // The index is raised by one, so index 0 is handed out as 1 and a valid handle is never 0 or the
  // failure value -1.
  SetRealResult(result, key->index + 1);
}

void F_VirtualKeyDelete(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  FreeVirtualKey(KeyForHandle(count, arguments));
}

void F_VirtualKeyShow(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (SVirtualKeyDef* key = KeyForHandle(count, arguments)) key->flags |= kVirtualKeyVisible;
}

void F_VirtualKeyHide(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  // Clears the visible bit alone, so the key stays in use and its handle remains valid. The
  // complement is computed as an int, hence the cast back to the width of the flags.
  if (SVirtualKeyDef* key = KeyForHandle(count, arguments)) key->flags &= uint16_t(~kVirtualKeyVisible);
}

// The game window (an SDL window) and its OpenGL context, which is current on
// the main thread, as pointer values; null before the window exists.
void F_WindowHandle(RValue& result, CInstance*, CInstance*, int, RValue*) {
  FREE_RValue(&result);
  RValue_SetPtr(&result, g_pMainWindow);
}

void F_WindowD3DDevice(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Whatever the result held is released before the pointer is stored in it.
  FREE_RValue(&result);
  RValue_SetPtr(&result, g_pMainWindow != nullptr ? SDL_GL_GetCurrentContext() : nullptr);
}

bool QJKZL_keyboard_check(int key) { return CheckKey(IO_Key_Down, key); }

// Runs the script built-in itself with a one-element argument list, so compiled scripts follow any
// change made to F_CheckKeyDirect.
bool QJKZL_keyboard_check_direct(int key) {
  RValue result, argument;
  // Starts as undefined so that a result the built-in did not write can be told apart and answered
  // as false below.
  RValue_SetUndefined(&result);
  RValue_SetInt32(&argument, key);
  F_CheckKeyDirect(result, nullptr, nullptr, 1, &argument);
  return (result.kind & KIND_MASK) != VALUE_UNDEFINED && result.val != 0;
}

void Input_StartStep() {
  IO_Start_Step();
  UpdateQujaFunctions();
}
