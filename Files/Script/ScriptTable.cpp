// The script table and its lookups by name, index, code index and function.
#include <cstdio>
#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Runner/GameImage.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"

CCode** g_ppGlobalScripts = nullptr;
int32_t g_nGlobalScriptUnits = 0;

namespace {

std::vector<CScript*> g_Script_Main;
std::vector<char*> g_Script_Main_names;
CHashMap<int, CScript*, 3>* g_pHashScriptIndex = nullptr;
CHashMap<void*, CScript*, 3>* g_pHashScriptRef = nullptr;

constexpr const char kScriptPrefix[] = "kzl_Script_";
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;

char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

void EmptyTable() {
  for (CScript* script : g_Script_Main) delete script;
  for (char* name : g_Script_Main_names) delete[] name;
  g_Script_Main.clear();
  g_Script_Main_names.clear();
}

int ReduceId(int id) { return id >= SCRIPT_ID_BASE ? id - SCRIPT_ID_BASE : id; }

}  // namespace

CScript::~CScript() { delete m_pCode; }

bool CScript::LoadFromChunk(const uint8_t* record, uint8_t*) {
  delete m_pCode;
  m_pCode = nullptr;
  m_pCompiledEntry = nullptr;
  m_pStaticObject = nullptr;
  m_value = 0;
  m_codeIndex = ReadU32LE(record + 4);
  return Wad_Text(ReadU32LE(record), m_name);
}

void Script_Init() {
  if (!g_Script_Main.empty()) dbg_csol->Output("Script_Init called with Script_Main_number %d\n", Script_Number());
  EmptyTable();
  Script_RegisterChunkLoaders();
}

bool Script_Load(uint8_t* chunk, uint32_t length, uint8_t* base) {
  EmptyTable();
  uint32_t count;
  if (!Chunk_Word(chunk, length, 0, count) || uint64_t(count) + 1 > length / 4) {
    dbg_csol->Output("Error on load\nScript list runs past its chunk\n");
    return false;
  }
  g_Script_Main.assign(count, nullptr);
  g_Script_Main_names.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* record;
    if (!Wad_Pointer(ReadU32LE(chunk + 4 + 4 * size_t(i)), 8, record)) {
      dbg_csol->Output("Error on load\nScript record %u lies outside the game file\n", i);
      EmptyTable();
      return false;
    }
    if (record == nullptr) continue;
    auto* script = new CScript();
    g_Script_Main[i] = script;
    if (!script->LoadFromChunk(record, base)) {
      dbg_csol->Output("Error on load\nName of script %u lies outside the game file\n", i);
      EmptyTable();
      return false;
    }
    g_Script_Main_names[i] = CopyText(script->m_name);
    // A script whose code no compiled function answers could never run.
    if (g_fQJC && !Code_RequireCompiled(script->m_codeIndex, script->m_name != nullptr ? script->m_name : "<unnamed script>")) {
      EmptyTable();
      return false;
    }
  }
  return true;
}

void Script_Free() {
  dbg_csol->Output("Script_Free called with %d and global %d\n", Script_Number(), g_nGlobalScriptUnits);
  EmptyTable();
  for (int32_t i = 0; i < g_nGlobalScriptUnits; ++i) delete g_ppGlobalScripts[i];
  delete[] g_ppGlobalScripts;
  g_ppGlobalScripts = nullptr;
  g_nGlobalScriptUnits = 0;
  // The caches would answer scripts that are gone.
  delete g_pHashScriptIndex;
  delete g_pHashScriptRef;
  g_pHashScriptIndex = nullptr;
  g_pHashScriptRef = nullptr;
}

void FINALIZE_Script_Main() { Script_Free(); }

int Script_Number() { return int(g_Script_Main.size()); }

CScript* Script_Data(int index) {
  return index >= 0 && index < Script_Number() ? g_Script_Main[size_t(index)] : nullptr;
}

bool Script_Exists(int id) { return Script_Data(ReduceId(id)) != nullptr; }

int Script_Find(const char* name) {
  if (name == nullptr) return -1;
  for (int i = Script_Number() - 1; i >= 0; --i) {
    const char* entry = g_Script_Main_names[size_t(i)];
    if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
  }
  return -1;
}

int Script_Find_Id(const char* name) {
  if (name == nullptr) return -1;
  char prefixed[1024];
  std::snprintf(prefixed, sizeof prefixed, "%s%s", kScriptPrefix, name);
  for (int i = Script_Number() - 1; i >= 0; --i) {
    const char* entry = g_Script_Main_names[size_t(i)];
    if (entry == nullptr) continue;
    if (std::strcmp(entry, prefixed) == 0 || std::strcmp(entry, name) == 0) return SCRIPT_ID_BASE + i;
  }
  return -1;
}

const char* Script_Name(int index) {
  const CScript* script = Script_Data(index);
  return script != nullptr && script->m_name != nullptr ? script->m_name : "<undefined>";
}

const char* Script_Id_Name(int id) {
  const CScript* script = Script_Data(ReduceId(id));
  if (script == nullptr || script->m_name == nullptr) return "<undefined>";
  const char* name = script->m_name;
  return std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0 ? name + kScriptPrefixLength : name;
}

void Script_List(std::vector<int32_t>& list) {
  for (int i = 0; i < Script_Number(); ++i) list.push_back(SCRIPT_ID_BASE + i);
}

CScript* Script_FindCompileIndex(int codeIndex) {
  if (g_pHashScriptIndex == nullptr) g_pHashScriptIndex = new CHashMap<int, CScript*, 3>();
  if (CScript** hit = g_pHashScriptIndex->Find(codeIndex)) return *hit;
  CScript* found = nullptr;
  for (CScript* script : g_Script_Main) {
    if (script != nullptr && script->m_pCode != nullptr && int(script->m_pCode->m_index) == codeIndex) {
      found = script;
      break;
    }
  }
  g_pHashScriptIndex->Insert(codeIndex, found);
  return found;
}

CScript* Script_FindCallQJC(PFUNC_QJC function) {
  if (function == nullptr) return nullptr;
  void* key = reinterpret_cast<void*>(function);
  if (g_pHashScriptRef == nullptr) g_pHashScriptRef = new CHashMap<void*, CScript*, 3>();
  if (CScript** hit = g_pHashScriptRef->Find(key)) return *hit;
  CScript* found = nullptr;
  for (CScript* script : g_Script_Main) {
    if (script != nullptr && script->m_pCompiledEntry != nullptr && script->m_pCompiledEntry->function == function) {
      found = script;
      break;
    }
  }
  g_pHashScriptRef->Insert(key, found);
  return found;
}

int Script_StubAdd(QJCompiledFunction* entry, bool constructor) {
  auto* script = new CScript();
  script->m_pCompiledEntry = entry;
  script->m_name = entry->name;
  script->m_codeIndex = uint32_t(g_Script_Main.size()) | (constructor ? 0x80000000u : 0u);
  g_Script_Main.push_back(script);
  g_Script_Main_names.push_back(CopyText(entry->name));
  return Script_Number() - 1;
}

void Script_StubClear() { Script_Free(); }
