/*
 * Paces frames with two clock readings: g_curtime at the start of a frame and g_lasttime when its
 * wait ends. The gap between the last wait and this start is the work done, which SleepBudget
 * turns into spare time. MatchBlanks may leave the waiting to the swap, and WaitForFrame spends
 * what remains on jobs, clean-up and sleep. Script errors are caught in MainLoop_Process, outside
 * RunFrame, so the buffer mutex guard has already been unwound by then.
 */
#include "Files/MainLoop/FrameLoop.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Base/Profiler.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/MainLoop/FrameDisplay.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Run/JobManager.h"
#include "Files/Step/Step.h"
#include "Files/TimeSource/TimeSources.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

int64_t g_curtime = 0;
int64_t g_lasttime = 0;
int64_t g_lastfpstime = 0;
int32_t g_newfps = 0;
int32_t g_RoomSpeed = 60;
int32_t g_FrameTimingMethod = FRAME_TIMING_VBLANK;
bool g_bRoomSpeedSync = true;
uint8_t g_Sync = 1;
int32_t g_SyncInterval = 1;
float g_DisplayRefresh = 60.0f;
int64_t g_FrameSleepBudget = 0;

namespace {

constexpr int kDefaultSpeed = 60;
constexpr int64_t kMaxSleepBudget = 1000000;
constexpr int kMaxBlanksPerFrame = 4;
constexpr float kBlankMatchTolerance = 0.1f;
constexpr int kCleanUpClockEvery = 8;
constexpr int kEndedGameAnswer = 60;
constexpr uint32_t kTimingWaitColour = 0xFF804040;

FrameLoopHooks s_frameHooks;

void CallFrameHook(void (*hook)()) {
  if (hook != nullptr) hook();
}

// Without a rate the nominal speed is 60, but there is no sleep budget and no blank matching; only
// the g_Sync interval is passed to the display.
bool FrameRateSet() { return g_GameTimer.GetFrameRate() > 0; }

// What is left of this frame's period after the work since the last wait;
// single precision, as the pacing has always been computed.
int64_t SleepBudget(int speed) {
  if (!FrameRateSet()) return 0;
  const float work = float(g_curtime - g_lasttime);
  // At speed 60 the period is about 16666 microseconds, so 10000 of work leaves 6666; work longer
  // than the period leaves 0.
  const float budget = std::max(1000000.0f / float(speed) - work, 0.0f);
  return std::min(int64_t(budget), kMaxSleepBudget);
}

// Vertical-blank timing: when the refresh is within 0.1 of a whole multiple
// n (at most 4) of the speed, the swap waits n blanks and the loop does not
// sleep. Answers the budget left to sleep.
int64_t MatchBlanks(int speed, int64_t budget) {
  // Set afresh each frame, so a speed that no longer matches the refresh drops back to the plain
  // setting.
  g_SyncInterval = g_Sync;
  if (FrameRateSet()) {
    const float ratio = g_DisplayRefresh / float(speed);
    const float lower = std::floor(ratio);
    const float frac = ratio - lower;
    if (std::min(frac, 1.0f - frac) < kBlankMatchTolerance) {
      // The ratio may lie just under or just over the whole number: 59.94 Hz at speed 30 gives
      // 1.998 and rounds up to 2 blanks. 144 Hz at speed 60 gives 2.4, which matches nothing, and
      // the budget is slept instead.
      const int blanks = frac > 1.0f - frac ? int(std::ceil(ratio)) : int(lower);
      if (blanks <= kMaxBlanksPerFrame) {
        // A speed far above the refresh can round to 0 blanks, as 60 Hz at speed 1000 does, so
        // g_Sync stays the lower limit.
        g_SyncInterval = std::max(blanks, int(g_Sync));
        budget = 0;
      }
    }
  }
  FrameDisplay_Get()->SetSwapInterval(g_SyncInterval);
  return budget;
}

void WaitForFrame(int speed) {
  int64_t budget = g_FrameSleepBudget;
  if (g_FrameTimingMethod == FRAME_TIMING_VBLANK) budget = MatchBlanks(speed, budget);
  // Spare time goes to main-thread jobs first, then to pooled objects, and
  // only what is left is slept.
  GraphicsPerf::Push(kTimingWaitColour, "TimingWait");
  if (g_pJobMan != nullptr) budget = g_pJobMan->Process(budget);
  const int64_t remainder = budget > 0 ? CleanUpStructs(budget) : 0;
  Timing_Wait(remainder, true);
  GraphicsPerf::Pop();
}

void CountFrame() {
  const int64_t now = g_lasttime;
  // If the clock has gone back, the window moves back too; otherwise Fps would stand still until
  // the old time was reached again.
  if (now < g_lastfpstime) g_lastfpstime = now;
  // Windows follow the clock's whole seconds, not a second since the last count: going from
  // 1990000 to 2000010 closes one. The current frame is then the first of the new window.
  if (now / 1000000 > g_lastfpstime / 1000000) {
    Fps = g_newfps;
    g_newfps = 0;
    g_lastfpstime = now;
  }
  ++g_newfps;
  ++g_GlobalGameFrame;
}

void ApplyGraphicsReset() {
  // Counts down one reset per unpaused frame: 3 gives two partial resets and then the full one.
  if (g_DoReset >= 2) {
    GR_D3D_PartialReset();
    --g_DoReset;
  } else if (g_DoReset == 1) {
    GR_D3D_Reset();
    g_DoReset = 0;
  }
}

// Holds the buffer mutex for the rest of the frame, a script error included.
class BufferMutexHold {
 public:
  // Lock and unlock each read the global pointer, so it must not change while a hold exists.
  BufferMutexHold() {
    if (g_pBufferMutex != nullptr) g_pBufferMutex->Lock();
  }
  ~BufferMutexHold() {
    if (g_pBufferMutex != nullptr) g_pBufferMutex->Unlock();
  }
  BufferMutexHold(const BufferMutexHold&) = delete;
  BufferMutexHold& operator=(const BufferMutexHold&) = delete;
};

int RunFrame() {
  NurseryReset();
  const int64_t now = Timing_Time();
  // Runs from the previous frame's start to this one's, so it includes the time spent waiting.
  const int64_t elapsed = now - g_curtime;
  g_curtime = now;
  // Keeps the work time from going negative after the clock steps back, which would stretch the
  // sleep beyond one period.
  if (now < g_lasttime) g_lasttime = now;
  if (g_GlobalTimeSource != nullptr) TimeSources_TickFrame(elapsed);
  g_GameTimer.Update();
  const int speed = FrameRateSet() ? int(g_GameTimer.GetFPS()) : kDefaultSpeed;
  g_RoomSpeed = speed;
  const float refresh = FrameDisplay_Get()->RefreshRate();
  if (refresh > 0) g_DisplayRefresh = refresh;
  g_FrameSleepBudget = SleepBudget(speed);
  if (g_bRoomSpeedSync && g_FrameTimingMethod != FRAME_TIMING_NO_WAIT) WaitForFrame(speed);
  // Read after the wait, so that waiting is not counted as work in the next frame's budget.
  g_lasttime = Timing_Time();
  CountFrame();

  // Taken only after the wait, so the mutex is not held while the loop sleeps.
  BufferMutexHold hold;
  g_Profiler.BeginFrame();
  {
    PROFILE_SCOPE(PRF_ENGINE, ePRF_SoundTick);
    CallFrameHook(s_frameHooks.audioTick);
  }
  // A paused game still paces its frames, ticks audio and reaches the debugger; only the step and
  // its drawing are left out.
  if (!Run_Paused) {
    ApplyGraphicsReset();
    GR_D3D_Start_Frame();
    if (g_bProfile) g_Profiler.BeginStep();
    DoAStep();
    if (g_bProfile) g_Profiler.EndStep();
    CallFrameHook(s_frameHooks.ioRender);
    // A frame that leaves for another room is not shown.
    GR_D3D_Finish_Frame(New_Room < 0 && Draw_Automatic);
    if (DoAStep_CheckRoomChange()) {
      // This early return skips the common end of the frame, so the profiler's frame is closed
      // here.
      g_Profiler.EndFrame();
      Run_Running = false;
      return kEndedGameAnswer;
    }
  }
  // The frame closes before the debugger's tick: a ping reply drains only
  // whole frames.
  g_Profiler.EndFrame();
  CallFrameHook(s_frameHooks.tickDebugger);
  return int(g_GameTimer.GetFPS());
}

}  // namespace

int MainLoop_Process() {
  try {
    return RunFrame();
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
    return int(g_GameTimer.GetFPS());
  }
}

int64_t CleanUpStructs(int64_t budget) {
  const int64_t start = Timing_Time();
  // Taken by reference, so that the writes to head below update the pool itself.
  for (QJObjectBase*& head : QJObjectBase::ms_pFreeList) {
    int destroyed = 0;
    for (QJObjectBase* object = head; object != nullptr;) {
      QJObjectBase* next = object->m_pNext;
      delete object;
      // The count restarts with each chain, so a chain of fewer than eight objects is destroyed
      // without a look at the clock.
      if (++destroyed % kCleanUpClockEvery == 0 && Timing_Time() - start > budget) {
        // The chain must restart at the first object still alive, whose back link would otherwise
        // point at the one just deleted.
        head = next;
        if (next != nullptr) next->m_pPrev = nullptr;
        return 0;
      }
      object = next;
    }
    head = nullptr;
  }
  return std::max<int64_t>(budget + start - Timing_Time(), 0);
}

FrameLoopHooks& FrameLoop_Hooks() { return s_frameHooks; }

void FrameLoop_Reset() {
  g_curtime = g_lasttime = g_lastfpstime = 0;
  g_newfps = 0;
  g_RoomSpeed = kDefaultSpeed;
  g_FrameTimingMethod = FRAME_TIMING_VBLANK;
  g_bRoomSpeedSync = true;
  g_Sync = 1;
  g_SyncInterval = 1;
  g_DisplayRefresh = 60.0f;
  g_FrameSleepBudget = 0;
  s_frameHooks = FrameLoopHooks();
  FrameDisplay_Set(nullptr);
}
