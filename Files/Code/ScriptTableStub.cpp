// Replaced when the script chunk and the compiled-code hand-over land: until
// then scripts are added one by one by whoever needs them and searched in
// order.
#include "Files/Code/ScriptTableStub.h"

#include <cstring>
#include <vector>

namespace {
std::vector<CScript*>& Scripts() {
  static std::vector<CScript*> scripts;
  return scripts;
}
}  // namespace

int Script_Number() { return static_cast<int>(Scripts().size()); }

CScript* Script_Data(int index) {
  // The range check turns a negative or too large index into null, which Script_Exists relies on.
  return index >= 0 && index < Script_Number() ? Scripts()[static_cast<size_t>(index)] : nullptr;
}

bool Script_Exists(int id) {
  // Ids from 100000 up name the same scripts as plain indexes: 100002 becomes index 2.
  if (id >= 100000) id -= 100000;
  return Script_Data(id) != nullptr;
}

int Script_Find(const char* name) {
  if (name == nullptr) return -1;
  // The search runs from the end, so of two scripts with the same name the one added later is
  // found.
  for (int i = Script_Number() - 1; i >= 0; --i) {
    CScript* script = Script_Data(i);
    if (script != nullptr && script->m_name != nullptr && std::strcmp(script->m_name, name) == 0) return i;
  }
  return -1;
}

CScript* Script_FindCallQJC(PFUNC_QJC function) {
  for (CScript* script : Scripts()) {
    if (script->m_pCompiledEntry != nullptr && script->m_pCompiledEntry->function == function) return script;
  }
  return nullptr;
}

CScript* Script_FindCompileIndex(int codeIndex) {
  for (CScript* script : Scripts()) {
    // The top bit only marks a constructor and is masked off first: a stored 0x80000003 matches
    // code index 3.
    if (static_cast<int>(script->m_codeIndex & 0x7FFFFFFFu) == codeIndex) return script;
  }
  return nullptr;
}

int Script_StubAdd(QJCompiledFunction* entry, bool constructor) {
  auto* script = new CScript();
  script->m_pCompiledEntry = entry;
  script->m_name = entry->name;
  // The size is read before push_back, so it equals the index the new script is about to get. The
  // third script stores 2, or 0x80000002 as a constructor.
  script->m_codeIndex = static_cast<uint32_t>(Scripts().size()) | (constructor ? 0x80000000u : 0u);
  Scripts().push_back(script);
  return Script_Number() - 1;
}

// Every CScript pointer handed out earlier dangles after this, and indexes start from 0 again.
void Script_StubClear() {
  for (CScript* script : Scripts()) delete script;
  Scripts().clear();
}

namespace {
QJCompiledFunction* g_table = nullptr;
int g_tableCount = 0;
}  // namespace

int QJC_FunctionCount() { return g_tableCount; }

QJCompiledFunction* QJC_FunctionEntry(int index) {
  return index >= 0 && index < g_tableCount ? &g_table[index] : nullptr;
}

// The table is borrowed, not copied: it must stay alive while entries are looked up, and count
// must not exceed its real length. Entry pointers lead straight into it.
void QJC_StubSetFunctionTable(QJCompiledFunction* table, int count) {
  g_table = table;
  g_tableCount = count;
}
