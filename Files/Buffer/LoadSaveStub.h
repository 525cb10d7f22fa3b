// The small file seam the buffers read and write through. Replaced when the
// platform layer's file services land (same names, in LoadSave).
//
// The bundle folder is the folder holding the game data file; the save area is
// $XDG_DATA_HOME/<game name>/ (default ~/.local/share/<game name>/). Names are
// resolved inside those folders: an absolute name outside them, a ".." step or
// a symbolic link leading out (or dangling) is refused, so a script-given name
// cannot reach elsewhere. Paths are compared after resolving links, never as text.
#pragma once

#include <string>

struct ASYNC_SAVE_LOAD_REQ_CONTEXT;

namespace LoadSave {

// Start-up wiring: the folder of the game data file, and the game's name.
void SetBundleDirectory(const std::string& folder);
void SetGameName(const std::string& gameName);
// Direct override of the save area (tests).
void SetSaveDirectory(const std::string& folder);
const std::string& GetSaveDirectory();
const std::string& GetBundleDirectory();

bool SaveFileExists(const char* name);
bool BundleFileExists(const char* name);

// A new memory-manager block holding the whole file and a zero byte after it,
// with its length; null when it cannot be read.
char* ReadSaveFile(const char* name, int* length);
char* ReadBundleFile(const char* name, int* length);

// Writes the bytes as the whole save-area file, creating missing folders.
bool WriteFile(const char* name, const char* data, int length, ASYNC_SAVE_LOAD_REQ_CONTEXT* request = nullptr,
               void* user = nullptr);

}  // namespace LoadSave
