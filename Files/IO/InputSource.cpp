/*
 * Turns neutral platform events into calls on the platform input layer. A queued source stores
 * events in a fixed array until Deliver passes them in order to Input_Translate, which sends those
 * with a touch device one way and sorts the rest by kind. Key and text events are linked through
 * the platform's textAllowed flag: a key event decides whether the text event after it may add to
 * the typed text, so their order matters.
 */
#include "Files/IO/InputSource.h"

#include "Files/IO/KeyTranslation.h"
#include "Files/IO/PlatformInput.h"

namespace {

constexpr int kBackspaceCode = 8;
constexpr uint32_t kDeleteCharacter = 127;

class SilentSource final : public IInputSource {
 public:
  void Deliver() override {}
};

SilentSource s_silentSource;
IInputSource* s_source = &s_silentSource;
TypedCharacterHook s_typedHook = nullptr;

// Asks the platform's live key state, not the step copy, because a modifier's other side may have
// changed since the last copy.
bool IsHeld(int key) { return key >= 0 && key < kInputKeyCount && PlatformInput().keysDown[key] != 0; }

// With both Shift keys held, releasing the left one (side 160, other side 161) lifts only 160; the
// generic 16 goes up when the right one is released too.
void TranslateModifier(const PlatformInputEvent& event, const ModifierCodes& codes) {
  if (event.kind == PlatformInputEvent::KeyDown) {
    if (codes.generic != 0) PlatformInput_PressModifier(codes.generic);
    PlatformInput_PressModifier(codes.side);
    return;
  }
  // The generic key stays down while the other side still holds it.
  if (codes.generic != 0 && !IsHeld(codes.otherSide)) PlatformInput_ReleaseModifier(codes.generic);
  PlatformInput_ReleaseModifier(codes.side);
}

void TranslateKey(const PlatformInputEvent& event) {
  PlatformInputState& platform = PlatformInput();
  ModifierCodes codes;
  // Modifiers go first and return, so they neither reach the key table nor change textAllowed
  // here.
  if (Input_ModifierCodes(event.scancode, codes)) {
    TranslateModifier(event, codes);
    return;
  }
  const int code = Input_KeyCodeFor(event.scancode, event.symbol);
  if (code == 0) {
    // A key without a runner code records no key, but what its first press
    // types is kept (the slash of a Brazilian keyboard, the yen of a Japanese
    // one).
    platform.textAllowed = event.kind == PlatformInputEvent::KeyDown && !event.repeat;
    return;
  }
  if (event.kind == PlatformInputEvent::KeyUp) {
    PlatformInput_KeyUp(code);
    platform.textAllowed = false;
    return;
  }
  const bool first = PlatformInput_KeyDown(code, event.repeat);
  platform.textAllowed = first;
  // Backspace adds its character itself, then closes the gate so that a text event sent for the
  // same press adds nothing more.
  if (first && code == kBackspaceCode) {
    PlatformInput_AppendText(kDeleteCharacter);
    platform.textAllowed = false;
  }
}

void TranslateTouch(const PlatformInputEvent& event) {
  switch (event.kind) {
    case PlatformInputEvent::MouseMove:
      PlatformInput_TouchMove(event.device, event.x, event.y);
      break;
    case PlatformInputEvent::ButtonDown:
      PlatformInput_TouchDown(event.device, event.x, event.y);
      break;
    case PlatformInputEvent::ButtonUp:
      PlatformInput_TouchUp(event.device, event.x, event.y);
      break;
    // Key, text and wheel events that carry a touch device number are dropped.
    default:
      break;
  }
}

}  // namespace

void Input_Translate(const PlatformInputEvent& event) {
  PlatformInputState& platform = PlatformInput();
  if (event.device != 0) {
    TranslateTouch(event);
    return;
  }
  switch (event.kind) {
    case PlatformInputEvent::KeyDown:
    case PlatformInputEvent::KeyUp:
      TranslateKey(event);
      break;
    case PlatformInputEvent::Text:
      if (s_typedHook != nullptr) s_typedHook(event.codepoint);
      if (platform.textAllowed) PlatformInput_AppendText(event.codepoint);
      // One first press lets one text event through; the next needs a new press.
      platform.textAllowed = false;
      break;
    case PlatformInputEvent::MouseMove:
      PlatformInput_MouseMove(event.x, event.y);
      break;
    case PlatformInputEvent::ButtonDown:
      // The pointer moves before the button changes, so the press is recorded with the position
      // already up to date.
      PlatformInput_MouseMove(event.x, event.y);
      PlatformInput_ButtonDown(event.button);
      break;
    case PlatformInputEvent::ButtonUp:
      PlatformInput_MouseMove(event.x, event.y);
      PlatformInput_ButtonUp(event.button);
      break;
    case PlatformInputEvent::Wheel:
      PlatformInput_Wheel(event.wheelX, event.wheelY);
      break;
  }
}

void QueuedInputSource::Queue(const PlatformInputEvent& event) {
  // A full queue (no step for a long while) hands its events on early
  // rather than grow or lose a release.
  if (m_count == kCapacity) Deliver();
  // After an early delivery m_count is 0 again, so the 1025th event lands in slot 0, behind the
  // 1024 already handed on.
  m_events[m_count++] = event;
}

void QueuedInputSource::Deliver() {
  const int count = m_count;
  m_count = 0;
  for (int i = 0; i < count; ++i) Input_Translate(m_events[i]);
}

void InputSource_SetTypedHook(TypedCharacterHook hook) { s_typedHook = hook; }

IInputSource* InputSource_Get() { return s_source; }

// The source is not owned: nothing here deletes it, so it must live as long as it is set.
void InputSource_Set(IInputSource* source) { s_source = source != nullptr ? source : &s_silentSource; }
