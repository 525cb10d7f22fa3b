/*
 * Keeps the input state that stands still during a step and answers the readers from it.
 * IO_UpdateM copies the platform's staging state into it and empties the staging edges, so each
 * press or release is taken over once. Setters and clears work on the step copy; those for the
 * text, the last key and the last character also write to the platform, because the next copy
 * would otherwise bring the old value back. Buttons of all devices share flat arrays, indexed
 * through ButtonSlot.
 */
#include "Files/IO/InputState.h"

#include <cstring>
#include <string>

#include "Files/IO/InputStateData.h"
#include "Files/IO/PlatformInput.h"
#include "Files/Support/UTF8.h"

// The key map starts as all zeros, not as the identity, until IO_Keymap_Clear or InputState_Reset
// has run.
InputStepState g_IOStepState;

namespace {

// Another name for the same global, so what a recorder writes through IO_StepState is seen by
// every reader here at once.
InputStepState& s_step = g_IOStepState;
std::string s_textUtf8;  // IO_String_Get's buffer

bool KeyInRange(int key) { return key >= 0 && key < kInputKeyCount; }
bool DeviceInRange(int device) { return device >= 0 && device < kInputDeviceCount; }
bool ButtonInRange(int button) { return button >= 1 && button <= kInputButtonCount; }

// The slot of a button of a device, or -1.
int ButtonSlot(int button, int device) {
  // Buttons count from 1 and slots from 0: button 3 of device 2 is slot 2 * 5 + 3 - 1 = 12.
  if (!ButtonInRange(button) || !DeviceInRange(device)) return -1;
  return device * kInputButtonCount + button - 1;
}

bool ReadButton(const uint8_t* states, int button, int device) {
  const int slot = ButtonSlot(button, device);
  return slot >= 0 && states[slot] != 0;
}

// Can only switch a flag on: with on false it changes nothing, so a virtual key that is up does
// not lift a button held on the real mouse.
void OrButton(uint8_t* states, int button, int device, bool on) {
  const int slot = ButtonSlot(button, device);
  if (slot >= 0 && on) states[slot] = 1;
}

// A device's buttons into the step: last button from the current one. A
// button is down while held or when it went down since the last copy, so a
// press and release between two copies shows down and pressed in this step
// and released in the next; pressed also marks a release and a new press
// between two copies. `shown` holds what the last copy showed down and
// `pressed` the presses since; both are brought up to date.
void CopyButtons(int device, int32_t buttons, int32_t& pressed, int32_t& shown) {
  s_step.lastButton[device] = s_step.currentButton[device];
  // A click that began and ended since the last copy has buttons 0, pressed 1 and shown 0: down
  // and newlyDown become 1. The next copy finds buttons 0, pressed 0 and shown 1, so newlyUp
  // becomes 1 and the release shows one step later.
  const int32_t down = buttons | pressed;
  const int32_t newlyDown = (down & ~shown) | pressed;
  const int32_t newlyUp = shown & ~down;
  // The highest-numbered button that is down becomes the current one: with buttons 1 and 3 held it
  // is 3, with none it is 0.
  int current = 0;
  for (int button = 1; button <= kInputButtonCount; ++button) {
    const int32_t bit = 1 << (button - 1);
    const int slot = ButtonSlot(button, device);
    s_step.buttonDown[slot] = (down & bit) != 0;
    // Edges are only set here and never taken back, so IO_ClearStepEdges has to run before the
    // copy or an old edge would show again.
    if (newlyDown & bit) s_step.buttonPressed[slot] = 1;
    if (newlyUp & bit) s_step.buttonReleased[slot] = 1;
    if (down & bit) current = button;
  }
  s_step.currentButton[device] = current;
  // Stores what the step showed, not what is physically held; otherwise a click between two copies
  // would never produce its release.
  shown = down;
  pressed = 0;
}

// The step array's size sets the length of the copy, so the platform's text must have room for
// kInputStringMax + 1 code points.
void CopyTextToPlatform() { std::memcpy(PlatformInput().text, s_step.text, sizeof s_step.text); }

}  // namespace

// The key edges and the mouse's wheel flags are overwritten by the next IO_UpdateM anyway, but the
// button edges depend on this call. The wheel deltas are left alone.
void IO_ClearStepEdges() {
  std::memset(s_step.keyPressed, 0, sizeof s_step.keyPressed);
  std::memset(s_step.keyReleased, 0, sizeof s_step.keyReleased);
  std::memset(s_step.buttonPressed, 0, sizeof s_step.buttonPressed);
  std::memset(s_step.buttonReleased, 0, sizeof s_step.buttonReleased);
  std::memset(s_step.wheelUp, 0, sizeof s_step.wheelUp);
  std::memset(s_step.wheelDown, 0, sizeof s_step.wheelDown);
}

void IO_UpdateM() {
  PlatformInputState& platform = PlatformInput();
  s_step.mouseX[0] = platform.mouseX;
  s_step.mouseY[0] = platform.mouseY;
  CopyButtons(0, platform.buttons, platform.buttonsPressed, platform.buttonsLast);
  for (int device = 1; device < kInputDeviceCount; ++device) {
    s_step.mouseX[device] = platform.touchX[device];
    s_step.mouseY[device] = platform.touchY[device];
    CopyButtons(device, platform.touchButtons[device], platform.touchButtonsPressed[device],
                platform.touchButtonsLast[device]);
  }
  s_step.wheelUp[0] = platform.wheelUp;
  s_step.wheelDown[0] = platform.wheelDown && !platform.wheelUp;
  s_step.wheelX[0] = platform.wheelX;
  s_step.wheelY[0] = platform.wheelY;
  // Emptied once read, so that a turn of the wheel counts in one step only; the pointer position
  // is a lasting value and stays.
  platform.wheelUp = platform.wheelDown = false;
  platform.wheelX = platform.wheelY = 0;
  std::memcpy(s_step.text, platform.text, sizeof s_step.text);
  s_step.lastChar = platform.lastChar;
  s_step.currentKey = platform.curKey;
  s_step.lastKey = platform.lastKey;
  // All 256 keys: a copy of 0-254 would leave key 255 without its state.
  std::memcpy(s_step.keyDown, platform.keysDown, sizeof s_step.keyDown);
  std::memcpy(s_step.keyPressed, platform.keysDownEdge, sizeof s_step.keyPressed);
  std::memcpy(s_step.keyReleased, platform.keysUpEdge, sizeof s_step.keyReleased);
  // Without this the same press or release would be copied again in the next step.
  std::memset(platform.keysDownEdge, 0, sizeof platform.keysDownEdge);
  std::memset(platform.keysUpEdge, 0, sizeof platform.keysUpEdge);
}

void IO_Clear() {
  IO_String_Clear();
  IO_Key_Clear_All();
  IO_Button_Clear_All(0);
}

void IO_Key_Clear_All() {
  s_step.lastKey = s_step.currentKey = 0;
  s_step.lastChar = 0;
  s_step.anySpecialPressed = s_step.anySpecialReleased = s_step.anySpecialDown = false;
  // The platform's pair is cleared as well, since IO_UpdateM would copy the old keys straight
  // back.
  PlatformInput().lastKey = PlatformInput().curKey = 0;
  std::memset(s_step.keyDown, 0, sizeof s_step.keyDown);
  std::memset(s_step.keyPressed, 0, sizeof s_step.keyPressed);
  std::memset(s_step.keyReleased, 0, sizeof s_step.keyReleased);
}

void IO_Button_Clear_All(int device) {
  if (!DeviceInRange(device)) return;
  s_step.lastButton[device] = s_step.currentButton[device] = 0;
  for (int button = 1; button <= kInputButtonCount; ++button) {
    const int slot = ButtonSlot(button, device);
    s_step.buttonDown[slot] = s_step.buttonPressed[slot] = s_step.buttonReleased[slot] = 0;
  }
  s_step.wheelUp[device] = s_step.wheelDown[device] = 0;
}

// Both sides are emptied, because IO_UpdateM replaces the step's text with the platform's.
void IO_String_Clear() {
  PlatformInput().textLength = 0;
  s_step.text[0] = 0;
  CopyTextToPlatform();
}

// Touches the step copy only: a key the platform still holds reads as down again after the next
// IO_UpdateM.
void IO_Key_Clear(int key) {
  if (!KeyInRange(key)) return;
  s_step.keyDown[key] = s_step.keyPressed[key] = s_step.keyReleased[key] = 0;
}

void IO_Button_Clear(int button, int device) {
  const int slot = ButtonSlot(button, device);
  if (slot < 0) return;
  s_step.buttonDown[slot] = s_step.buttonPressed[slot] = s_step.buttonReleased[slot] = 0;
}

void IO_Keymap_Clear() {
  for (int key = 0; key < kInputKeyCount; ++key) s_step.keyMap[key] = key;
}

bool IO_Key_Down(int key) { return KeyInRange(key) && s_step.keyDown[key] != 0; }
bool IO_Key_Pressed(int key) { return KeyInRange(key) && s_step.keyPressed[key] != 0; }
bool IO_Key_Released(int key) { return KeyInRange(key) && s_step.keyReleased[key] != 0; }

void IO_Key_Set_Down(int key, bool on) {
  if (KeyInRange(key)) s_step.keyDown[key] = on;
}
void IO_Key_Set_Pressed(int key, bool on) {
  if (KeyInRange(key)) s_step.keyPressed[key] = on;
}
void IO_Key_Set_Released(int key, bool on) {
  if (KeyInRange(key)) s_step.keyReleased[key] = on;
}

void IO_Key_Any_Special(bool& pressed, bool& down, bool& released) {
  pressed = s_step.anySpecialPressed;
  down = s_step.anySpecialDown;
  released = s_step.anySpecialReleased;
}

int IO_Key_Last_Get() { return s_step.lastKey; }

void IO_Key_Last_Set(int key) {
  s_step.lastKey = key;
  PlatformInput().lastKey = key;
  PlatformInput().curKey = 0;
}

int IO_Key_Current_Get() { return s_step.currentKey; }

void IO_Key_Current_Set(int key) {
  if (KeyInRange(key)) s_step.currentKey = key;
}

uint32_t IO_Char_Last_Get() { return s_step.lastChar; }

// Written to both sides so that the next copy does not undo it.
void IO_Char_Last_Set(uint32_t character) {
  s_step.lastChar = character;
  PlatformInput().lastChar = character;
}

const char* IO_String_Get() {
  s_textUtf8.clear();
  // A code point takes one to four bytes in UTF-8, and utf8_set_char's result is the number of
  // them to append.
  char encoded[4];
  for (const uint32_t* cursor = s_step.text; *cursor != 0; ++cursor)
    s_textUtf8.append(encoded, size_t(utf8_set_char(encoded, *cursor)));
  return s_textUtf8.c_str();
}

void IO_String_Set(const char* text) {
  // Counts code points, not bytes: an e with an acute accent takes two bytes of the input and adds
  // 1.
  int length = 0;
  if (text != nullptr) {
    const char* cursor = text;
    // A sequence that decodes to 0 (an overlong null) ends the text there:
    // counted on, it would leave a length the text does not show, and typing
    // would go on behind it unseen.
    while (*cursor != 0 && length < kInputStringMax) {
      const uint32_t codepoint = utf8_extract_char(&cursor);
      if (codepoint == 0) break;
      s_step.text[length++] = codepoint;
    }
  }
  // The loop stops at 1024 at the latest and the array has 1025 entries, so the terminator has a
  // place even after the longest text.
  s_step.text[length] = 0;
  PlatformInput().textLength = length;
  CopyTextToPlatform();
}

// Answers from the platform's staging text, while IO_String_Get reads the step's copy.
int IO_String_Length() { return PlatformInput().textLength; }

bool IO_Button_Down(int button, int device) { return ReadButton(s_step.buttonDown, button, device); }
bool IO_Button_Pressed(int button, int device) { return ReadButton(s_step.buttonPressed, button, device); }
bool IO_Button_Released(int button, int device) { return ReadButton(s_step.buttonReleased, button, device); }
void IO_Button_Or_Down(int button, int device, bool on) { OrButton(s_step.buttonDown, button, device, on); }
void IO_Button_Or_Pressed(int button, int device, bool on) {
  OrButton(s_step.buttonPressed, button, device, on);
}
void IO_Button_Or_Released(int button, int device, bool on) {
  OrButton(s_step.buttonReleased, button, device, on);
}

int IO_Button_Last_Get(int device) { return DeviceInRange(device) ? s_step.lastButton[device] : 0; }
int IO_Button_Current_Get(int device) { return DeviceInRange(device) ? s_step.currentButton[device] : 0; }

// Button 0 is out of range and therefore ignored, so this cannot set "none"; IO_Button_Clear_All
// does that.
void IO_Button_Last_Set(int button, int device) {
  if (ButtonInRange(button) && DeviceInRange(device)) s_step.lastButton[device] = button;
}

void IO_Button_Current_Set(int button, int device) {
  if (ButtonInRange(button) && DeviceInRange(device)) s_step.currentButton[device] = button;
}

// IO_UpdateM fills the wheel of device 0 only; for a touch device these four answer what was
// stored there otherwise, zero after a reset.
bool IO_Wheel_Up(int device) { return DeviceInRange(device) && s_step.wheelUp[device] != 0; }
bool IO_Wheel_Down(int device) { return DeviceInRange(device) && s_step.wheelDown[device] != 0; }
float IO_Wheel_X(int device) { return DeviceInRange(device) ? s_step.wheelX[device] : 0.0f; }
float IO_Wheel_Y(int device) { return DeviceInRange(device) ? s_step.wheelY[device] : 0.0f; }
int IO_Mouse_X(int device) { return DeviceInRange(device) ? s_step.mouseX[device] : 0; }
int IO_Mouse_Y(int device) { return DeviceInRange(device) ? s_step.mouseY[device] : 0; }

int IO_Keymap_Get(int key) { return KeyInRange(key) ? s_step.keyMap[key] : key; }

// Only the key is checked; the code is stored as given and may lie outside 0-255.
void IO_Keymap_Set(int key, int code) {
  if (KeyInRange(key)) s_step.keyMap[key] = code;
}

int cIO_Keymap_Get(int key) { return IO_Keymap_Get(key); }

int IO_KeycodeToImGuiKeycode(int key) {
  struct Pair {
    int key, overlay;
  };
  // Each pair is a key code and the overlay library's number for it, which must match that
  // library's enumeration: key 37 (left arrow) gives 513, while 65, not being listed, gives 0.
  static constexpr Pair kPairs[] = {{8, 523},  {13, 525}, {27, 526}, {33, 517}, {34, 518},
                                    {35, 520}, {36, 519}, {37, 513}, {38, 515}, {39, 514},
                                    {40, 516}, {45, 521}, {46, 522}};
  for (const Pair& pair : kPairs)
    if (pair.key == key) return pair.overlay;
  return 0;
}

void InputState_Reset() {
  // A fresh state has an all-zero key map, so IO_Keymap_Clear must come after this assignment, not
  // before it.
  s_step = InputStepState();
  s_textUtf8.clear();
  IO_Keymap_Clear();
  PlatformInput_Reset();
  IO_PointerEvents_Clear();
}

InputStepState& IO_StepState() { return g_IOStepState; }
