/*
 * Gives the compiled code's variable records their ids and fills the name tables to match.
 * Variable_SizeTables empties the tables, so it has to run before the functions that add names.
 * Variable_BindRecords rebuilds VarNames from nothing and keeps the instance name table and the
 * lookup map in step with it.
 */
#include "Files/Variable/VariableHandOver.h"

#include "Files/Code/QJMemory.h"
#include "Files/GameReader/LLVMVars.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableNames.h"

namespace {

void ReplaceName(char** slot, const char* name) {
  // Copied before the old text is freed, so name may be the very string held in the slot.
  char* copy = QJStrDup(name);
  QJStrFree(*slot);
  *slot = copy;
}

// Makes entry n of the instance name table (and of VarNames) exist: a
// record's id may lie beyond the counts the hand-over announced.
void CoverUserIndex(int n) {
  if (n >= g_VarNamesInstance.m_capacity) g_VarNamesInstance.Reserve(n + 1);
  if (n >= g_VarNamesInstance.m_count) g_VarNamesInstance.m_count = n + 1;
  if (n >= VarNumb) {
    VarNames = static_cast<char**>(QJRealloc(VarNames, sizeof(char*) * static_cast<size_t>(n + 1)));
    // With VarNumb 10 and n 12, entries 10 to 12 are cleared; null marks an entry without a name,
    // which searches skip.
    for (int i = VarNumb; i <= n; ++i) VarNames[i] = nullptr;
    VarNumb = n + 1;
  }
}

}  // namespace

void Variable_SizeTables(const SLLVMVars* vars) {
  // Once the global object exists, the earlier counts stay in force.
  if (g_pGlobal == nullptr && vars != nullptr) {
    if (vars->nGlobalVariables > 0) g_nGlobalVariables = vars->nGlobalVariables;
    if (vars->nInstanceVariables >= 1) g_nInstanceVariables = vars->nInstanceVariables;
  }
  Code_Variable_Init(g_nGlobalVariables, g_nInstanceVariables, 0);
}

void Variable_BindGlobalRecords(const SLLVMVars* vars) {
  if (vars == nullptr || vars->ppVars == nullptr) return;
  for (int i = 0; i < g_nGlobalVariables && vars->ppVars[i] != nullptr; ++i) {
    SLLVMVarRecord* record = vars->ppVars[i];
    char* copy = QJStrDup(record->pName);
    // Looked up before the copy joins the table, so a repeated name gets its earlier slot. The
    // table then owns the copy.
    record->id = Code_Variable_Find_Set(copy, 0, 0);
    g_VarNamesGlobal.AddPointer(copy);
  }
}

void Variable_BindRecords(const SLLVMVars* vars) {
  for (int i = 0; i < VarNumb; ++i) QJStrFree(VarNames[i]);
  QJFree(VarNames);
  VarNumb = vars != nullptr && vars->nInstanceVariables > 0 ? vars->nInstanceVariables : 0;
  VarNames =
      VarNumb > 0 ? static_cast<char**>(QJAlloc(sizeof(char*) * static_cast<size_t>(VarNumb))) : nullptr;
  for (int i = 0; i < VarNumb; ++i) VarNames[i] = nullptr;
  if (vars == nullptr || vars->ppVars == nullptr) return;
  for (SLLVMVarRecord** entry = vars->ppVars; *entry != nullptr; ++entry) {
    SLLVMVarRecord* record = *entry;
    if (record->pName == nullptr) continue;
    // Such an id is not kept: the name is looked up again, and an unknown one is appended to
    // VarNames.
    if (record->id < VARIABLE_ID_FIRST_USER) {
      record->id = Code_Variable_Find(record->pName);
      continue;
    }
    const int n = record->id - VARIABLE_ID_FIRST_USER;
    CoverUserIndex(n);
    ReplaceName(&VarNames[n], record->pName);
    ReplaceName(&g_VarNamesInstance.m_items[n], record->pName);
    InsertToInstanceVarLookup(record->pName, record->id);
  }
}
