// Directory support of the file built-ins, and the game's temporary and cache
// folders.
#pragma once

// Creates the folder and its missing parents (mode 0777 before the umask);
// false for a null or empty path or when a folder cannot be made, with the
// system's reason on the console. An existing folder counts as made.
bool ForceDirectories(const char* path);
// Whether the name exists in the save area or in the bundle.
bool FileExists(const char* name);
// Deletes a folder with everything in it; symbolic links inside are removed,
// never followed.
void DestroyDir(const char* path);

// Makes the temporary folder "/tmp/<project name or Kazmer>.XXXXXX" and puts
// it on the load and save white lists; a failure is reported on the console
// and leaves no temporary folder. A folder made earlier goes first.
void MakeTempDir();
// Removes the temporary folder with everything in it, when one was made.
void DestroyTempDir();
// Engine start and exit: the temporary folder made, then removed (the cache
// folder's kept path is forgotten, the folder kept).
void INITIALIZE_Support_File();
void FINALIZE_Support_File();
// The temporary folder with its trailing '/', or null when none was made.
const char* File_TempDir();
// The game's cache folder with its trailing '/', fetched and put on the load
// and save white lists at the first call and kept; null when there is none.
const char* File_CacheDir();
