// Where keyboard and mouse events come from: an input source hands the events
// that arrived since its last delivery to the platform input layer, once at
// the start of every step. The SDL source (SDLInputSource.h) queues the
// window's events; the fake one (FakeInputSource.h) lets tests script them.
// Both deliver through the same translation, so a test of the fake checks
// what a player's keyboard does.
#pragma once

#include <cstdint>

// One platform event in neutral terms.
struct PlatformInputEvent {
  enum Kind : uint8_t { KeyDown, KeyUp, Text, MouseMove, ButtonDown, ButtonUp, Wheel };
  Kind kind = KeyDown;
  int scancode = 0;              // keys: the physical key (an SDL scancode)
  int32_t symbol = 0;            // keys: the layout's symbol (an SDL key code)
  bool repeat = false;           // key downs: the key repeats while held
  uint32_t codepoint = 0;        // text: the first code point typed
  int x = 0, y = 0;              // pointer: window pixels
  int device = 0;                // pointer: 0 the mouse, 1-9 a touch (a finger is its button 1)
  int button = 0;                // 1 left, 2 right, 3 middle, 4 and 5 the extra buttons
  float wheelX = 0, wheelY = 0;  // wheel: positive y is a turn up
};

// Hands one event to the platform input layer. Keys: modifiers press and
// release their generic and their side's code; other keys take their code
// through the key map, and a first press (not a repeat) lets the text that
// follows it through; Backspace types the delete character. Text: the
// code point when a first press allowed it. Pointer events of devices 1-9
// move and press that touch device.
void Input_Translate(const PlatformInputEvent& event);

class IInputSource {
 public:
  virtual ~IInputSource() = default;
  // Delivers everything that arrived since the last call, in arrival order.
  virtual void Deliver() = 0;
};

// A source that keeps events until it delivers them.
class QueuedInputSource : public IInputSource {
 public:
  void Queue(const PlatformInputEvent& event);
  void Deliver() override;
  void Discard() { m_count = 0; }

 private:
  static constexpr int kCapacity = 1024;  // a step's worth many times over
  PlatformInputEvent m_events[kCapacity];
  int m_count = 0;
};

// Every typed code point as it arrives, whatever the key presses allowed
// into the script's text (the developer overlay's text fields); null: none.
using TypedCharacterHook = void (*)(uint32_t codepoint);
void InputSource_SetTypedHook(TypedCharacterHook hook);

IInputSource* InputSource_Get();             // never null: without a source nothing arrives
void InputSource_Set(IInputSource* source);  // null: back to none
