/*
 * Keeps the built-in variables in a fixed array indexed by id, with a hash lookup from name to id
 * beside it. Registration appends records and fills the lookup; modules then swap in their
 * routines by name, and reads and writes go by id straight to the record's getter or setter. The
 * lookup borrows its keys from the records, so it has to go before the names are freed.
 */
#include "Files/Variable/BuiltInVariables.h"

#include <cstdio>
#include <string>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Console.h"
#include "Files/Base/MessageWindow.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableNames.h"

RVariableRoutine builtin_variables[MAX_BUILTIN_VARIABLES];
// Both the number of records in use and the next id to hand out.
int builtin_numb = 0;
int g_nStartGlobalVariables = 0;

namespace {

using BuiltInLookup = CHashMap<const char*, int32_t, 3>;
// Keyed by the record's own name copy, which lives as long as the record.
BuiltInLookup* g_builtinVarLookup = nullptr;

// Frees the names the lookup uses as keys, so callers delete or replace the lookup first.
void ClearRecords() {
  for (RVariableRoutine& record : builtin_variables) {
    QJStrFree(record.f_name);
    record = RVariableRoutine{nullptr, nullptr, nullptr, false};
  }
  builtin_numb = 0;
}

}  // namespace

void INITIALIZE_Variable_BuiltIn() {
  delete g_builtinVarLookup;
  g_builtinVarLookup = new BuiltInLookup();
  ClearRecords();
  InitLocalVariables();
  InitGlobalVariables();
}

void Variable_BuiltIn_Add(const char* name, BuiltInRoutine getter, BuiltInRoutine setter) {
  if (builtin_numb == MAX_BUILTIN_VARIABLES) {
    MessageWindow_Show("INTERNAL ERROR: Adding too many variables");
    return;
  }
  // Lets a built-in be added before INITIALIZE_Variable_BuiltIn has run, though that call later
  // discards it.
  if (g_builtinVarLookup == nullptr) g_builtinVarLookup = new BuiltInLookup();
  RVariableRoutine& record = builtin_variables[builtin_numb];
  QJStrFree(record.f_name);
  record.f_name = QJStrDup(name);
  record.f_get = getter;
  record.f_set = setter;
  record.f_canset = setter != nullptr;
  // Keyed by the copy just made, not by the caller's name, which need not outlive this call.
  g_builtinVarLookup->Insert(record.f_name, builtin_numb);
  ++builtin_numb;
}

bool Variable_BuiltIn_Replace(const char* name, BuiltInRoutine getter, BuiltInRoutine setter) {
  const int index = Variable_BuiltIn_Find(name);
  if (index < 0) return false;
  RVariableRoutine& record = builtin_variables[index];
  record.f_get = getter;
  record.f_set = setter;
  record.f_canset = setter != nullptr;
  return true;
}

// Compares the name text, not only its 31-bit hash: two names sharing a hash
// must not answer for each other.
int Variable_BuiltIn_Find(const char* name) {
  if (g_builtinVarLookup == nullptr || name == nullptr) return -1;
  const int32_t* found = g_builtinVarLookup->Find(name);
  return found != nullptr ? *found : -1;
}

// The text belongs to the record and is gone once the table is cleared.
const char* Variable_BuiltIn_Find_Name(int index) {
  if (index < 0 || index >= builtin_numb) return "<unknown built-in variable>";
  return builtin_variables[index].f_name;
}

// Ids past the registered records (the table holds 500, built-in ids reach
// 9999) and read-only built-ins answer false instead of calling through an
// empty record.
bool Variable_GetBuiltIn_Direct(CInstance* object, int id, int arrayIndex, RValue* result) {
  // Overwrites the kind without releasing anything, so result must own nothing on entry; a refused
  // id leaves it unset.
  result->kind = VALUE_UNSET;
  if (id < 0 || id >= builtin_numb) return false;
  return builtin_variables[id].f_get(object, arrayIndex, result);
}

bool Variable_SetBuiltIn_Direct(CInstance* object, int id, int arrayIndex, RValue* value) {
  if (id < 0 || id >= builtin_numb || builtin_variables[id].f_set == nullptr) return false;
  return builtin_variables[id].f_set(object, arrayIndex, value);
}

bool CreateNameFile(const char* directory) {
  std::string path = directory != nullptr ? std::string(directory) + "/vnames.txt" : "vnames.txt";
  FILE* file = std::fopen(path.c_str(), "wt");
  if (file == nullptr) return false;
  for (int i = 0; i < builtin_numb; ++i) {
    // One name per line in id order, read-only ones starred: "x" but "id*".
    std::fprintf(file, builtin_variables[i].f_canset ? "%s\n" : "%s*\n", builtin_variables[i].f_name);
  }
  std::fclose(file);
  return true;
}

void FINALIZE_Variable_Main() {
  delete g_builtinVarLookup;
  g_builtinVarLookup = nullptr;
  ClearRecords();
  Variable_Global_ReleaseDeclarations();
}
