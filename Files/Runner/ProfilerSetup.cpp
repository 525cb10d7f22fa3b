/*
 * Starts the profiler with a dump path, an interval, the table sizes and callbacks that turn code
 * and function indexes into names. The callbacks answer null for an index outside their table.
 */
#include "Files/Runner/ProfilerSetup.h"

#include <string>
#include <vector>

#include "Files/Base/Profiler.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"

namespace {

// Code names by code index, built at the first dump.
std::vector<const char*>& CodeNames() {
  static std::vector<const char*> names;
  // While no code blocks are counted the table stays empty, so a later call tries again; once
  // filled it is reused.
  if (names.empty() && g_TotalCodeBlocks > 0) {
    names.assign(size_t(g_TotalCodeBlocks), nullptr);
    for (CCode* code = g_pFirstCode; code != nullptr; code = code->m_pNext) {
      // The table borrows the name pointers. An index that no code unit claims stays null.
      if (code->m_index < names.size()) names[code->m_index] = code->m_pName;
    }
  }
  return names;
}

const char* GameName() { return g_pGameName.c_str(); }

const char* CodeName(int index) {
  const std::vector<const char*>& names = CodeNames();
  return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : nullptr;
}

const char* FunctionName(int index) {
  return index >= 0 && index < the_numb ? the_functions[index].f_name : nullptr;
}

std::string DumpPath() {
  if (g_ProfileDumpFileName.empty()) return std::string();
  if (g_ProfileDumpFileName.find('/') != std::string::npos) return g_ProfileDumpFileName;
  return LoadSave::GetSaveFileName(g_ProfileDumpFileName.c_str());
}

}  // namespace

void Profiler_Start() {
  // The flag comes from the header chunk, so Header_ReadFirstPass must have run before this.
  if (g_DebugBuild != 0) return;
  ProfilerNames names;
  names.gameName = GameName;
  names.platformCode = Quja_GetPlatform_DoWork;
  names.codeName = CodeName;
  names.functionName = FunctionName;
  Profiler_SetNames(&names);
  const std::string path = DumpPath();
  // Without a dump file name the profiler gets a null path, not an empty one.
  g_Profiler.Init(path.empty() ? nullptr : path.c_str(), g_ProfileDumpInterval, the_numb, g_TotalCodeBlocks);
}

void Profiler_ProfileDump() { g_Profiler.ProfileDump(); }
