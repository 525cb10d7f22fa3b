#pragma once

#include <cstdint>
#include <string>

class IniFile;

extern int32_t g_MajorVersion;
extern int32_t g_MinorVersion;
extern int32_t g_BuildVersion;
extern bool g_DefaultOrient_landscape;
extern bool g_DefaultOrient_landscapeFlipped;
extern bool g_DefaultOrient_portrait;
extern bool g_DefaultOrient_portraitFlipped;

// Reads the options file's application, orientation, debug and pre-graphics
// keys; nothing without an options file.
void Platform_Setup(IniFile* options);
void Platform_SetupM(IniFile* options);

// Calls function in the first library of the '|'-separated list that exists
// in the install folder (the folder of the options file).
void DLL_CallInitFunctionMulti(const char* fileList, const char* function, const char* argument,
                               const std::string& installDir);

// Test seam: the call that loads a library and runs its function.
extern void (*g_pDLLCallInitFunction)(const char* file, const char* function, const char* argument);

void OverwriteGameINIKey(IniFile* target, IniFile* source, const char* section, const char* key);
void OverwriteGameINI(IniFile* target, IniFile* source);
void Misc_Setup(IniFile* options);

void PlatformSetup_Reset();
