#pragma once

#include <string>

// Where ini files are read from and written to: the read-only install folder
// (the "bundle") and the writable save area. Names are relative to either.
bool IniFileAccess_SaveFileExists(const char* name);
bool IniFileAccess_ReadSaveFile(const char* name, std::string& out);
bool IniFileAccess_ReadBundleFile(const char* name, std::string& out);
// Writes the whole text to the save-area file, creating missing folders.
bool IniFileAccess_WriteSaveFile(const char* name, const char* data, size_t length);

// Sets the two roots (each may be empty: the name is then used as given).
void IniFileAccess_SetRoots(const std::string& bundleDir, const std::string& saveDir);
