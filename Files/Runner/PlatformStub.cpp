// Replaced when the desktop platform layer, the debugger link, the interpreter
// and extensions land.
#include <cstdio>

#include "Files/Runner/StartupStubs.h"

// The message window stands in as standard error.
void ShowMessage(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void ProcessMessages() {}
bool ShouldDisplaySplash() { return false; }
void IO_Setup(IniFile*) {}
void IO_Init() {}
void IO_Quit() {}
void GamepadInitM() {}
void Debug_InitRemoteInterface() {}
void Profiler_ProfileDump() {}
void VM_Init() {}
void Wallpaper_InitNetworkManager() {}
void DLL_CallInitFunction(const char*, const char*, const char*) {}
