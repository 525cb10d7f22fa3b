// The script table and its lookups by name, index, code index and function.
#include <cstdio>
#include <cstring>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Console.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/TextUtils.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Script/Script.h"
#include "Files/Script/ScriptTableInternal.h"

// Owns the script table, the parallel list of name copies and the code units of the global
// scripts. Scripts are looked up by index, by id (the index plus SCRIPT_ID_BASE), by name, by code
// index or by compiled function, and the last two keep their answers in hash maps. Those maps and
// the name index describe the table as it stands, so Script_EmptyTable and Script_StubAdd call
// DropScriptCaches before they change it. Script_Free releases the global units as well, which
// Script_EmptyTable leaves alone.
CCode** g_ppGlobalScripts = nullptr;
int32_t g_nGlobalScriptUnits = 0;

std::vector<CScript*> g_Script_Main;
std::vector<char*> g_Script_Main_names;

namespace {
CHashMap<int, CScript*, 3>* g_pHashScriptIndex = nullptr;
CHashMap<void*, CScript*, 3>* g_pHashScriptRef = nullptr;

// The direct-call table and the lookup caches hold scripts of the table as it
// was; any change to the table drops them.
// A script is found by its table name and, when that starts with the script
// prefix, by the name without it; the highest index wins.
LazyNameIndex& ScriptNames() {
  static auto* names = new LazyNameIndex();
  return *names;
}

void DropScriptCaches() {
  ScriptNames().Forget();
  QJKZL_ResetScriptTable();
  delete g_pHashScriptIndex;
  delete g_pHashScriptRef;
  g_pHashScriptIndex = nullptr;
  g_pHashScriptRef = nullptr;
}

constexpr const char kScriptPrefix[] = "kzl_Script_";
// sizeof counts the closing zero, hence the minus one: 12 bytes give a length of 11.
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;

}  // namespace

char* Script_CopyName(const char* text) { return NewTextCopy(text); }

void Script_ForgetNameIndex() { ScriptNames().Forget(); }

void Script_EmptyTable() {
  // The caches go first, as they hold raw pointers to the scripts deleted next.
  DropScriptCaches();
  for (CScript* script : g_Script_Main) delete script;
  for (char* name : g_Script_Main_names) delete[] name;
  g_Script_Main.clear();
  g_Script_Main_names.clear();
}

namespace {

// A number below SCRIPT_ID_BASE is taken as a table index already, so SCRIPT_ID_BASE + 3 and 3
// both give 3.
int ReduceId(int id) { return id >= SCRIPT_ID_BASE ? id - SCRIPT_ID_BASE : id; }

}  // namespace

// Only the code unit belongs to the script; m_name and m_pCompiledEntry are not deleted here and
// have to outlive it.
CScript::~CScript() { delete m_pCode; }

void Script_Free() {
  dbg_csol->Output("Script_Free called with %d and global %d\n", Script_Number(), g_nGlobalScriptUnits);
  Script_EmptyTable();
  // Script_Prepare zero-fills this array, so units it did not reach are null and deleting them
  // does nothing.
  for (int32_t i = 0; i < g_nGlobalScriptUnits; ++i) delete g_ppGlobalScripts[i];
  delete[] g_ppGlobalScripts;
  g_ppGlobalScripts = nullptr;
  g_nGlobalScriptUnits = 0;
}

void FINALIZE_Script_Main() { Script_Free(); }

int Script_Number() { return int(g_Script_Main.size()); }

CScript* Script_Data(int index) {
  return index >= 0 && index < Script_Number() ? g_Script_Main[size_t(index)] : nullptr;
}

bool Script_Exists(int id) { return Script_Data(ReduceId(id)) != nullptr; }

int Script_Find(const char* name) {
  if (name == nullptr) return -1;
  // Searching from the end lets the highest index win among equal names, as in Script_Find_Id.
  // Unlike there, only the full name matches and the answer is an index, not an id.
  for (int i = Script_Number() - 1; i >= 0; --i) {
    const char* entry = g_Script_Main_names[size_t(i)];
    if (entry != nullptr && std::strcmp(entry, name) == 0) return i;
  }
  return -1;
}

int Script_Find_Id(const char* name) { return name != nullptr ? Script_Find_Id(NameKey(name)) : -1; }

int Script_Find_Id(const NameKey& key) {
  return ScriptNames().Find(key, [](auto&& offer) {
    for (int i = Script_Number() - 1; i >= 0; --i) {
      const char* entry = g_Script_Main_names[size_t(i)];
      if (entry == nullptr) continue;
      offer(entry, SCRIPT_ID_BASE + i);
      // A script named kzl_Script_jump is offered twice under one id, as the whole name and as
      // jump.
      if (std::strncmp(entry, kScriptPrefix, kScriptPrefixLength) == 0)
        offer(entry + kScriptPrefixLength, SCRIPT_ID_BASE + i);
    }
  });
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
  // A stored null is a hit as well: misses are remembered, so a code index without a script is
  // searched for once and then answered from the map until the caches are dropped.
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
  // The lowest index wins here, the opposite of the lookups by name.
  for (CScript* script : g_Script_Main) {
    if (script != nullptr && script->m_pCompiledEntry != nullptr &&
        script->m_pCompiledEntry->function == function) {
      found = script;
      break;
    }
  }
  g_pHashScriptRef->Insert(key, found);
  return found;
}

int Script_StubAdd(QJCompiledFunction* entry, bool constructor) {
  DropScriptCaches();
  auto* script = new CScript();
  script->m_pCompiledEntry = entry;
  script->m_name = entry->name;
  // The low 31 bits take the new script's index and the top bit marks a constructor: a constructor
  // added to a table of 2 gets 0x80000002. CScript::Compile masks that bit off before it uses the
  // index.
  script->m_codeIndex = uint32_t(g_Script_Main.size()) | (constructor ? 0x80000000u : 0u);
  g_Script_Main.push_back(script);
  g_Script_Main_names.push_back(Script_CopyName(entry->name));
  return Script_Number() - 1;
}

void Script_StubClear() { Script_Free(); }
