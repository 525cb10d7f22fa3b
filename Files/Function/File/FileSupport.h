// Directory support of the file built-ins, and the game's temporary folder.
#pragma once

// Creates the folder and its missing parents (mode 0777 before the umask);
// false for a null or empty path or when a folder cannot be made, with the
// system's reason on the console. An existing folder counts as made.
bool ForceDirectories(const char* path);

// Makes the temporary folder "/tmp/<project name or Kazmer>.XXXXXX" and puts
// it on the load and save white lists; a failure is reported on the console
// and leaves no temporary folder.
void INITIALIZE_Support_File();
// Removes the temporary folder with everything in it.
void FINALIZE_Support_File();
// The temporary folder with its trailing '/', or null when none was made.
const char* File_TempDir();
