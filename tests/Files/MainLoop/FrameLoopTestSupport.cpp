/*
 * Each test runs a frame loop whose time, display and graphics output are fakes, so its results
 * depend on no real timing or window. SetUp resets the global state of the loop, timers, step
 * hooks and run globals before it starts the graphics and the main loop, and TearDown undoes this
 * for the next test. Each step lands in FakeStep, which counts it and then runs the test's action
 * through static members, because a plain function carries no fixture.
 */
#include "tests/Files/MainLoop/FrameLoopTestSupport.h"

#include <chrono>
#include <future>

#include "Files/Base/GameTimer.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/NewRoom.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"

namespace frame_test {

std::function<void()> FrameLoopTest::s_stepAction;
int FrameLoopTest::s_steps = 0;

namespace {
// Lock attempts that outlived their check finish once the holder lets go.
std::vector<std::future<void>> s_pendingAttempts;

void FakeStep(DefaultSteps&) {
  ++FrameLoopTest::s_steps;
  if (FrameLoopTest::s_stepAction) FrameLoopTest::s_stepAction();
}
}  // namespace

// The attempt needs its own thread, since the caller may hold the mutex itself.
bool FreeForOtherThreads(Mutex* mutex) {
  auto attempt = std::async(std::launch::async, [mutex] {
    mutex->Lock();
    mutex->Unlock();
  });
  const bool taken = attempt.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Kept because the destructor of a future from std::async waits for its task: dropped here, a
  // stuck attempt would hang the check that should fail.
  s_pendingAttempts.push_back(std::move(attempt));
  return taken;
}

double MapNumber(int map, const char* key) { return async_test::MapNumber(map, key); }

void FrameLoopTest::SetUp() {
  Timing_Init();
  Timing_SetSleepMargin(0);  // the fake clock moves only by sleeping
  GameTimer_Reset();
  FrameLoop_Reset();
  GraphicsPerf_Reset();
  FrameDisplay_Set(&m_display);
  Step_Reset();
  Step_ResetHooks();
  SetStepFunction(FakeStep);
  s_stepAction = nullptr;
  s_steps = 0;
  INITIALIZE_Run_Global();
  Run_Running = true;
  New_Room = ROOM_CHANGE_NONE;
  if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  // ASSERT_TRUE ends SetUp on failure, so the main loop is not started without graphics.
  ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
  MainLoop_Init();
  // Drops what start-up logged, so a test counts only its own flips.
  TakeFlips();
}

void FrameLoopTest::TearDown() {
  // Waits for attempts still blocked, so a test must have released its mutexes by now.
  s_pendingAttempts.clear();
  s_stepAction = nullptr;
  New_Room = ROOM_CHANGE_NONE;
  g_DoReset = 0;
  GR_D3D_End();
  GraphicsFrame_Reset();
  GraphicsPerf_Reset();
  Step_Reset();
  Step_ResetHooks();
  FrameLoop_Reset();
  GameTimer_Reset();
  INITIALIZE_Run_Global();
  Timing_SetSleepMargin(10);
}

size_t FrameLoopTest::TakeFlips() {
  const size_t flips = m_graphics->Count(GraphicsOp::Flip);
  m_graphics->ClearLog();
  return flips;
}

}  // namespace frame_test
