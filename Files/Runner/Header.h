#pragma once

#include <cstdint>
#include <string>

// What the runner keeps of the game header chunk.
extern uint8_t* g_pQJHeader;
extern uint8_t g_DebugBuild;
extern int32_t g_wadVersion;
extern std::string g_pQujaConfig;
extern std::string g_pGameProjectName;  // empty when the header names none
extern bool g_bHasGameProjectName;
extern std::string g_pGameDisplayName;
extern int32_t Game_Id;
extern uint8_t Game_GUID[16];
extern int32_t g_ApplicationWidth;
extern int32_t g_ApplicationHeight;
extern int32_t g_IDE_Version;
extern bool g_IsRunningFromIDE;
extern uint64_t g_FunctionClassifications;
extern uint32_t g_SteamAppId;
extern uint32_t g_DebuggerServerPort;
extern uint8_t g_MD5[16];
extern uint32_t g_MD5CRC;
extern int64_t g_WadDateTime;
extern bool g_subFunctionsOption;

// The word that holds the room-order count for a format version.
uint32_t Header_RoomOrderWord(int version);

// First pass: the words needed before the window exists; registers the
// built-in functions. False when the chunk is too short for its version.
bool Header_ReadFirstPass(uint8_t* chunk, uint32_t length);
// Second pass: identity, limits, digest and the room order.
bool Header_Load(uint8_t* chunk, uint32_t length, uint8_t* base);

// Puts every header value back to its default (tests, restart).
void Header_Reset();
