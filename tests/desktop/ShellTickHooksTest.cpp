#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Platform/Thread.h"
#include "desktop/Shell.h"
#include "desktop/ShellStates.h"
#include "desktop/ShellTickHooks.h"

namespace {

// Whether another thread could take the mutex now (the main thread could take
// a recursive one it holds, so it cannot tell).
bool FreeForOthers(Mutex* mutex) {
  bool free = false;
  std::thread([&] {
    if (mutex->TryLock()) {
      free = true;
      mutex->Unlock();
    }
  }).join();
  return free;
}

int g_frames = 0;
std::vector<int> g_framesSeenByProbe;
bool g_locksFree = true;

void Probe() {
  g_framesSeenByProbe.push_back(g_frames);
  for (Mutex* mutex : {g_pHTTPMutex, g_DsMutex, g_pBufferMutex})
    g_locksFree = g_locksFree && FreeForOthers(mutex);
}

// Runs the real frame loop for its frames.
class FrameEngine final : public IShellEngine {
 public:
  bool Startup() override { return true; }
  bool StartsFullScreen() override { return false; }
  void FinishLoading() override { Run_Running = true; }
  bool Running() override { return Run_Running; }
  void SetRunning(bool running) override { Run_Running = running; }
  bool Paused() override { return Run_Paused; }
  void SetPaused(bool paused) override { Run_Paused = paused; }
  bool Frame() override {
    MainLoop_Process();
    ++g_frames;
    return false;
  }
  bool End() override { return false; }
};

class NoView final : public IShellView {
 public:
  bool ContextCreated() override { return false; }
  void BeginRender(bool) override {}
  void EndRender(int, int, bool, bool) override {}
  void ClearToBlack() override {}
  void Show() override {}
  void EnterFullScreen() override {}
  void ContentSize(int& w, int& h) override { w = h = 0; }
};

TEST(ShellTickHooks, RunOncePerTickAfterTheFrameWithEveryLockFree) {
  HttpMutex_Create();
  DsMutex_Create();
  if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  FrameLoop_Reset();
  g_FrameTimingMethod = FRAME_TIMING_NO_WAIT;
  g_frames = 0;
  g_framesSeenByProbe.clear();
  g_locksFree = true;
  Shell_ClearTickHooks();
  Shell_AddTickHook(Probe);

  FrameEngine engine;
  NoView view;
  ShellStateMachine machine(engine, view);
  machine.SetSkipWaits(true);
  machine.Enter(kShellEngineStart);
  for (int i = 0; i < 8; ++i) Shell_Tick(machine, false);
  Shell_Tick(machine, true);  // minimised: no frame, the hooks still run

  // Ticks 1 to 5 are start-up; ticks 6 to 8 run a frame each before the hook.
  EXPECT_EQ(g_framesSeenByProbe, (std::vector<int>{0, 0, 0, 0, 0, 1, 2, 3, 3}));
  EXPECT_TRUE(g_locksFree);
  // The probe does see a lock the frame would hold.
  g_pBufferMutex->Lock();
  EXPECT_FALSE(FreeForOthers(g_pBufferMutex));
  g_pBufferMutex->Unlock();

  Shell_ClearTickHooks();
  Run_Running = false;
  FrameLoop_Reset();
}

}  // namespace
