/*
 * Collects key, text, mouse and touch events in one shared state, s_platform, and turns its
 * pointer part into the records in s_pointers. Handlers only overwrite or accumulate: edges and
 * pressed bits stay set until a reader, PlatformInput_ClearKeys (keys only) or PlatformInput_Reset
 * clears them. PlatformInput_UpdateEvents is the one step that consumes something itself, the
 * new-press flags. Both stores are handed out by reference or pointer and nothing here locks them.
 */
#include "Files/IO/PlatformInput.h"

#include <cstring>

namespace {

constexpr uint32_t kDeleteCharacter = 127;  // what Backspace types
constexpr uint32_t kFirstPrintable = 32;
constexpr int32_t kPointerNewPress = int32_t(0x80000003u);
constexpr int32_t kPointerHeld = int32_t(0x80000002u);

PlatformInputState s_platform;
InputPointerEvent s_pointers[kInputPointerEvents];

// Guards the indexing of the key arrays. A key outside them can still become the current and last
// key, as callers set those first.
bool InKeyRange(int key) { return key >= 0 && key < kInputKeyCount; }

int32_t ButtonBit(int button) {
  // Button 3 gives 1 << 2 = 4. An unknown button gives 0, which changes nothing when it is or-ed
  // in or masked out.
  return button >= 1 && button <= kInputButtonCount ? int32_t(1) << (button - 1) : 0;
}

constexpr int kTouchButton = 1;  // a finger presses as the left button

bool IsTouchDevice(int device) { return device >= 1 && device < kInputDeviceCount; }

void Publish(InputPointerEvent& pointer, bool held, bool newPress, int32_t x, int32_t y) {
  // A new press counts only together with held, so callers pass held as true for a press that has
  // already ended.
  pointer.state = !held ? 0 : newPress ? kPointerNewPress : kPointerHeld;
  pointer.x = x;
  pointer.y = y;
}

// Marks a key held, with its down edge when it was not; current and last.
void Press(int key) {
  s_platform.curKey = s_platform.lastKey = key;
  if (!InKeyRange(key)) return;
  // Tested before the key is marked held; the other way round no down edge would ever be set.
  if (!s_platform.keysDown[key]) s_platform.keysDownEdge[key] = 1;
  s_platform.keysDown[key] = 1;
}

}  // namespace

PlatformInputState& PlatformInput() { return s_platform; }

InputPointerEvent* IO_PointerEvents() { return s_pointers; }

void IO_PointerEvents_Clear() {
  for (InputPointerEvent& event : s_pointers) event = InputPointerEvent();
}

bool PlatformInput_KeyDown(int unmapped, bool repeat) {
  const int key = cIO_Keymap_Get(unmapped);
  s_platform.curKey = s_platform.lastKey = key;
  // A key outside the arrays has no held state to compare, so the repeat flag alone decides
  // whether its text may follow.
  if (!InKeyRange(key)) return !repeat;
  if (repeat) {
    // Marks the key held without a down edge, so a key still held after PlatformInput_ClearKeys
    // comes back as held but not as newly pressed.
    s_platform.keysDown[key] = 1;
    return false;
  }
  const bool first = !s_platform.keysDown[key];
  if (first) s_platform.keysDownEdge[key] = 1;
  s_platform.keysDown[key] = 1;
  return first;
}

void PlatformInput_KeyUp(int unmapped) {
  const int key = cIO_Keymap_Get(unmapped);
  // Compared after mapping, as curKey holds mapped keys. With A then B pressed, releasing A leaves
  // B current.
  if (s_platform.curKey == key) s_platform.curKey = 0;
  if (!InKeyRange(key)) return;
  s_platform.keysUpEdge[key] = 1;
  s_platform.keysDown[key] = 0;
}

void PlatformInput_PressModifier(int key) { Press(key); }

void PlatformInput_ReleaseModifier(int key) { clearkey(key); }

void PlatformInput_AppendText(uint32_t codepoint) {
  int32_t& length = s_platform.textLength;
  if (codepoint == kDeleteCharacter) {
    if (length > 0) --length;
  } else if (codepoint >= kFirstPrintable) {
    // A full text takes no more: restarting it would drop what was typed.
    if (length >= kInputStringMax) return;
    // The length is below kInputStringMax here, so after the increment the terminator still fits
    // in the array's extra last slot.
    s_platform.text[length++] = codepoint;
    s_platform.lastChar = codepoint;
  }
  s_platform.text[length] = 0;
}

void FakeKeyDown(int key) { Press(cIO_Keymap_Get(key)); }

void FakeKeyUp(int unmapped) {
  const int key = cIO_Keymap_Get(unmapped);
  if (!InKeyRange(key)) return;
  s_platform.keysUpEdge[key] = 1;
  s_platform.keysDown[key] = 0;
}

int clearkey(int key) {
  if (s_platform.curKey == key) s_platform.curKey = 0;
  if (!InKeyRange(key)) return key;
  // Must look at the held state before the next line clears it.
  if (s_platform.keysDown[key]) s_platform.keysUpEdge[key] = 1;
  s_platform.keysDown[key] = 0;
  return key;
}

void PlatformInput_ClearKeys() {
  std::memset(s_platform.keysDown, 0, sizeof s_platform.keysDown);
  std::memset(s_platform.keysDownEdge, 0, sizeof s_platform.keysDownEdge);
  std::memset(s_platform.keysUpEdge, 0, sizeof s_platform.keysUpEdge);
}

void PlatformInput_MouseMove(int x, int y) {
  s_platform.mouseX = x;
  s_platform.mouseY = y;
}

void PlatformInput_ButtonDown(int button) {
  s_platform.buttons |= ButtonBit(button);
  s_platform.buttonsPressed |= ButtonBit(button);
  s_platform.newButtonDown = true;
}

// The press stays noted until it is copied or published, so a click that
// comes and goes between two steps is not lost.
void PlatformInput_ButtonUp(int button) { s_platform.buttons &= ~ButtonBit(button); }

// Deltas replace the earlier ones but the direction flags add up: 1 followed by -1 leaves wheelY
// at -1 with both wheelUp and wheelDown set.
void PlatformInput_Wheel(float dx, float dy) {
  s_platform.wheelX = dx;
  s_platform.wheelY = dy;
  if (dy > 0) s_platform.wheelUp = true;
  if (dy < 0) s_platform.wheelDown = true;
}

void PlatformInput_TouchDown(int device, int x, int y) {
  if (!IsTouchDevice(device)) return;
  // A finger can land without a move before it; unless stored here, the press would be published
  // at the device's previous position.
  PlatformInput_TouchMove(device, x, y);
  s_platform.touchButtons[device] = ButtonBit(kTouchButton);
  s_platform.touchButtonsPressed[device] |= ButtonBit(kTouchButton);
  s_platform.touchNewPress[device] = true;
}

void PlatformInput_TouchMove(int device, int x, int y) {
  if (!IsTouchDevice(device)) return;
  s_platform.touchX[device] = x;
  s_platform.touchY[device] = y;
}

void PlatformInput_TouchUp(int device, int x, int y) {
  if (!IsTouchDevice(device)) return;
  PlatformInput_TouchMove(device, x, y);
  s_platform.touchButtons[device] = 0;
}

void PlatformInput_UpdateEvents() {
  // A click that starts and ends between two calls has buttons at 0 but newButtonDown set, so it
  // is published once as a new press and as 0 on the next call.
  Publish(s_pointers[0], s_platform.buttons != 0 || s_platform.newButtonDown, s_platform.newButtonDown,
          s_platform.mouseX, s_platform.mouseY);
  s_platform.newButtonDown = false;
  for (int device = 1; device < kInputDeviceCount; ++device) {
    const bool newPress = s_platform.touchNewPress[device];
    Publish(s_pointers[device], s_platform.touchButtons[device] != 0 || newPress, newPress,
            s_platform.touchX[device], s_platform.touchY[device]);
    s_platform.touchNewPress[device] = false;
  }
}

// Resets the staging state only; the pointer records keep their values until the next publication
// or IO_PointerEvents_Clear.
void PlatformInput_Reset() { s_platform = PlatformInputState(); }
