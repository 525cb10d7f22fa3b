/*
 * Starts, pauses, ends and single-steps the run by setting the flags and clocks that the frame
 * loop reads. Run_Start calls the start hook before StartFrameClocks, so time spent starting the
 * game does not count as work in the first frame. Run_Step acts only on a game that is both
 * running and paused.
 */
#include "Files/MainLoop/RunControl.h"

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"

bool g_bWaitForDebuggerConnect = false;

namespace {

void ProcessPlatformMessages() {
  if (FrameLoop_Hooks().processMessages != nullptr) FrameLoop_Hooks().processMessages();
}

void StartFrameClocks() {
  g_lasttime = g_lastfpstime = Timing_Time();
  Fps = g_newfps = 0;
  ProcessPlatformMessages();
  dbg_csol->Output("**********************************.\n");
  dbg_csol->Output("Entering main loop.\n");
  dbg_csol->Output("**********************************.\n");
}

}  // namespace

void Run_Start() {
  // A second call while running skips the start hook but still lifts the pause and restarts the
  // clocks.
  if (!Run_Running) {
    Run_Running = true;
    if (FrameLoop_Hooks().startGame != nullptr) FrameLoop_Hooks().startGame(false);
  }
  Run_Paused = false;
  StartFrameClocks();
  MemoryManager::DisplayMemoryError(0, "Current Memory Stats");
  g_KZL_LastTime = Timing_Time();
  if (g_bWaitForDebuggerConnect) {
    // MainLoop_Process still ticks the debugger hook while paused, so the wait does not stop the
    // loop.
    Run_Paused = true;
    dbg_csol->Output("...Waiting for debugger to connect...\n");
  }
}

void MainLoop_Init() { StartFrameClocks(); }

void Run_EndGame() {
  if (FrameLoop_Hooks().endGame == nullptr) return;
  try {
    FrameLoop_Hooks().endGame();
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
  }
}

void Run_Pause() { Run_Paused = true; }

bool SingleStep() {
  ProcessPlatformMessages();
  DoAStep();
  if (New_Room == ROOM_CHANGE_NONE && Draw_Automatic) {
    // Finish comes before start: the step draws into the frame already open, and a fresh one is
    // left open for the next step.
    GR_D3D_Finish_Frame(true);
    GR_D3D_Start_Frame();
  }
  const bool ended = DoAStep_CheckRoomChange();
  if (!ended) ProcessPlatformMessages();
  return ended;
}

void Run_Step() {
  if (Run_Running && Run_Paused) SingleStep();
}
