#include "Files/GameReader/HeaderFields.h"

#include <cstring>

namespace {
constexpr int32_t kDefaultApplicationWidth = 800;
constexpr int32_t kDefaultApplicationHeight = 480;
constexpr int32_t kDefaultIdeVersion = 3;
constexpr uint64_t kAllFunctionClassifications = ~uint64_t(0);
constexpr uint32_t kDefaultDebuggerServerPort = 6502;
// What the game is called when its header carries no display name.
constexpr const char* kDefaultDisplayName = "Made with Kazmer";
}  // namespace

uint8_t* g_pQJHeader = nullptr;
uint8_t g_DebugBuild = 0;
int32_t g_wadVersion = 0;
double g_WadGameSpeed = 0;
std::string g_pQujaConfig;
std::string g_pGameProjectName;
bool g_bHasGameProjectName = false;
std::string g_pGameDisplayName = kDefaultDisplayName;
int32_t Game_Id = 0;
uint8_t Game_GUID[16] = {};
int32_t g_ApplicationWidth = kDefaultApplicationWidth;
int32_t g_ApplicationHeight = kDefaultApplicationHeight;
int32_t g_IDE_Version = kDefaultIdeVersion;
bool g_IsRunningFromIDE = false;
uint64_t g_FunctionClassifications = kAllFunctionClassifications;
uint32_t g_SteamAppId = 0;
uint32_t g_DebuggerServerPort = kDefaultDebuggerServerPort;
uint8_t g_MD5[16] = {};
uint32_t g_MD5CRC = 0;
int64_t g_WadDateTime = 0;
bool g_subFunctionsOption = false;
bool g_bSteamWorkshop = false;

void HeaderFields_Reset() {
  g_pQJHeader = nullptr;
  g_DebugBuild = 0;
  g_wadVersion = 0;
  g_WadGameSpeed = 0;
  g_pQujaConfig.clear();
  g_pGameProjectName.clear();
  g_bHasGameProjectName = false;
  g_pGameDisplayName = kDefaultDisplayName;
  Game_Id = 0;
  std::memset(Game_GUID, 0, sizeof Game_GUID);
  g_ApplicationWidth = kDefaultApplicationWidth;
  g_ApplicationHeight = kDefaultApplicationHeight;
  g_IDE_Version = kDefaultIdeVersion;
  g_IsRunningFromIDE = false;
  g_FunctionClassifications = kAllFunctionClassifications;
  g_SteamAppId = 0;
  g_DebuggerServerPort = kDefaultDebuggerServerPort;
  std::memset(g_MD5, 0, sizeof g_MD5);
  g_MD5CRC = 0;
  g_WadDateTime = 0;
  g_subFunctionsOption = false;
}
