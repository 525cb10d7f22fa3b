// A scripted input source for tests: each call queues one platform event as
// the SDL source would, and the next step (or Deliver) hands them on through
// the same translation. Keys are named by SDL scancode and key symbol.
#pragma once

#include "Files/IO/InputSource.h"

class FakeInputSource final : public QueuedInputSource {
 public:
  // A key press; symbol 0 means "no layout symbol" (the key's position decides).
  void KeyDown(int scancode, int symbol = 0, bool repeat = false);
  void KeyUp(int scancode, int symbol = 0);
  // What the key press before it typed (UTF-8; the first code point counts).
  void Type(const char* text);
  // KeyDown, then Type when text is given, as a keyboard sends them.
  void Press(int scancode, int symbol, const char* text);
  void MoveTo(int x, int y);
  void ButtonDown(int button);
  void ButtonUp(int button);
  void Wheel(float dx, float dy);

 private:
  // At the pointer's last position, as a platform reports a click.
  void QueueButton(PlatformInputEvent::Kind kind, int button);
  int m_x = 0, m_y = 0;
};
