#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Engine start-up and shutdown, in the order the platform layer drives them:
// ProcessCommandLine, Init, BeginToEnd (phase 1), BeginToEnd (phase 2), the
// frames, then EndOfGame, Quit and RunGame.

extern bool g_bGetResolution;
// The window size and flags until the header names others.
constexpr int32_t kDefaultScreenWidth = 800;
constexpr int32_t kDefaultScreenHeight = 480;
constexpr int32_t kDefaultScreenFlags = 2;
extern int32_t g_InitialScreenSizeX;
extern int32_t g_InitialScreenSizeY;
extern int32_t g_InitialScreenFlags;
extern time_t g_StartTime;
extern bool g_ReStart;
extern std::string g_pCommandLine;
// Set when phase 2 has prepared and started the game.
extern bool g_bGameStarted;

// Recorded by the built-in "game_change": the next game and its exit game.
extern bool g_bGameChangePending;
extern std::string g_GameChangeFile;
extern std::string g_GameChangeExitFile;

// Process exit codes: a game that ran, and one that could not be found,
// read or started (either pass refused the file, or the preparation failed).
constexpr int kStartupExitOk = 0;
constexpr int kStartupExitFailed = 1;

// The consistency-check hook Init installs when none is: the check goes on
// the debug console as "Assertion failed: <expression> (<file>:<line>)" and
// the check's caller refuses what it was reading.
int Startup_ReportAssertion(const char* expression, const char* file, int line);
bool Init();
// Runs phase 1 on the first call, phase 2 on the next. True when the phase
// ran to its end (phase 2: the game was prepared and started). A phase 1
// that answers false refused the file before any window work ("Failed to
// load the game" on the debug console): do not run phase 2 then.
bool BeginToEnd();
bool DoTheWork();
bool InitGraphics();
bool PrepareGame();
void InitKZLFunctions();
void EndOfGame();
void Quit();
void RunGame();

void SetDebugMode(bool on);
void SetMainThread();
bool IsMainThread();
void ErrorIfNotMainThread(const char* what);

// A registration routine of built-in functions or a module's set-up or
// tear-down. A null routine belongs to a module not built yet.
struct SStartupRoutine {
  const char* name;
  void (*routine)();
};
// The built-in function groups in registration order; each group announces
// itself with its line and runs its routines.
struct SBuiltinGroup {
  const char* line;
  SStartupRoutine routines[5];
};
extern SBuiltinGroup g_BuiltinGroups[];
extern const int g_BuiltinGroupCount;
// Module set-up run by Init before and after the locale is set, and the
// finalisers of Quit, in order.
extern SStartupRoutine g_InitialiseBeforeLocale[];
extern SStartupRoutine g_InitialiseAfterLocale[];
extern SStartupRoutine g_Finalisers[];

// Back to the process-start state (tests run several start-ups in one process).
void Startup_Reset();
