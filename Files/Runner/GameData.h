#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IniFile;
struct SLLVMVars;

// The game data file and its companions.
extern uint8_t* g_pGameFileBuffer;
extern uint32_t g_GameFileLength;
extern uint32_t g_GameFileSize;
extern std::string g_pGameFileName;
extern std::string g_pGameName;
extern std::string g_pOrigName;
extern IniFile* g_pGameINI;
extern std::string g_pGameININame;
extern SLLVMVars* g_pLLVMVars;

// Lists kept from the data file (views into it).
extern int32_t g_numGlobalScripts;
extern const uint8_t* g_pGlobalScripts;
extern int32_t g_numGameEndScripts;
extern const uint8_t* g_pGameEndScripts;
extern std::vector<const char*> g_ppFeatureFlags;
extern int32_t g_ppQJStringCount;
extern const uint8_t* g_ppQJString;
extern bool g_fCompiledToVM;
extern const uint8_t* g_pVariableChunk;
extern uint32_t g_VariableChunkWords;

// A second-pass chunk loader: the chunk's data, its length and the image.
using ChunkLoader = bool (*)(uint8_t* chunk, uint32_t length, uint8_t* base);

// Sets the loader of a tag (null: the tag is unknown again).
void RegisterChunkLoader(uint32_t tag, ChunkLoader loader);
// Back to the loaders this module itself provides.
void ResetChunkLoaders();

// Finds and reads the game data file, the options file and the debug file.
// Ends the process with exit code 1 when there is no game to run.
void RunnerLoadGame();
// First pass: header, string table, variables and extensions.
bool GetResolution(uint8_t* image, uint32_t length);
// Second pass with the set-up before and the bindings after it.
bool LoadGameData(uint8_t* image, uint32_t length);
bool RunnerLoadWad();

bool IsFeatureEnabled(const char* name);
void FINALIZE_Runner_Form();

// Frees the loaded file and forgets every list (shutdown, tests).
void GameData_Reset();
