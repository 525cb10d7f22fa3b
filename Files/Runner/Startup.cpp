/*
 * Takes the engine from process start to a running game and down again. Init prepares consoles,
 * locale and module tables; the first BeginToEnd reads the game file's header and opens the
 * window, and the second brings up graphics, loads the game data and starts the first run. The
 * phases share the globals below, with g_bGetResolution telling them apart. At the end RunGame may
 * leave a new command line and set g_ReStart for the next game. Thread marking and error checks
 * for the rest of the engine live here too.
 */
#include "Files/Runner/Startup.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/MessageWindow.h"
#include "Files/Base/SpineErrors.h"
#include "Files/Base/ValueThread.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/VM.h"
#include "Files/Debug/DebugRemoteInterface.h"
#include "Files/DebugOverlay/DebugOverlay.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/GameFlow/GameRun.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/InputStepFile.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/StreamFiles.h"
#include "Files/Input/GamepadBackend.h"
#include "Files/Input/InputStep.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Option/Option.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/LaunchCommandLine.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/ProfilerSetup.h"
#include "Files/Runner/StartupModules.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Step/StepHooks.h"
#include "Files/Video/AvVideoBackEnd.h"
#include "Files/Video/QjalVideoAudioOut.h"
#include "Files/Wallpaper/WallpaperLink.h"
#include "Platform/Timing.h"

bool g_bGetResolution = true;
int32_t g_InitialScreenSizeX = kDefaultScreenWidth;
int32_t g_InitialScreenSizeY = kDefaultScreenHeight;
int32_t g_InitialScreenFlags = kDefaultScreenFlags;
time_t g_StartTime = 0;
bool g_ReStart = false;
std::string g_pCommandLine;
bool g_bGameStarted = false;
bool g_bGameChangePending = false;
std::string g_GameChangeFile;
std::string g_GameChangeExitFile;

namespace {

constexpr int32_t kMainThreadMarker = 0x1337C0DE;
// Each thread has its own copy, starting at 0, so only a thread that has called SetMainThread
// holds the marker.
thread_local int32_t t_mainThreadMarker = 0;

// A null name ends the table; a null routine is merely skipped. The entry INITIALIZE_Path has no
// routine, for instance, and INITIALIZE_Score after it still runs. Without the closing null name
// the loop would run off the end.
void RunRoutines(const SStartupRoutine* routines) {
  for (; routines->name != nullptr; ++routines)
    if (routines->routine != nullptr) routines->routine();
}

// Reads an environment variable as an integer and reports whether it was set.
bool EnvInt(const char* name, int& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  // Text that is not a number gives 0 and still counts as set.
  value = std::atoi(text);
  return true;
}

// The initial window may come from the environment of a restarted game.
void ApplyWindowEnvironment() {
  int width, height;
  const bool hasWidth = EnvInt("KAZMER_INITIAL_WINDOW_WIDTH", width);
  const bool hasHeight = EnvInt("KAZMER_INITIAL_WINDOW_HEIGHT", height);
  // Size is replaced only when both values are there; a lone width or height is ignored, so the
  // two never come from different sources.
  if (hasWidth && hasHeight) {
    g_InitialScreenSizeX = width;
    g_InitialScreenSizeY = height;
  }
  // Removed once read, so that a later start in this process, or a child process, does not inherit
  // them.
  unsetenv("KAZMER_INITIAL_WINDOW_WIDTH");
  unsetenv("KAZMER_INITIAL_WINDOW_HEIGHT");

  int value;
  // Borderless has to be settled before the fullscreen variable is handled, because the warning
  // below asks for its state.
  if (EnvInt("KAZMER_INITIAL_WINDOW_FS_BORDERLESS", value))
    GR_Window_Enable_Borderless_Fullscreen(value != 0);
  if (EnvInt("KAZMER_INITIAL_WINDOW_FS", value)) {
    if (value != 0) {
      // Bit 0 of the flags stands for fullscreen here: the default 2 becomes 3, and clearing the
      // bit gives 2 again. wind_fullscreen is kept in step with it.
      g_InitialScreenFlags |= 1;
      wind_fullscreen = true;
      if (!GR_Window_Get_Borderless_Fullscreen())
        dbg_csol->Output(
            "WARNING: Attempting to restore non-borderless fullscreen after game_change(), this probably "
            "won't "
            "work.\n");
    } else {
      g_InitialScreenFlags &= ~1;
      wind_fullscreen = false;
    }
  }
  unsetenv("KAZMER_INITIAL_WINDOW_FS_BORDERLESS");
  unsetenv("KAZMER_INITIAL_WINDOW_FS");
}

bool PhaseOne() {
  // Comes first so that IsMainThread already answers correctly for everything started below.
  SetMainThread();
  init_csol->Output("Create Error Form\n");
  Code_Error_Create();
  JobManager_CreateInitStart();
  TextureLoadManager_CreateInit();
  // Every draw pass first moves the texture loads on.
  Step_Hooks().textureLoads = [] {
    if (g_pTexLoadMan != nullptr) g_pTexLoadMan->Process();
  };

  CopyDebugConsoleToInitConsole();
  init_csol->Output(
      "\n***************************************\n*     Quja Games Runner v%d.%d(%d)[r%d]    *\n"
      "***************************************\t \n",
      2024, 0, 0, 32908);
  CREATE_RVALUE_MUTEX();
  if (!RunnerLoadGame()) return false;
  g_StartTime = std::time(nullptr);

  init_csol->Output("Get Resolution\n");
  // A file the first pass cannot read ends start-up here, before any window
  // work: its header, registrations or sizes would be missing or wrong.
  if (!GetResolution(g_pGameFileBuffer, g_GameFileLength)) {
    dbg_csol->Output("Failed to load the game\n");
    return false;
  }
  // The save area is named after the game's project, so every build of the
  // game finds the same saves.
  LoadSave::SetGameName(g_pGameProjectName);
  // Runs after the game file's first pass and before the window is created, so values from the
  // environment have the last word on its size.
  ApplyWindowEnvironment();

  init_csol->Output("Create Window\n");
  CreateDesktopWindow(g_InitialScreenSizeX, g_InitialScreenSizeY);
  // Cleared only when phase 1 has run to its end. After a failure the flag stays set, and another
  // BeginToEnd would repeat phase 1.
  g_bGetResolution = false;
  return true;
}

// The game's version for the overlay's menu bar once the game data is read.
bool OverlayGameVersion(OverlayGameInfo* info) {
  // The overlay receives this function as a callback before the game data is loaded, so it must be
  // able to answer that there is no version yet.
  if (g_pQJHeader == nullptr) return false;
  info->major = g_MajorVersion;
  info->minor = g_MinorVersion;
  info->revision = 0;
  info->build = g_BuildVersion;
  info->name = g_pGameDisplayName;
  return true;
}

// The platform's event pump, when it has one.
void PumpPlatformMessages() {
  if (FrameLoop_Hooks().processMessages != nullptr) FrameLoop_Hooks().processMessages();
}

// Graphics come first, and a failure there ends the phase before anything else is set up. Input
// recording or playback is opened after IO_Init, and VM::Init precedes DoTheWork, which loads and
// starts the game.
bool PhaseTwo() {
  init_csol->Output("Init Graphics\n");
  if (!InitGraphics()) return false;
  init_csol->Output("IO Init\n");
  IO_Init();
  DebugOverlay_Install(OverlayGameVersion);
  IO_StepFile_Open(g_StepFileName.c_str(), g_bRecordInput, g_bPlaybackInput);
  StreamFiles_Init();
  init_csol->Output("Process Messages\n");
  PumpPlatformMessages();
  // The desktop shell draws its splash itself, between the two phases.
  init_csol->Output("Splash!\n");
  init_csol->Output("Start Frame\n");
  GR_D3D_Start_Frame();
  init_csol->Output("Part Create Textures\n");
  Part_CreateTextures();
  init_csol->Output("Debug Init Remote Interface\n");
  Debug_InitRemoteInterface();
  DebugInfo_InstallForDebugger();
  init_csol->Output("VM Init\n");
  VM::Init();
  if (g_bWallpaperMode) {
    init_csol->Output("Wallpaper Network\n");
    Wallpaper::InitNetworkManager();
  }
  init_csol->Output("Create Load Form\n");
  init_csol->Output("Do The Work\n");
  const bool started = DoTheWork();
  // Spine errors are reported whether or not the game started; the result of DoTheWork is returned
  // unchanged. Text that does not fit the buffer is cut off by snprintf.
  if (g_totalSpineErrors > 0) {
    char message[1400];
    std::snprintf(
        message, sizeof message,
        "Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors",
        int(g_totalSpineErrors), g_pLastSpineError);
    // The text goes in as an argument, not as the format, so a percent sign in the Spine message
    // is printed as it stands.
    QJError("%s", message);
  }
  return started;
}

}  // namespace

// Data-structure and vertex-buffer functions are set up anew for the chosen mode, so change the
// mode through here rather than by writing DebugMode alone.
void SetDebugMode(bool on) {
  DebugMode = on;
  Setup_SetupDataStructureFunctions(on);
  Setup_VertexBufferFunctions(on);
}

// Marks whichever thread calls it, and nothing here takes the mark back, so a worker must not call
// it.
void SetMainThread() {
  t_mainThreadMarker = kMainThreadMarker;
  ValueThread_SetMain();
}

bool IsMainThread() { return t_mainThreadMarker == kMainThreadMarker; }

// Only reports the problem; the caller carries on.
void ErrorIfNotMainThread(const char* what) {
  if (!IsMainThread())
    dbg_csol->Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                     what != nullptr ? what : "");
}

int Startup_ReportAssertion(const char* expression, const char* file, int line) {
  dbg_csol->Output("Assertion failed: %s (%s:%d)\n", expression, file, line);
  return 0;
}

bool Init() {
  // A failed consistency check of the game data refuses the file instead of
  // ending the process.
  if (g_pAssertFunc == nullptr) g_pAssertFunc = Startup_ReportAssertion;
  // The debug console is created before the module routines run, so they can already write to it.
  dbg_csol->Create(L"Debug output window", true);
  RomDisk_Init();
  Timing_Init();
  InitFastCRC();
  RunRoutines(g_InitialiseBeforeLocale);
  // Character classes in UTF-8; numbers never follow the user's locale.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  // An empty name selects the user's own locale, here for dates and times only.
  std::setlocale(LC_TIME, "");
  RunRoutines(g_InitialiseAfterLocale);
  PumpPlatformMessages();
  return true;
}

// g_bGetResolution chooses the phase, and g_bGameStarted changes only in phase 2, so it stays
// false after a phase 1 that succeeded.
bool BeginToEnd() {
  if (g_bGetResolution) return PhaseOne();
  g_bGameStarted = PhaseTwo();
  return g_bGameStarted;
}

// The device must exist before tilesets and sprites can make their textures, so a failed
// GR_D3D_Init returns before either is touched.
bool InitGraphics() {
  init_csol->Output("GR_D3D_Init()\n");
  if (!GR_D3D_Init(g_pMainWindow, g_InitialScreenSizeX, g_InitialScreenSizeY, g_InitialScreenFlags))
    return false;
  init_csol->Output("Tileset_InitTextures()\n");
  Tileset_InitTextures();
  init_csol->Output("Sprite_InitTextures()\n");
  Sprite_InitTextures();
  Graphics::EndInit();
  return true;
}

// The order matters: game data is loaded first, then the global variables are set up, then the
// resources are prepared, and only then does Run_Start begin the game. A failed load or
// preparation returns before the profiler starts.
bool DoTheWork() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  InitFastCRC();
  if (!RunnerLoadWad()) {
    dbg_csol->Output("Failed to load the game\n");
    return false;
  }
  init_csol->Output("Variable_Global_Init()\n");
  Variable_Global_Init();
  init_csol->Output("PrepareGame()\n");
  if (!PrepareGame()) return false;
  Profiler_Start();
  init_csol->Output("Run_Start\n");
  Run_Start();
  Audio_EngineReportStatus();
  return true;
}

// Each preparation step that reports failure shows a message and ends start-up, leaving later
// steps undone. Scripts are prepared before time lines, objects, rooms and sequences.
bool PrepareGame() {
  dbg_csol->Output("Audio_Init()\n");
  Audio_Init();
  FrameLoop_Hooks().audioTick = Audio_Tick;
  // Videos decode through libav; their sound joins the mix when sound is on.
  static QjalVideoAudioOut videoSound;
  static AvVideoBackEnd videoWithSound(&videoSound), silentVideo(nullptr);
  // Audio_Init has to come before this, since its outcome decides whether videos get sound.
  Video_SetBackEnd(Audio_InitState() == AUDIO_STATE_INITIALISED ? &videoWithSound : &silentVideo);
  Step_Hooks().audioSubTick = Audio_SubTick;
  GamepadInitM();
  dbg_csol->Output("Game_Prepare()\n");
  Game_Prepare();
  dbg_csol->Output("Script_Prepare() \n");
  if (!Script_Prepare()) {
    MessageWindow_Show("Failed to compile the scripts.");
    return false;
  }
  dbg_csol->Output("TimeLine_Prepare() \n");
  if (!TimeLine_Prepare()) {
    MessageWindow_Show("Failed to compile the actions in the time lines.");
    return false;
  }
  dbg_csol->Output("Object_Prepare() \n");
  if (!Object_Prepare()) {
    MessageWindow_Show("Failed to compile the actions in the objects.");
    return false;
  }
  dbg_csol->Output("Room_Prepare() \n");
  if (!Room_Prepare()) {
    MessageWindow_Show("Failed to compile the actions in the objects.");
    return false;
  }
  if (!Sequence_Prepare()) {
    MessageWindow_Show("Failed to prepare Sequences");
    return false;
  }
  // Reached only when every checked step succeeded, so the saved states are never those of a
  // half-prepared game.
  g_States.SaveStates();
  dbg_csol->Output("Finished PrepareGame() \n");
  return true;
}

// Groups have room for five routines, and places left unfilled are null. The group "Buffers.."
// names two, so its other three are passed over.
void InitKZLFunctions() {
  for (int g = 0; g < g_BuiltinGroupCount; ++g) {
    init_csol->Output("%s", g_BuiltinGroups[g].line);
    for (const SStartupRoutine& r : g_BuiltinGroups[g].routines)
      if (r.routine != nullptr) r.routine();
  }
  init_csol->Output("Fini\n");
}

void EndOfGame() {
  IO_Quit();
  Profiler_ProfileDump();
}

// Finalisers run in table order, which is itself part of the design: buffers, for example, are
// freed only after the asynchronous groups that refer to them.
void Quit() { RunRoutines(g_Finalisers); }

// A pending game change takes precedence over an exit game. With neither, g_ReStart and the
// command line are left alone. Changing to game A with exit game B gives "-game A -exit B", with
// each name quoted by Launch_QuoteArgument.
void RunGame() {
  // Paths of any length are kept whole rather than cut at a fixed buffer
  // size, and quoted so that the next ProcessCommandLine reads them back whole.
  if (g_bGameChangePending) {
    g_pCommandLine = "-game " + Launch_QuoteArgument(g_GameChangeFile);
    if (!g_GameChangeExitFile.empty()) {
      g_pCommandLine += " -exit " + Launch_QuoteArgument(g_GameChangeExitFile);
      std::printf("%s\n", g_pCommandLine.c_str());
    }
    g_ReStart = true;
    // The request is cleared once it is in the command line, so it is not carried out a second
    // time after the restart.
    g_bGameChangePending = false;
    g_GameChangeFile.clear();
    g_GameChangeExitFile.clear();
  } else if (g_bHasExitGame) {
    // The exit game starts without the error that may have ended this one.
    aborterror = false;
    g_pCommandLine = "-game " + Launch_QuoteArgument(g_ExitGameName);
    LoadSave::ForgetPrefixes();
    g_ReStart = true;
    // Likewise used up here, otherwise the exit game would lead back to itself when it ends.
    g_bHasExitGame = false;
    g_ExitGameName.clear();
  }
}

// Setting g_bGetResolution again makes the next BeginToEnd run phase 1. The calling thread keeps
// its main-thread mark.
void Startup_Reset() {
  g_bGetResolution = true;
  g_InitialScreenSizeX = kDefaultScreenWidth;
  g_InitialScreenSizeY = kDefaultScreenHeight;
  g_InitialScreenFlags = kDefaultScreenFlags;
  g_StartTime = 0;
  g_ReStart = false;
  g_pCommandLine.clear();
  g_bGameStarted = false;
  g_bGameChangePending = false;
  g_GameChangeFile.clear();
  g_GameChangeExitFile.clear();
  ResetInitConsole();
}
