#include "desktop/Shell.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/MainLoop/FrameDisplay.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/LaunchCommandLine.h"
#include "Files/Runner/Startup.h"
#include "desktop/GLUtility.h"
#include "desktop/GLView.h"
#include "desktop/GameWindowSize.h"
#include "desktop/LinuxLauncher.h"
#include "desktop/MessageBoxPainter.h"
#include "desktop/SDLDialogPanels.h"
#include "desktop/SDLPlatformWindow.h"
#include "desktop/ShellEngine.h"
#include "desktop/ShellMessages.h"
#include "desktop/ShellPackage.h"
#include "desktop/ShellTickHooks.h"

namespace fs = std::filesystem;

namespace {

// How long a turn of the loop waits for events when no frame paces it: while
// minimised, and between the splash states.
constexpr int kMinimisedWaitMs = 100;
constexpr int kStartingWaitMs = 5;

void TraceState(int state) { dbg_csol->Output("Shell state %d\n", state); }

bool IsZip(const std::string& path) { return fs::path(path).extension() == ".zip"; }

bool Minimised(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0; }

void RunEventLoop(ShellStateMachine& machine, ShellGLView& view) {
  while (!machine.Ended()) {
    const bool minimised = Minimised(view.Window());
    SDL_Event event;
    if (minimised || machine.State() < kShellRunning) {
      if (SDL_WaitEventTimeout(&event, minimised ? kMinimisedWaitMs : kStartingWaitMs))
        Shell_HandleEvent(event, machine, &view);
    }
    while (SDL_PollEvent(&event)) Shell_HandleEvent(event, machine, &view);
    Shell_Tick(machine, Minimised(view.Window()));
    if (view.FrameCaptured()) machine.RequestEnd();
  }
}

}  // namespace

void Shell_HandleEvent(const SDL_Event& event, ShellStateMachine& machine, ShellGLView* view) {
  if (SDLInputSource_Main().Take(event)) return;
  if (event.type == SDL_QUIT) {
    machine.RequestEnd();
  } else if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_CLOSE) machine.RequestEnd();
    // Losing the keyboard focus is the game's pause event (os_is_paused for
    // the next step).
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) RaiseOSPauseEvent();
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && view != nullptr) view->Reshape();
  }
}

void Shell_Tick(ShellStateMachine& machine, bool minimised) {
  machine.Tick(minimised);
  Shell_RunTickHooks();
}

std::string Shell_FindGame(bool hasGameOption, const std::string& gameOption) {
  if (hasGameOption) return gameOption;
  std::error_code ec;
  return Launch_FindDefaultGame(Launch_ExecutableDir(), fs::current_path(ec).string());
}

std::string Shell_SplashFile(const std::string& game) {
  return (fs::path(game).parent_path() / "splash.png").string();
}

int Shell_Main(int argc, char** argv) {
  RunnerPlatformInit();
  struct PlatformQuit {
    ~PlatformQuit() { RunnerPlatformQuit(); }
  } platformQuit;
  File_SetArguments(argc, argv);
  RunnerShellEngine engine;
  engine.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  // What the arguments ask of the shell; start-up reads them again in full.
  ProcessCommandLine(Launch_JoinArguments(engine.arguments).c_str());
  const bool headless = g_bWindowDisabled;

  ShellPackageOptions packageOptions;
  std::string why;
  if (!ShellPackage_ParseOptions(engine.arguments, packageOptions, why)) {
    Shell_ShowMessage(why.c_str());
    return kStartupExitFailed;
  }
  ShellPackage package(packageOptions);

  engine.game = Shell_FindGame(g_bHasGameName, g_CmdGameName);
  std::error_code ec;
  const bool gameExists = !engine.game.empty() && fs::is_regular_file(engine.game, ec);
  int firstState = kShellEngineStart;
  if (!gameExists && package.DownloadEnabled()) {
    firstState = kShellDownloadSetup;
  } else if (engine.game.empty()) {
    Shell_ShowMessage("No game file: name one with -game, or put game.ios beside the runner");
    return kStartupExitFailed;
  } else if (gameExists && IsZip(engine.game)) {
    // The game is the one the package holds, once it is expanded.
    package.SetArchive(engine.game);
    firstState = kShellExpanding;
  }
  engine.packaged = gameExists && firstState == kShellEngineStart;

  if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Nobody sees the headless window: the application surface is drawn onto
  // it only when something draws on it or reads it afterwards.
  RoomDraw_SetPresentOnDemand(headless);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Shell_ShowMessage((std::string("The video system could not start: ") + SDL_GetError()).c_str());
    return kStartupExitFailed;
  }
  // The window and its context live until the process ends: closing them
  // unloads the OpenGL driver, whose own allocations would then look lost.
  static ShellGLView* view = new ShellGLView;
  const std::string splash = headless || !engine.packaged ? std::string() : Shell_SplashFile(engine.game);
  // Headless, the drawing surface never grows past the size it is made with:
  // it is made at the size the game will ask for (a package's game is not
  // known yet and gets the default).
  int width = kDefaultScreenWidth, height = kDefaultScreenHeight;
  if (headless && engine.packaged) GameWindowSize_FromFile(engine.game, width, height);
  if (!view->Open(width, height, splash, why)) {
    Shell_ShowMessage(("No OpenGL window could be opened: " + why).c_str());
    return kStartupExitFailed;
  }
  GLView_SetMain(view);
  // RUNNER_SCREENSHOT=<name.png>: save the game's first frame as that file of
  // the save area, as screen_save would, and end.
  if (const char* shot = std::getenv("RUNNER_SCREENSHOT"); shot != nullptr && *shot != '\0')
    view->CaptureFirstGameFrame(shot);
  static SDLPlatformWindow* window = new SDLPlatformWindow(view->Window());
  g_pMainWindow = view->Window();
  PlatformWindow_Set(window);
  FrameDisplay_Set(view);
  GLView_InstallDisplaySync();
  OpenGL_Install();
  SDLInputSource_Install();
  GLTextures_SetPVRUpload(GLUploadPVRTTexture);
  if (!headless) ShellMessages_SetWindow(view->Window());
  ShellMessages_Install();
  if (!headless) SDLDialogPanels_Install(view->Window());
  if (!headless) MessageBox_InstallWindowFrame(view);
  engine.InstallErrorExit();

  package.onExpanded = [&engine, headless](const std::string& game, const std::string& packageSplash) {
    engine.game = game;
    engine.packaged = true;
    if (!headless && !packageSplash.empty()) view->SetSplashFile(packageSplash);
  };

  ShellStateMachine machine(engine, *view, &package);
  machine.SetSkipWaits(g_bRunTest || headless);
  machine.onEnter = TraceState;
  machine.Enter(firstState);
  RunEventLoop(machine, *view);
  return package.Failed() ? kStartupExitFailed : engine.ExitCode();
}
