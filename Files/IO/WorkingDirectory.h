// The runner's working directory: the folder of the game data file with its
// trailing "/" (empty when the name has no folder). Relative file names are
// taken against it; the "working_directory" built-in variable reads it.
#pragma once

#include <string>

extern std::string g_pWorkingDirectory;

// Sets the working directory from the game data file's path, only the first
// time (while it is empty); logs it to the debug console.
void SetWorkingDirectory(const char* gameFileName);
void WorkingDirectory_Reset();
