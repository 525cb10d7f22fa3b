// What the runner keeps of the game header chunk. Start-up's header reader
// fills these; the chunk loaders read the format version from them.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t* g_pQJHeader;
extern uint8_t g_DebugBuild;
extern int32_t g_wadVersion;
// The game speed (frames per second) the game starts with, from header words
// 12 and 13 (version 8 on). 0 or less sets no rate: the frame loop then runs
// frames back to back and measures their rate.
extern double g_WadGameSpeed;
extern std::string g_pQujaConfig;
extern std::string g_pGameProjectName;  // empty when the header names none
extern bool g_bHasGameProjectName;
extern std::string g_pGameDisplayName;  // "Made with Kazmer" when the header names none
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
// Set for format versions above 14: code, function and variable chunks use
// their newer layouts.
extern bool g_subFunctionsOption;
// Workshop mode: header flag 0x1000 or "-steam". The command line sets it
// before the header is read, so HeaderFields_Reset leaves it alone.
extern bool g_bSteamWorkshop;

// Puts every header field back to its default.
void HeaderFields_Reset();
