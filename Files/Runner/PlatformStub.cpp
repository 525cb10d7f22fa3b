// Replaced when the desktop platform layer, the debugger link, the interpreter
// and extensions land.
#include <cstdio>
#include <filesystem>
#include <system_error>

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
void LoadSave_SetUp(IniFile*) {}

// The bundle is the folder of the game data file: a name is looked up as given.
bool LoadSave_BundleFileExists(const char* name) {
  std::error_code ec;
  return name != nullptr && std::filesystem::is_regular_file(name, ec);
}

std::string LoadSave_BundlePath(const char* name) { return name; }

std::string LoadSave_SavePath(const char* name) {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string root = data != nullptr && data[0] != '\0' ? data : "";
  if (root.empty()) {
    const char* home = std::getenv("HOME");
    root = std::string(home != nullptr ? home : ".") + "/.local/share";
  }
  while (*name == '/') ++name;
  return root + "/" + name;
}

void LoadSave_ForgetSaveDirectory() {}
void SetWorkingDirectory(const char*) {}
void PropagateGameName(const char*) {}
void PropagateCopyright(const char*) {}
void RestrictOrientation(bool, bool, bool, bool) {}
void Debug_InitRemoteInterface() {}
void Profiler_ProfileDump() {}
void VM_Init() {}
void Wallpaper_InitNetworkManager() {}
void DLL_CallInitFunction(const char*, const char*, const char*) {}
