// Directory support of the file built-ins.
#pragma once

// Creates the folder and its missing parents (mode 0777 before the umask);
// false for a null or empty path or when a folder cannot be made, with the
// system's reason on the console. An existing folder counts as made.
bool ForceDirectories(const char* path);
