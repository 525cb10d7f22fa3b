/*
 * Turns the command-line text into global flags, names and numbers. ProcessCommandLine first
 * resets the per-run flags, then pulls tokens through GetNextCmd, which skips separators, strips
 * quotes and leaves the token both in g_CmdBuffer and at the end of g_pArgV. An option with a
 * value pulls the following token the same way, so one position moves through the text for both.
 * Matching is exact and case-sensitive, and an unmatched token changes no option but stays in
 * g_pArgV. CommandLine_ResetAll clears what ProcessCommandLine leaves alone, then calls it with
 * null for the rest.
 */
#include "Files/Runner/CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/VMExec.h"
#include "Files/Debug/DebugRemoteInterface.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/Option/Option.h"
#include "Files/Runner/Startup.h"
#include "Files/Sound/Audio_Interface.h"
#include "Platform/Timing.h"

std::vector<std::string> g_pArgV;
int g_nArgC = 0;
std::string g_CmdBuffer;

bool DebugMode = false;
bool g_bNetworkDebug = false;
bool g_bRunTest = false;
bool g_bWindowDisabled = false;
bool g_fHeadless = false;
bool g_bRecordInput = false;
bool g_bPlaybackInput = false;
std::string g_RecordFileName;
std::string g_PlaybackFileName;
std::string g_StepFileName;
bool g_bHasGameName = false;
std::string g_CmdGameName;
bool g_bHasExitGame = false;
std::string g_ExitGameName;
std::string g_ProfileDumpFileName;
int32_t g_ProfileDumpInterval = 0;
int32_t g_WallpaperDisplayMode = 0;
int32_t g_WallpaperMonitor = 0;
SRecordedOptions g_RecordedOptions;

namespace {

// Console file names stay alive for the process: the consoles keep pointers.
std::string g_debugOutputFile;
std::string g_outputFile;

// Every byte that reads as a signed value of at most 32 separates tokens:
// blanks, control characters and every byte from 0x80 up.
bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

}  // namespace

// For the text -game "a b", the first call returns 5 with -game in the buffer. The second skips
// the blank at 5, keeps the blank inside the quotes and returns 11 with a b.
int GetNextCmd(int position, const char* text) {
  g_CmdBuffer.clear();
  // At the end of the text the buffer is left empty and nothing is appended, which is how a
  // missing argument reads as an empty string.
  if (text == nullptr || text[position] == '\0') return position;
  while (text[position] != '\0' && IsSeparator(text[position])) ++position;
  if (text[position] == '\0') return position;
  bool quoted = false;
  for (char c = text[position]; c != '\0'; c = text[++position]) {
    if (c == '"') {
      // Quotes switch the mode and are dropped wherever they stand, so a"b c"d reads as ab cd. An
      // unclosed quote runs to the end of the text.
      quoted = !quoted;
      continue;
    }
    // The position stays on the separator; the next call skips it.
    if (!quoted && IsSeparator(c)) break;
    // Inside quotes a backslash keeps the `"` or `\` after it (the form
    // Launch_QuoteArgument writes); any other backslash is an ordinary byte.
    if (quoted && c == '\\' && (text[position + 1] == '"' || text[position + 1] == '\\'))
      c = text[++position];
    g_CmdBuffer += c;
  }
  // An empty pair of quotes gets here too and counts as an empty token.
  g_pArgV.push_back(g_CmdBuffer);
  g_nArgC = static_cast<int>(g_pArgV.size());
  return position;
}

// Needed for the values that ProcessCommandLine carries over from one call to the next, such as
// g_bHasGameName, g_fVMTrace and the file names. The closing null call resets the others without
// reading any text.
void CommandLine_ResetAll() {
  g_pArgV.clear();
  g_nArgC = 0;
  g_CmdBuffer.clear();
  g_bSteamWorkshop = g_bNetworkDebug = g_bRunTest = g_bWindowDisabled = false;
  g_DebugNetworkOutput = false;
  g_RecordFileName.clear();
  g_PlaybackFileName.clear();
  g_StepFileName.clear();
  g_bHasGameName = g_bHasExitGame = false;
  g_CmdGameName.clear();
  g_ExitGameName.clear();
  g_ProfileDumpFileName.clear();
  g_ProfileDumpInterval = 0;
  g_bWallpaperMode = false;
  g_WallpaperDisplayMode = g_WallpaperMonitor = 0;
  g_RecordedOptions = SRecordedOptions{};
  g_fVMTrace = g_fVMDebug = false;
  g_fHeadless = g_fNoErrorWindow = false;
  g_fDoGC = true;
  g_fGCHeadless = false;
  option_displayerrors = kDisplayErrorsByDefault;
  g_bManualClear = false;
  GraphicsPerf::ms_MinimisedFlags = 0;
  g_OutputDebugOutput = g_ConsoleOutput = g_DebugConsoleOutput = false;
  // These point into the file-name strings above, so they are dropped rather than left naming an
  // old file.
  g_ConsoleOutputFileName = g_DebugConsoleOutputFileName = nullptr;
  ProcessCommandLine(nullptr);
}

void ProcessCommandLine(const char* text) {
  SetDebugMode(false);
  g_bExtensionsDisabled = false;
  g_bRecordInput = false;
  g_bPlaybackInput = false;
  g_fVMUse = true;
  g_fNoAudio = false;
  g_bInAWindow = false;
  GraphicsPerf::ms_DisplayFlags = 0;
  g_DebuggerOptions = DebuggerOptions{};
  // Null resets the flags but keeps the previous g_pArgV; an empty text clears the vector as well.
  if (text == nullptr) return;

  g_pArgV.clear();
  g_nArgC = 0;
  if (text[0] == '\0') return;

  int position = 0;
  // Reads the argument of an option (empty at the end of the text).
  auto argument = [&]() -> std::string {
    // The position is shared with the main loop, which therefore resumes after the argument. The
    // next token is taken whatever it looks like: -game -debug gives a game named -debug and
    // leaves debug mode off.
    position = GetNextCmd(position, text);
    return g_CmdBuffer;
  };
  while (text[position] != '\0') {
    position = GetNextCmd(position, text);
    const std::string token = g_CmdBuffer;
    if (token == "-debug") {
      // Order matters here: -debug is ignored once a game name is known, but takes effect when it
      // stands before -game.
      if (!g_bHasGameName) {
        SetDebugMode(true);
        GraphicsPerf::ms_DisplayFlags = 0x40000002;
        GraphicsPerf::ms_MinimisedFlags = 0x40000002;
      }
    } else if (token == "-trace") {
      g_fVMTrace = true;
    } else if (token == "-vmtrace") {
      g_fVMDebug = true;
    } else if (token == "-ext") {
      g_bExtensionsDisabled = true;
    } else if (token == "-noerrors") {
      option_displayerrors = false;
    } else if (token == "-oldexec") {
      g_fVMUse = false;
    } else if (token == "-noaudio") {
      g_fNoAudio = true;
    } else if (token == "-inawindow") {
      g_bInAWindow = true;
    } else if (token == "-outputdebugstring") {
      g_OutputDebugOutput = true;
    } else if (token == "-game") {
      g_CmdGameName = argument();
      g_bHasGameName = true;
    } else if (token == "-exit") {
      g_ExitGameName = argument();
      g_bHasExitGame = true;
    } else if (token == "-record") {
      g_RecordFileName = argument();
      g_StepFileName = g_RecordFileName;
      g_bRecordInput = true;
    } else if (token == "-playback") {
      g_PlaybackFileName = argument();
      g_StepFileName = g_PlaybackFileName;
      g_bPlaybackInput = true;
    } else if (token == "-steam") {
      g_bSteamWorkshop = true;
    } else if (token == "-intel") {
      g_bManualClear = true;
    } else if (token == "-audiodebug") {
      // Adds to the bits already there: after -debug the value becomes 0x40000012.
      GraphicsPerf::ms_DisplayFlags |= 0x40000010;
    } else if (token == "-networkdebug") {
      g_bNetworkDebug = true;
      g_DebugNetworkOutput = true;  // the sockets' dump of every framed write
    } else if (token == "-debugger") {
      g_DebuggerOptions.requested = true;
    } else if (token == "-debuggerwait") {
      g_DebuggerOptions.waitForIt = true;
    } else if (token == "-debuggerping") {
      // Two tokens are read in separate statements, so the address is taken before the port. A
      // missing or non-numeric port becomes 0.
      g_DebuggerOptions.pingAddress = argument();
      g_DebuggerOptions.pingPort = std::atoi(argument().c_str());
    } else if (token == "-output") {
      g_outputFile = argument();
      g_ConsoleOutput = true;
      // Taken after the assignment, since assigning a new name can move the string's storage.
      g_ConsoleOutputFileName = g_outputFile.c_str();
    } else if (token == "-debugoutput") {
      g_debugOutputFile = argument();
      g_DebugConsoleOutput = true;
      g_DebugConsoleOutputFileName = g_debugOutputFile.c_str();
      CopyDebugConsoleToInitConsole();
    } else if (token == "-headless") {
      g_fHeadless = true;
      g_fNoErrorWindow = true;
      g_bWindowDisabled = true;
      g_fDoGC = false;
      g_fGCHeadless = true;
    } else if (token == "-profiledump") {
      g_ProfileDumpFileName = argument();
      g_ProfileDumpInterval = std::atoi(argument().c_str());
    } else if (token == "-sleepmargin") {
      Timing_SetSleepMargin(std::atoi(argument().c_str()));
    } else if (token == "-runTest") {
      g_bRunTest = true;
    } else if (token == "-wallpaper") {
      g_bWallpaperMode = true;
    } else if (token == "-monitor") {
      // The number 2 gives mode 1 with monitor 2. Any other word, or no argument, gives mode 1
      // with monitor 0, because atoi finds no digits. The words span and main leave
      // g_WallpaperMonitor unchanged.
      const std::string which = argument();
      if (which == "span") {
        g_WallpaperDisplayMode = 2;
      } else if (which == "main") {
        g_WallpaperDisplayMode = 0;
      } else {
        g_WallpaperDisplayMode = 1;
        g_WallpaperMonitor = std::atoi(which.c_str());
      }
    } else if (token == "-minidump") {
      g_RecordedOptions.minidump = true;
    } else if (token == "-fullminidump") {
      g_RecordedOptions.fullMinidump = true;
    } else if (token == "-minidumpdir") {
      g_RecordedOptions.minidumpDir = argument();
    } else if (token == "-dir") {
      g_RecordedOptions.dir = argument();
    } else if (token == "-qjdebugpath") {
      g_RecordedOptions.debugPath = argument();
    } else if (token == "-software") {
      g_RecordedOptions.software = true;
    } else if (token == "-vanillaGFX") {
      g_RecordedOptions.vanillaGFX = true;
    } else if (token == "-multivb") {
      g_RecordedOptions.multivb = true;
    } else if (token == "-novb") {
      g_RecordedOptions.novb = true;
    } else if (token == "-compresstextures") {
      g_RecordedOptions.compressTextures = true;
    } else if (token == "-manualvsync") {
      g_RecordedOptions.manualVsync = true;
    } else if (token == "-nodirectinput") {
      g_RecordedOptions.noDirectInput = true;
    } else if (token == "-nosteamrestart") {
      g_RecordedOptions.noSteamRestart = true;
    }
  }
}
