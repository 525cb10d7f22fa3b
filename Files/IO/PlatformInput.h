// The platform's side of keyboard and mouse input: the staging state that
// the window's events write at any time between steps (held keys and their
// edges, the current and last key, the typed text, held buttons, pointer
// position, wheel) and the handlers that write it, in runner key codes. The
// input state (InputState.h) copies it once per step. Key presses scripts
// inject (FakeKeyDown) go through the same state.
//
// Keys reach these handlers already translated (KeyTranslation.h) but before
// the key map; every handler except the modifier ones maps them.
#pragma once

#include <cstdint>

#include "Files/IO/InputState.h"

struct PlatformInputState {
  uint8_t keysDown[kInputKeyCount] = {};
  uint8_t keysDownEdge[kInputKeyCount] = {};  // went down since the last copy
  uint8_t keysUpEdge[kInputKeyCount] = {};    // went up since the last copy
  int32_t curKey = 0;                         // the key now held, 0 after its release
  int32_t lastKey = 0;                        // the last key pressed
  uint32_t text[kInputStringMax + 1] = {};    // code points, 0-terminated
  int32_t textLength = 0;                     // shared with the step's text
  uint32_t lastChar = 0;
  int32_t buttons = 0;      // bit b-1 while button b (1-5) is held
  int32_t buttonsLast = 0;  // the bits the last copy showed held
  // The bits that went down since the last copy, even when already up
  // again: a click shorter than a step still shows down and pressed for
  // one step, and released the next.
  int32_t buttonsPressed = 0;
  bool newButtonDown = false;      // a button went down since the pointer was last published
  int32_t mouseX = 0, mouseY = 0;  // window pixels, origin top left, not clamped
  // Touch devices 1-9 as device 0 above, a finger being button 1; slot 0
  // is unused (device 0 is the mouse).
  int32_t touchButtons[kInputDeviceCount] = {};
  int32_t touchButtonsLast[kInputDeviceCount] = {};
  int32_t touchButtonsPressed[kInputDeviceCount] = {};
  bool touchNewPress[kInputDeviceCount] = {};
  int32_t touchX[kInputDeviceCount] = {}, touchY[kInputDeviceCount] = {};
  float wheelX = 0, wheelY = 0;  // the last deltas
  bool wheelUp = false, wheelDown = false;
  // The typed text that follows a first key press is kept; text after a
  // repeat or with no key press before it is not.
  bool textAllowed = false;
};

PlatformInputState& PlatformInput();

// A raw pointer record the virtual keys test: state is negative while the
// pointer is held down; x and y in window pixels.
struct InputPointerEvent {
  int32_t state = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t reserved[2] = {};
};
constexpr int kInputPointerEvents = 128;
InputPointerEvent* IO_PointerEvents();
void IO_PointerEvents_Clear();

// ---- keys ------------------------------------------------------------------
// A key went down. A repeat only makes it current and last; otherwise it
// also gets its down edge when it was not held, and is held. Answers whether
// the typed character that follows may be appended (a first press).
bool PlatformInput_KeyDown(int key, bool repeat);
// A key went up: its up edge, not held, current key 0 when it was current.
void PlatformInput_KeyUp(int key);
// Modifier keys, without the key map: a press makes the key current and
// last and gives the down edge when it was not held; a release gives the up
// edge only when it was held.
void PlatformInput_PressModifier(int key);
void PlatformInput_ReleaseModifier(int key);
// One typed code point: 127 (what Backspace types) removes the last
// character; other control characters below 32 are dropped; anything else
// is appended while the text holds fewer than 1024 code points, and
// becomes the last character.
void PlatformInput_AppendText(uint32_t codepoint);
// Script-injected presses: mapped, current and last, down edge when not held.
void FakeKeyDown(int key);
// Mapped; up edge, not held; the current key stays.
void FakeKeyUp(int key);
// Releases one key (no key map) as a key-up does, except that the up edge
// comes only when it was held; answers the key.
int clearkey(int key);
// The three key arrays back to zero (a modal box closed); current and last
// key, the text and the mouse stay.
void PlatformInput_ClearKeys();

// ---- mouse -----------------------------------------------------------------
void PlatformInput_MouseMove(int x, int y);
// Button 1 left, 2 right, 3 middle, 4 and 5 the extra buttons; others only
// touch the new-press flag.
void PlatformInput_ButtonDown(int button);
void PlatformInput_ButtonUp(int button);
// Deltas as delivered; a vertical delta above 0 is a turn up, below 0 down.
void PlatformInput_Wheel(float dx, float dy);
// A finger of touch device 1-9 went down, moved or went up at window
// pixels x, y; other devices are ignored.
void PlatformInput_TouchDown(int device, int x, int y);
void PlatformInput_TouchMove(int device, int x, int y);
void PlatformInput_TouchUp(int device, int x, int y);
// Publishes the mouse as pointer record 0 and touch device d as record d:
// state 0 with nothing held and no press since the last publication, else
// 0x80000003 after a new press (even one already released) and 0x80000002
// while held; the new-press flags are cleared.
void PlatformInput_UpdateEvents();

void PlatformInput_Reset();
