/*
 * Each call fills a fresh PlatformInputEvent and passes it to the inherited Queue, so events keep
 * the order of the calls. The only state held here is the last pointer position, which MoveTo sets
 * and button events copy.
 */
#include "Files/IO/FakeInputSource.h"

#include "Files/Support/UTF8.h"

namespace {

PlatformInputEvent Key(PlatformInputEvent::Kind kind, int scancode, int symbol, bool repeat) {
  PlatformInputEvent event;
  event.kind = kind;
  event.scancode = scancode;
  event.symbol = symbol;
  event.repeat = repeat;
  return event;
}

}  // namespace

void FakeInputSource::KeyDown(int scancode, int symbol, bool repeat) {
  Queue(Key(PlatformInputEvent::KeyDown, scancode, symbol, repeat));
}

void FakeInputSource::KeyUp(int scancode, int symbol) {
  // A release is never marked as a repeat.
  Queue(Key(PlatformInputEvent::KeyUp, scancode, symbol, false));
}

void FakeInputSource::Type(const char* text) {
  PlatformInputEvent event;
  event.kind = PlatformInputEvent::Text;
  // One call queues one event with one code point, so a longer string needs a call for each
  // character.
  event.codepoint = utf8_get_char(text);
  Queue(event);
}

void FakeInputSource::Press(int scancode, int symbol, const char* text) {
  KeyDown(scancode, symbol);
  if (text != nullptr) Type(text);
}

void FakeInputSource::MoveTo(int x, int y) {
  // Remembered for later clicks: after MoveTo(10, 20), ButtonDown reports 10, 20. Before any move,
  // clicks are at 0, 0.
  m_x = x;
  m_y = y;
  PlatformInputEvent event;
  event.kind = PlatformInputEvent::MouseMove;
  event.x = x;
  event.y = y;
  Queue(event);
}

void FakeInputSource::ButtonDown(int button) { QueueButton(PlatformInputEvent::ButtonDown, button); }

void FakeInputSource::ButtonUp(int button) { QueueButton(PlatformInputEvent::ButtonUp, button); }

void FakeInputSource::QueueButton(PlatformInputEvent::Kind kind, int button) {
  PlatformInputEvent event;
  event.kind = kind;
  event.button = button;
  event.x = m_x;
  event.y = m_y;
  Queue(event);
}

void FakeInputSource::Wheel(float dx, float dy) {
  PlatformInputEvent event;
  // A wheel event carries only its two amounts; the pointer position is not filled in.
  event.kind = PlatformInputEvent::Wheel;
  event.wheelX = dx;
  event.wheelY = dy;
  Queue(event);
}
