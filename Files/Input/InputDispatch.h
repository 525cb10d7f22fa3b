// The step's keyboard and mouse phases: the input state of the step becomes
// keyboard (5), key press (9), key release (10) and mouse (6) events for the
// instances whose objects have them, each with the instance as self and
// other. A walk reaches only instances that existed when it began and are
// neither marked, deactivated nor provisionally destroyed; objects an event
// adds to the walked list are still reached in the same walk.
//
// Mouse events with a position test hit an instance when device 0's point
// lies on it, the point taken in its collision domain: the GUI space, the
// raw window, or the room through the view under the pointer.
#pragma once

// Keys 8-255 held or pressed send their keyboard event, pressed their press
// event, released their release event; then each of the three types sends
// its any-key subtype 1 or its no-key subtype 0. Nothing while the debug
// overlay has the keyboard.
void HandleKeyboard();
// Buttons 1-3 of device 0: pressed (4-6 and global 53-55), held (0-2 and
// global 50-52, or 3 when none), released (7-9 and global 56-58); then
// enter and leave; then the wheel (global 60 up, 61 down).
void HandleMouse();  // runs the gesture recognisers first

void HandleKey(int subtype);
void HandleKeyPress(int subtype);
void HandleKeyRelease(int subtype);
void HandleMouseGlobal(int subtype);
void HandleButton(int subtype);
void HandleEnter();

// What the debug overlay holds; both false until the overlay installs its test.
struct InputOverlayFocus {
  bool (*keyboard)() = nullptr;
  bool (*mouse)() = nullptr;
};
InputOverlayFocus& Input_OverlayFocus();

// The window-visible flag; the mouse phase sends nothing while it is false.
extern bool g_Visible;

// Back to the start values (tests).
void InputDispatch_Reset();
