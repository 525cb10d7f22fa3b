// The two loops that keep the link answering while the frame loop does not
// tick it: the pause loop holds the main thread inside script code, and the
// background loop runs on "Debugger Thread" while the main thread is blocked
// in a modal message box. Script values belong to one thread at a time: the
// main thread hands them to the background thread before the box and takes
// them back after it.
#include "Files/Base/Console.h"
#include "Files/Base/ValueThread.h"
#include "Files/Code/VM.h"
#include "Files/Debug/DebugLink.h"
#include "Files/Debug/DebugReports.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {

// Longest wait of a loop pass for the debugger to send something.
constexpr int kLoopWaitMs = 16;

struct BackgroundLoop {
  CThread thread;
  Mutex termMutex{"TermMutex"};
  bool stop = false;
};

BackgroundLoop* s_background = nullptr;

void PumpMessages() {
  if (FrameLoop_Hooks().processMessages != nullptr) FrameLoop_Hooks().processMessages();
}

void BackgroundBody(void* data) {
  auto* loop = static_cast<BackgroundLoop*>(data);
  ValueThread_Claim();
  for (;;) {
    if (g_pServer != nullptr) g_pServer->Process();
    loop->termMutex.Lock();
    const bool stop = loop->stop;
    loop->termMutex.Unlock();
    if (stop) break;
    loop->thread.SleepUntilWoken(kLoopWaitMs * 1000);
  }
  ValueThread_Release();
}

}  // namespace

bool DebuggerMessageLoop() {
  g_DoSingleStep = false;
  Run_Paused = true;
  for (;;) {
    g_DbgLastTickTime = Timing_Time();
    PumpMessages();
    if (g_pServer == nullptr) return false;
    g_pServer->Process();
    if (g_DebugStepType >= 0) return true;
    if (!Run_Paused || Run_Exit) return false;
    g_pServer->Wait(kLoopWaitMs);
  }
}

void DebuggerStartUpWait() {
  if (!g_bWaitForDebuggerConnect) return;
  dbg_csol->Output("Waiting for debugger to connect...\n");
  while (g_pServer != nullptr && !Run_Exit && (g_bWaitForDebuggerConnect || !bDebug_GotBreakpoints)) {
    PumpMessages();
    TickDebugger();
    if (g_pServer != nullptr) g_pServer->Wait(kLoopWaitMs);
  }
}

void DebuggerMessageLoopTick() {
  if (g_pServer == nullptr || !g_pServer->m_bEnabled) return;
  PumpMessages();
  g_pServer->Process();
}

void DebuggerRunBackgroundMessageLoop() {
  DebugProfiler_Pause(true);
  if (s_background != nullptr) return;
  g_DoSingleStep = false;
  auto* loop = new BackgroundLoop;
  ValueThread_Release();
  if (!loop->thread.Start(BackgroundBody, loop, "Debugger Thread", CThread::ePriorityNormal)) {
    ValueThread_Claim();
    delete loop;
    return;
  }
  s_background = loop;
}

void DebuggerStopBackgroundMessageLoop() {
  DebugProfiler_Pause(false);
  if (s_background == nullptr) return;
  BackgroundLoop* loop = s_background;
  loop->termMutex.Lock();
  loop->stop = true;
  loop->termMutex.Unlock();
  loop->thread.WakeUp();
  loop->thread.WaitForExit();
  loop->thread.CleanPlatformSpecificData();
  ValueThread_Claim();
  s_background = nullptr;
  delete loop;
}

bool DebuggerBackgroundLoopRunning() { return s_background != nullptr; }
