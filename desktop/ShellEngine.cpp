#include "desktop/ShellEngine.h"

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/Startup.h"
#include "desktop/ShellCommandLine.h"

namespace {

// Bit 1 of the window option flags: buffer swaps wait for the vertical blank.
constexpr int32_t kWindowFlagVSync = 1 << 1;

// The exit code of the unhandled script error that ended the game, if any.
bool s_errorExit = false;
int s_errorExitCode = 0;

void EndGameAfterError(int code) {
  s_errorExit = true;
  s_errorExitCode = code;
  Run_Running = false;
}

// Runs a start-up step; a script error it raises goes to the error report.
template <class Step>
bool CatchingScriptErrors(Step&& step) {
  try {
    return step();
  } catch (const QJKZLException& exception) {
    QJCatchKZLException(exception);
    return false;
  }
}

// A following game starts from the process-start state of start-up, with
// the command line RunGame left for it.
void ResetForRestart() {
  const std::string line = g_pCommandLine;
  GameData_Reset();
  Header_Reset();
  PlatformSetup_Reset();
  Startup_Reset();
  g_pCommandLine = line;
}

}  // namespace

bool RunnerShellEngine::Startup() {
  dbg_csol->Output(
      "\n***************************************\n*     Quja Games Mac Runner V0.1      *\n"
      "***************************************\t \n");
  if (g_pCommandLine.empty()) {
    g_pCommandLine = Shell_RunnerCommandLine(
        {arguments, packaged, game, g_DebugConsoleOutputFileName, g_ConsoleOutputFileName});
    if (packaged) dbg_csol->Output("CommandLine: %s\n", g_pCommandLine.c_str());
  }
  MemoryManager::Init();
  dbg_csol->Output("MemoryManager allocated: %d\n", int(MemoryManager::Stats().total));
  Shell_AppendLaunchParameters(g_pCommandLine);
  dbg_csol->Output("Processing command line %s\n", g_pCommandLine.c_str());
  ProcessCommandLine(g_pCommandLine.c_str());
  m_failed = !CatchingScriptErrors([] { return Init() && BeginToEnd(); });
  // The game's window options are read now, before any of its code runs and
  // may change the setting.
  if (!m_failed) g_Sync = (g_InitialScreenFlags & kWindowFlagVSync) != 0 ? 1 : 0;
  return !m_failed;
}

void RunnerShellEngine::InstallErrorExit() {
  s_errorExit = false;
  g_pExitProcess = EndGameAfterError;
}

int RunnerShellEngine::ExitCode() const {
  if (s_errorExit) return s_errorExitCode;
  return m_failed ? kStartupExitFailed : kStartupExitOk;
}

bool RunnerShellEngine::StartsFullScreen() { return (g_InitialScreenFlags & 1) != 0; }

void RunnerShellEngine::FinishLoading() {
  if (!CatchingScriptErrors([] { return BeginToEnd(); })) m_failed = true;
}

bool RunnerShellEngine::Running() { return Run_Running; }

void RunnerShellEngine::SetRunning(bool running) { Run_Running = running; }

bool RunnerShellEngine::Paused() { return Run_Paused; }

void RunnerShellEngine::SetPaused(bool paused) { Run_Paused = paused; }

bool RunnerShellEngine::Frame() {
  g_fFlip = false;
  MainLoop_Process();
  return g_fFlip;
}

bool RunnerShellEngine::End() {
  if (!Run_Running) Run_EndGame();
  EndOfGame();
  Quit();
  RunGame();
  FINALIZE_Run_Global();
  LoadSave::ForgetPrefixes();
  // A game that an unhandled script error ended is not followed by another.
  if (!g_ReStart || m_failed || s_errorExit) return false;
  ResetForRestart();
  return true;
}
