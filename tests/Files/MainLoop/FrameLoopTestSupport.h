// The frame loop under test: a fake clock that moves only when told (or
// when the loop sleeps), a fake display, a recording graphics back end, and
// a step function whose action each test chooses.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Files/MainLoop/FrameDisplay.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/graphics/RecordingGraphics.h"

class Mutex;

namespace frame_test {

class FakeDisplay final : public IFrameDisplay {
 public:
  float refresh = 60.0f;
  std::vector<int> intervals;
  float RefreshRate() override { return refresh; }
  void SetSwapInterval(int blanks) override { intervals.push_back(blanks); }
};

// Whether a thread other than this one can take the mutex now. A holder
// that never lets go fails the check after a long wait instead of hanging.
bool FreeForOtherThreads(Mutex* mutex);

// The number under key in a ds_map (-1 when missing); kept out of the suites
// that include the object table, whose hash template shares a name with the
// data structures' one.
double MapNumber(int map, const char* key);

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Flips the recording back end saw since the last call.
  size_t TakeFlips();

  FakeClock m_clock{1000000};
  FakeDisplay m_display;
  ScopedRecordingGraphics m_graphics;

 public:
  // What the step does; it counts its runs.
  static std::function<void()> s_stepAction;
  static int s_steps;
};

}  // namespace frame_test
