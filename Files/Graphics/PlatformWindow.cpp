/*
 * Keeps the one installed window pointer and answers display-size queries through it, falling back
 * to a do-nothing window. The installed window is not owned, so it must be replaced, or cleared
 * with null, before it is destroyed.
 */
#include "Files/Graphics/PlatformWindow.h"

#include <climits>

namespace {

class NullPlatformWindow final : public IPlatformWindow {
 public:
  void SetSize(int, int) override {}
  void SetSizeLimits(int, int, int, int) override {}
  void SetPosition(int, int) override {}
  void Centre() override {}
  void Show() override {}
  void SetCaption(const char*) override {}
  void ShowCursor() override {}
  void HideCursor() override {}
  void WarpPointer(int, int) override {}
  void Minimise() override {}
  void Restore() override {}
  int X() override { return 0; }
  int Y() override { return 0; }
  double Width() override { return 0; }
  double Height() override { return 0; }
  // Clamping to this leaves a size alone: min(1280, INT_MAX) is still 1280, where 0 would wipe it
  // out.
  int DisplayWidth() override { return INT_MAX; }
  int DisplayHeight() override { return INT_MAX; }
  int VisibleRects(double, double, double, double, std::vector<double>& out) override {
    out.clear();
    return 0;
  }
};

NullPlatformWindow& NullWindow() {
  // Built on the first call, so it is ready even during static initialisation.
  static NullPlatformWindow window;
  return window;
}

IPlatformWindow* g_installedWindow = nullptr;

}  // namespace

void PlatformWindow_Set(IPlatformWindow* window) { g_installedWindow = window; }

IPlatformWindow* PlatformWindow_Get() {
  return g_installedWindow != nullptr ? g_installedWindow : &NullWindow();
}

int Graphics_DisplayWidth() { return PlatformWindow_Get()->DisplayWidth(); }
int Graphics_DisplayHeight() { return PlatformWindow_Get()->DisplayHeight(); }
