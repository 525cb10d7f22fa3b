/*
 * Logs window requests as text and carries out just those that have a matching field, size and
 * position, so later queries agree with them. The scoped holder swaps the recorder in for the
 * current platform window and resets the window functions on both ends.
 */
#include "tests/common/graphics/RecordingWindow.h"

#include <cstdio>

#include "Files/Graphics/WindowFunctions.h"

namespace {

std::string Call(const char* name, int a, int b) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%d, %d)", name, a, b);
  return text;
}

}  // namespace

void RecordingWindow::SetSize(int w, int h) {
  log.push_back(Call("SetSize", w, h));
  width = w;
  height = h;
}

void RecordingWindow::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  char text[128];
  std::snprintf(text, sizeof text, "SetSizeLimits(%d, %d, %d, %d)", minWidth, minHeight, maxWidth, maxHeight);
  log.push_back(text);
}

void RecordingWindow::SetPosition(int newX, int newY) {
  log.push_back(Call("SetPosition", newX, newY));
  x = newX;
  y = newY;
}

// This and the requests below are only logged: centring, for example, leaves x and y unchanged.
void RecordingWindow::Centre() { log.push_back("Centre()"); }
void RecordingWindow::Show() { log.push_back("Show()"); }
void RecordingWindow::SetCaption(const char* text) { log.push_back(std::string("SetCaption(") + text + ")"); }
void RecordingWindow::ShowCursor() { log.push_back("ShowCursor()"); }
void RecordingWindow::HideCursor() { log.push_back("HideCursor()"); }
void RecordingWindow::WarpPointer(int pointerX, int pointerY) {
  log.push_back(Call("WarpPointer", pointerX, pointerY));
}
void RecordingWindow::Minimise() { log.push_back("Minimise()"); }
void RecordingWindow::Restore() { log.push_back("Restore()"); }

int RecordingWindow::VisibleRects(double left, double top, double right, double bottom,
                                  std::vector<double>& out) {
  char text[128];
  std::snprintf(text, sizeof text, "VisibleRects(%g, %g, %g, %g)", left, top, right, bottom);
  log.push_back(text);
  // The asked area does not filter the answer; the list replaces whatever out held. With 16 values
  // the count is 2.
  out = displays;
  return int(displays.size() / 8);
}

ScopedRecordingWindow::ScopedRecordingWindow() : m_previous(PlatformWindow_Get()) {
  WindowFunctions_Reset();
  PlatformWindow_Set(&m_window);
}

ScopedRecordingWindow::~ScopedRecordingWindow() {
  // The previous window returns before m_window is destroyed, so the global never points at a dead
  // recorder.
  PlatformWindow_Set(m_previous);
  WindowFunctions_Reset();
}
