#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/GameEndScripts.h"
#include "Files/GameReader/LLVMVars.h"

class IniFile;

// The game data file and its companions.
extern uint8_t* g_pGameFileBuffer;
extern uint32_t g_GameFileLength;
extern uint32_t g_GameFileSize;
extern std::string g_pGameFileName;
extern std::string g_pGameName;
extern std::string g_pOrigName;
extern IniFile* g_pGameINI;
extern std::string g_pGameININame;

// Lists kept from the data file (views into it).
extern std::vector<const char*> g_ppFeatureFlags;
extern int32_t g_ppQJStringCount;
extern const uint8_t* g_ppQJString;
extern bool g_fCompiledToVM;
extern const uint8_t* g_pVariableChunk;
extern uint32_t g_VariableChunkWords;

// Back to the loaders this module itself provides (the loader modules register
// theirs from their init routines).
void ResetChunkLoaders();

// Finds and reads the game data file, the options file and the debug file.
// False when there is no game to run (none named, or nothing read: the
// message window says which file); start-up then fails, so the platform
// shuts the runner down and exits with the failure code.
bool RunnerLoadGame();
// First pass: header, string table, variables and extensions. False, after a
// message on the debug console, when the file cannot be read: cut short, a
// chunk past its end, or a header or string table out of bounds.
bool GetResolution(uint8_t* image, uint32_t length);
// Second pass with the set-up before and the bindings after it.
bool LoadGameData(uint8_t* image, uint32_t length);
bool RunnerLoadWad();

bool IsFeatureEnabled(const char* name);
void FINALIZE_Runner_Form();

// Frees the loaded file and forgets every list (shutdown, tests).
void GameData_Reset();
