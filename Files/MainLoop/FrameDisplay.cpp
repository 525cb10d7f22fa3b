/*
 * Keeps the display in use behind one pointer that starts at a static null display and returns to
 * it, so callers need no check.
 */
#include "Files/MainLoop/FrameDisplay.h"

namespace {

class NullFrameDisplay final : public IFrameDisplay {
 public:
  float RefreshRate() override { return 60.0f; }
  void SetSwapInterval(int) override {}
};

NullFrameDisplay s_nullFrameDisplay;
IFrameDisplay* s_frameDisplay = &s_nullFrameDisplay;

}  // namespace

IFrameDisplay* FrameDisplay_Get() { return s_frameDisplay; }

void FrameDisplay_Set(IFrameDisplay* display) {
  s_frameDisplay = display != nullptr ? display : &s_nullFrameDisplay;
}
