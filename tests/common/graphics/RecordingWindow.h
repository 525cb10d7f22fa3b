// A platform window that logs every request in order ("SetSize(800, 600)",
// "HideCursor()" ...) and answers queries from its public fields. Shared by
// suites that drive the window functions (link `runner_test_graphics`).
#pragma once

#include <string>
#include <vector>

#include "Files/Graphics/PlatformWindow.h"

class RecordingWindow : public IPlatformWindow {
 public:
  std::vector<std::string> log;
  int x = 0;
  int y = 0;
  double width = 0;
  double height = 0;
  int displayWidth = 1920;
  int displayHeight = 1080;
  // VisibleRects hands these out (8 values per display).
  std::vector<double> displays;

  void SetSize(int w, int h) override;
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
  void SetPosition(int newX, int newY) override;
  void Centre() override;
  void Show() override;
  void SetCaption(const char* text) override;
  void ShowCursor() override;
  void HideCursor() override;
  void WarpPointer(int pointerX, int pointerY) override;
  void Minimise() override;
  void Restore() override;
  int X() override { return x; }
  int Y() override { return y; }
  double Width() override { return width; }
  double Height() override { return height; }
  int DisplayWidth() override { return displayWidth; }
  int DisplayHeight() override { return displayHeight; }
  int VisibleRects(double left, double top, double right, double bottom, std::vector<double>& out) override;
};

// For a test's lifetime: a fresh recording window installed and the window
// functions' globals at their start values; the previous window put back.
class ScopedRecordingWindow {
 public:
  ScopedRecordingWindow();
  ~ScopedRecordingWindow();
  ScopedRecordingWindow(const ScopedRecordingWindow&) = delete;
  ScopedRecordingWindow& operator=(const ScopedRecordingWindow&) = delete;

  RecordingWindow& operator*() { return m_window; }
  RecordingWindow* operator->() { return &m_window; }

 private:
  RecordingWindow m_window;
  IPlatformWindow* m_previous;
};
