// Locating and reading the game data file and its two companions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Base/MessageWindow.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/WorkingDirectory.h"
#include "Files/Ini/IniFile.h"
#include "Files/Input/InputStep.h"
#include "Files/Path/PathMain.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/SmallChunks.h"
#include "Files/Runner/Startup.h"
#include "Files/Runner/StartupModules.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "Files/UILayer/UILayerTree.h"

uint8_t* g_pGameFileBuffer = nullptr;
uint32_t g_GameFileLength = 0;
uint32_t g_GameFileSize = 0;
std::string g_pGameFileName;
std::string g_pGameName;
std::string g_pOrigName;
IniFile* g_pGameINI = nullptr;
std::string g_pGameININame;

namespace {

// Reads a whole file into a runner allocation. Files the 32-bit offsets of the
// format cannot address are refused.
bool ReadWholeFile(const std::string& path, uint8_t*& data, uint32_t& length) {
  data = nullptr;
  length = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size >= 0 && static_cast<unsigned long>(size) <= 0xFFFFFFFFul && std::fseek(f, 0, SEEK_SET) == 0) {
      length = static_cast<uint32_t>(size);
      // One spare zero byte so that an empty file still gets a buffer.
      data = static_cast<uint8_t*>(QJ_MEM_ALLOC(size_t(length) + 1));
      ok = data != nullptr && std::fread(data, 1, length, f) == length;
      if (data != nullptr) data[length] = 0;
    }
  }
  std::fclose(f);
  if (!ok) {
    QJ_MEM_FREE(data);
    data = nullptr;
    length = 0;
  }
  return ok;
}

// The path with everything after its last '/' (or, without one, its last '\')
// replaced by "/options.ini"; empty when it has neither.
std::string OptionsPathFor(const std::string& game) {
  size_t cut = game.rfind('/');
  if (cut == std::string::npos) cut = game.rfind('\\');
  if (cut == std::string::npos) return {};
  return game.substr(0, cut) + "/options.ini";
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// The game data file and its companions are named by the launcher and by
// start-up from the game's own path, not by scripts: a file at that very
// path (its folder is the bundle) is taken as it is, backslashes and capitals
// included; otherwise the file layer looks the name up in the bundle.
bool InBundle(const std::string& name) {
  return LoadSave::FileExistsAt(name) || LoadSave::BundleFileExists(name.c_str());
}

std::string BundlePathOf(const std::string& name) {
  if (LoadSave::FileExistsAt(name)) return name;
  const std::string exact = LoadSave::ExactFilePath(name.c_str());
  return exact.empty() ? LoadSave::GetBundleFileName(name.c_str()) : exact;
}

// The path with the text from its last '.' replaced by ".qjdebug".
std::string DebugPathFor(const std::string& game) {
  size_t dot = game.rfind('.');
  return (dot == std::string::npos ? game : game.substr(0, dot)) + ".qjdebug";
}

}  // namespace

bool RunnerLoadGame() {
  init_csol->Output("RunnerLoadGame: %s\n", g_bHasGameName ? g_CmdGameName.c_str() : "(null)");
  if (g_pLLVMVars == nullptr) g_pLLVMVars = new SLLVMVars{};
  InitLLVM(g_pLLVMVars);

  // No game named: the platform layer always supplies "-game".
  if (!g_bHasGameName || g_CmdGameName.empty()) return false;

  // The bundle is the game data file's folder, so its path is made whole
  // before anything is resolved against it.
  const std::string given = AbsolutePath(g_CmdGameName);
  LoadSave::SetGamePath(given.c_str());
  g_pGameFileName = given;
  SetWorkingDirectory(given.c_str());
  const bool inBundle = InBundle(given);
  std::string fullName;
  if (inBundle) {
    fullName = BundlePathOf(given);
  } else {
    fullName = LoadSave::GetSaveFileName(given.c_str());
    init_csol->Output("not in bundle\n");
  }
  init_csol->Output("RunnerLoadGame() - %s\n", fullName.c_str());
  g_pGameFileName = fullName;
  g_pGameName = fullName;
  SetWorkingDirectory(fullName.c_str());

  init_csol->Output("QJG Game launching. Game file: %s\n", fullName.c_str());
  g_pGameININame = OptionsPathFor(fullName);
  if (!g_pGameININame.empty()) {
    init_csol->Output("Checking if INIFile exists at %s\n", g_pGameININame.c_str());
    if (InBundle(g_pGameININame)) {
      init_csol->Output("INIFile %s Exists, loading....\n", g_pGameININame.c_str());
      delete g_pGameINI;
      g_pGameINI = new IniFile(BundlePathOf(g_pGameININame).c_str(), true, true);
    }
  }
  IO_Setup(g_pGameINI);
  Platform_Setup(g_pGameINI);

  const std::string debugName = DebugPathFor(fullName);
  if (InBundle(debugName)) {
    uint8_t* debugData;
    uint32_t debugLength;
    if (ReadWholeFile(BundlePathOf(debugName), debugData, debugLength)) LoadDebugInfo(debugData, debugLength);
  }

  init_csol->Output("Reading File %s\n", fullName.c_str());
  QJ_MEM_FREE(g_pGameFileBuffer);
  if (ReadWholeFile(fullName, g_pGameFileBuffer, g_GameFileLength)) {
    init_csol->Output("Loaded File %s(%d)\n", fullName.c_str(), int(g_GameFileLength));
  } else {
    dbg_csol->Output("FAILED to load File %s\n", fullName.c_str());
  }
  g_GameFileSize = g_GameFileLength + 128;

  if (g_GameFileLength == 0) {
    char message[1024 + 32];
    std::snprintf(message, sizeof message, "Unable to find game!!: %.1023s", given.c_str());
    MessageWindow_Show(message);
    return false;
  }
  if (g_pOrigName.empty()) g_pOrigName = given;
  return true;
}

void FINALIZE_Runner_Form() {
  TimeLine_Quit();
  Path_Quit();
  // The UI layers were built from the file and may point into it.
  UILayers_ResetState();
  Wad_SetImage(nullptr, 0);
  delete g_pLLVMVars;
  g_pLLVMVars = nullptr;
  DebugInfo_Free();
}

void GameData_Reset() {
  // Data-file pages point into the file: drop them while it is still known.
  GR_Texture_End();
  FINALIZE_Runner_Form();
  QJ_MEM_FREE(g_pGameFileBuffer);
  g_pGameFileBuffer = nullptr;
  g_GameFileLength = 0;
  g_GameFileSize = 0;
  g_pGameFileName.clear();
  g_pGameName.clear();
  g_pOrigName.clear();
  delete g_pGameINI;
  g_pGameINI = nullptr;
  g_pGameININame.clear();
  LoadSave::Reset();
  g_ppQJStringCount = 0;
  g_ppQJString = nullptr;
  g_fCompiledToVM = false;
  g_pVariableChunk = nullptr;
  g_VariableChunkWords = 0;
  SmallChunks_Reset();
  ResetChunkLoaders();
}
