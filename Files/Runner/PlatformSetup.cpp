#include "Files/Runner/PlatformSetup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/VMExec.h"
#include "Files/Extension/NativeLibrary.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/GameTitle.h"
#include "Files/IO/PlatformHooks.h"
#include "Files/Ini/IniFile.h"
#include "Files/Runner/Startup.h"
#include "Files/Runner/StartupModules.h"

int32_t g_MajorVersion = 0;
int32_t g_MinorVersion = 0;
int32_t g_BuildVersion = 0;
bool g_DefaultOrient_landscape = false;
bool g_DefaultOrient_landscapeFlipped = false;
bool g_DefaultOrient_portrait = false;
bool g_DefaultOrient_portraitFlipped = false;
namespace {

void CallInitFunction(const char* file, const char* function, const char* argument) {
  DLL_CallInitFunction(file, function, argument);
}

namespace fs = std::filesystem;

// Only the exact spellings "True" and "False" count as words; other text goes through atoi, so "2"
// is true and "yes" is false.
bool ReadBool(const char* value) {
  if (std::strcmp(value, "True") == 0) return true;
  if (std::strcmp(value, "False") == 0) return false;
  return std::atoi(value) != 0;
}

void ReadOrientation(const IniFile* options, const char* key, bool& flag) {
  if (const IniFile::Key* k = options->GetKey("Mac", key)) flag = ReadBool(k->m_value.c_str());
}

// The install folder: where the options file itself lies.
std::string InstallDirOf(const IniFile* options) {
  // A bare file name such as "options.ini" has an empty parent path, so it too ends up as the
  // current folder.
  if (!options->HasFileName()) return ".";
  fs::path dir = fs::path(options->FileName()).parent_path();
  return dir.empty() ? "." : dir.string();
}

// The library of that name inside the install folder, or empty. Names that
// lead outside it (through "..", an absolute path or a link) are refused, so
// a writable folder can never supply code that runs before graphics start.
std::string LibraryInInstallDir(const std::string& entry, const std::string& installDir) {
  std::error_code ec;
  // Both paths are resolved the same way, links and ".." included, so that the comparison below
  // sees real locations and not spellings.
  const fs::path root = fs::weakly_canonical(installDir, ec);
  if (ec) return {};
  const fs::path candidate = fs::weakly_canonical(root / entry, ec);
  if (ec || !fs::is_regular_file(candidate, ec)) return {};
  auto rootEnd = root.end();
  auto it = candidate.begin();
  // Compared by whole path components, since a text prefix would let /games/app2/x.so pass for the
  // root /games/app. The end test comes first because the candidate may have fewer components than
  // the root.
  for (auto r = root.begin(); r != rootEnd; ++r, ++it) {
    if (it == candidate.end() || *it != *r) return {};
  }
  return candidate.string();
}

}  // namespace

void (*g_pDLLCallInitFunction)(const char*, const char*, const char*) = CallInitFunction;

void DLL_CallInitFunctionMulti(const char* fileList, const char* function, const char* argument,
                               const std::string& installDir) {
  const std::string list = fileList != nullptr ? fileList : "";
  size_t start = 0;
  // The last entry sets start to size + 1, which ends the loop. For "a.so|b.so" (9 characters)
  // start goes 0, 5, 10. An empty or null list makes one round, finds no entry and falls through
  // to the message.
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    const std::string entry = list.substr(start, bar - start);
    start = bar + 1;
    if (entry.empty()) continue;
    const std::string path = LibraryInInstallDir(entry, installDir);
    if (!path.empty()) {
      // The search stops at the first library found, whatever its function does; later names are
      // only alternatives for a missing file.
      g_pDLLCallInitFunction(path.c_str(), function, argument);
      return;
    }
  }
  dbg_csol->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}

void Platform_SetupM(IniFile* options) {
  if (const IniFile::Key* k = options->GetKey("Mac", "DisplayName")) PropagateGameName(k->m_value.c_str());
  if (const IniFile::Key* k = options->GetKey("Mac", "Copyright")) PropagateCopyright(k->m_value.c_str());
  if (const IniFile::Key* k = options->GetKey("Mac", "MajorVersion"))
    g_MajorVersion = std::atoi(k->m_value.c_str());
  if (const IniFile::Key* k = options->GetKey("Mac", "MinorVersion"))
    g_MinorVersion = std::atoi(k->m_value.c_str());
  if (const IniFile::Key* k = options->GetKey("Mac", "BuildVersion"))
    g_BuildVersion = std::atoi(k->m_value.c_str());

  // Libraries start in file order: the parser keeps each section's first
  // position (a repeated section header is ignored with its keys), while its map
  // is sorted by name, which would let a section's name decide the order.
  std::vector<const IniFile::Section*> sections;
  for (const auto& entry : options->Sections()) sections.push_back(&entry.second);
  std::sort(sections.begin(), sections.end(), IniFile::comparesections);
  const std::string installDir = InstallDirOf(options);
  for (const IniFile::Section* s : sections) {
    auto file = s->m_keys.find("PreGraphicsInitFile");
    // A section without this key starts nothing; one with the key but no argument passes an empty
    // string.
    if (file == s->m_keys.end()) continue;
    auto arg = s->m_keys.find("PreGraphicsInitArg");
    DLL_CallInitFunctionMulti(file->second.m_value.c_str(), "PreGraphicsInitialisation",
                              arg != s->m_keys.end() ? arg->second.m_value.c_str() : "", installDir);
  }
}

void Platform_Setup(IniFile* options) {
  if (options == nullptr) return;
  Platform_SetupM(options);
  ReadOrientation(options, "OrientLandscape", g_DefaultOrient_landscape);
  ReadOrientation(options, "OrientLandscapeFlipped", g_DefaultOrient_landscapeFlipped);
  ReadOrientation(options, "OrientPortrait", g_DefaultOrient_portrait);
  ReadOrientation(options, "OrientPortraitFlipped", g_DefaultOrient_portraitFlipped);
  // Needs the four flags read above. The two unflipped flags come first here, unlike in the reads,
  // and since they are all bool the compiler would not notice a swap.
  RestrictOrientation(g_DefaultOrient_landscape, g_DefaultOrient_portrait, g_DefaultOrient_landscapeFlipped,
                      g_DefaultOrient_portraitFlipped);
  if (const IniFile::Key* k = options->GetKey("Mac", "Debug")) {
    const bool on = std::atoi(k->m_value.c_str()) != 0;
    SetDebugMode(on);
    // Turning debug off leaves the display flags as they were.
    if (on) GraphicsPerf::ms_DisplayFlags = 0x40000002;
  }
  if (const IniFile::Key* k = options->GetKey("Mac", "Trace"))
    g_fVMTrace = std::atoi(k->m_value.c_str()) != 0;
}

// Copies one key when the source has it; otherwise the target keeps its own value.
void OverwriteGameINIKey(IniFile* target, IniFile* source, const char* section, const char* key) {
  if (target == nullptr || source == nullptr) return;
  if (const IniFile::Key* k = source->GetKey(section, key)) target->SetKey(section, key, k->m_value.c_str());
}

void OverwriteGameINI(IniFile*, IniFile*) {}
void Misc_Setup(IniFile*) {}

// Restores this module's own globals only; the debug mode, trace flag and display flags set by
// Platform_Setup stay as they are.
void PlatformSetup_Reset() {
  g_MajorVersion = g_MinorVersion = g_BuildVersion = 0;
  g_DefaultOrient_landscape = g_DefaultOrient_landscapeFlipped = false;
  g_DefaultOrient_portrait = g_DefaultOrient_portraitFlipped = false;
  g_pDLLCallInitFunction = CallInitFunction;
}
