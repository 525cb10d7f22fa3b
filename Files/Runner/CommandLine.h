#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Extension/NativeLibrary.h"  // g_bExtensionsDisabled, which "-ext" sets
#include "Files/GameReader/HeaderFields.h"  // g_bSteamWorkshop, which "-steam" sets

// Command-line options of the runner. ProcessCommandLine resets the flags that
// every run must start from, then reads each option in turn.

// "-inawindow" and "-wallpaper" set g_bInAWindow and g_bWallpaperMode, which
// the game options own (Files/Option/Option.h).

// Every token of the last command line, options and their arguments alike.
extern std::vector<std::string> g_pArgV;
extern int g_nArgC;
// The token being read (grows with the token).
extern std::string g_CmdBuffer;

extern bool DebugMode;
extern bool g_bNetworkDebug;    // "-networkdebug"
extern bool g_bRunTest;         // "-runTest"
extern bool g_bWindowDisabled;  // "-headless": no window, no splash
// "-headless" also: a requested full collection does nothing.
extern bool g_fHeadless;
extern bool g_bRecordInput;    // "-record"
extern bool g_bPlaybackInput;  // "-playback"
extern std::string g_RecordFileName;
extern std::string g_PlaybackFileName;
// The step file both options share: the later option's name.
extern std::string g_StepFileName;
extern bool g_bHasGameName;  // "-game" was given
extern std::string g_CmdGameName;
extern bool g_bHasExitGame;  // "-exit" was given
extern std::string g_ExitGameName;
extern std::string g_ProfileDumpFileName;  // "-profiledump"
extern int32_t g_ProfileDumpInterval;
extern int32_t g_WallpaperDisplayMode;  // "-monitor": 0 main, 1 a monitor number, 2 span
extern int32_t g_WallpaperMonitor;

// Options that are accepted, recorded and read by nothing else.
struct SRecordedOptions {
  bool minidump = false, fullMinidump = false, software = false, vanillaGFX = false, multivb = false,
       novb = false, compressTextures = false, manualVsync = false, noDirectInput = false,
       noSteamRestart = false;
  std::string minidumpDir, dir, debugPath;
};
extern SRecordedOptions g_RecordedOptions;

// Reads the token of text at position into g_CmdBuffer, appends it to the
// argument vector and returns the position after it.
int GetNextCmd(int position, const char* text);
void ProcessCommandLine(const char* text);
// Puts every option back to its process-start value (a restart or a test).
void CommandLine_ResetAll();
