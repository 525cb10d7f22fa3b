#include "Files/Variable/VariableNames.h"

#include <cstring>

#include "Files/Code/QJMemory.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Variable/BuiltInVariables.h"

cARRAY_OF_POINTERS g_VarNamesGlobal;
cARRAY_OF_POINTERS g_VarNamesInstance;
char** VarNames = nullptr;
int VarNumb = 0;
VariableNameMap* g_instanceVarLookup = nullptr;
int g_nGlobalVariables = 0;
int g_nInstanceVariables = 0;

// The header loader owns this flag; the default lets the tables link without
// the start-up module, whose definition takes precedence when present.

namespace {

constexpr int kInitialCapacity = 8;

const char* const kUnknownVariable = "<unknown variable>";

// The map owns its keys: a replaced key is freed.
void FreeReplacedKey(const char** key, int32_t*) { QJStrFree(const_cast<char*>(*key)); }

VariableNameMap* NewLookup() {
  auto* map = new VariableNameMap();
  map->SetDeleteCallback(FreeReplacedKey);
  return map;
}

void FreeLookup(VariableNameMap* map) {
  if (map == nullptr) return;
  for (auto& element : *map) QJStrFree(const_cast<char*>(element.key));
  delete map;
}

// The name tables and the map exist from program start, so that members can
// be named (and errors raised) before the game data is read. They are made on
// first use rather than by a static constructor, which could run before the
// memory manager's own statics.
void EnsureTables() {
  if (g_instanceVarLookup != nullptr) return;
  g_VarNamesGlobal.Reserve(kInitialCapacity);
  g_VarNamesInstance.Reserve(kInitialCapacity);
  g_instanceVarLookup = NewLookup();
}

const int32_t* LookupFind(const char* name) {
  EnsureTables();
  if (name == nullptr) return nullptr;
  return g_instanceVarLookup->Find(name);
}

// Appends a copy of name to the instance name table and the map; the new id.
int AddInstanceName(const char* name) {
  const int n = g_VarNamesInstance.AddPointer(QJStrDup(name));
  InsertToInstanceVarLookup(name, VARIABLE_ID_FIRST_USER + n);
  return VARIABLE_ID_FIRST_USER + n;
}

int SearchVarNames(const char* name) {
  for (int i = 0; i < VarNumb; ++i) {
    if (VarNames[i] != nullptr && std::strcmp(VarNames[i], name) == 0) return i;
  }
  return -1;
}

}  // namespace

int cARRAY_OF_POINTERS::AddPointer(char* p) {
  if (m_count == m_capacity) Reserve((3 * m_capacity + 2) / 2);
  m_items[m_count] = p;
  return m_count++;
}

void cARRAY_OF_POINTERS::Reserve(int capacity) {
  if (capacity <= m_capacity) return;
  m_items = static_cast<char**>(QJRealloc(m_items, sizeof(char*) * static_cast<size_t>(capacity)));
  for (int i = m_capacity; i < capacity; ++i) m_items[i] = nullptr;
  m_capacity = capacity;
}

void cARRAY_OF_POINTERS::Clear() {
  for (int i = 0; i < m_count; ++i) QJStrFree(m_items[i]);
  QJFree(m_items);
  m_items = nullptr;
  m_count = 0;
  m_capacity = 0;
}

void Code_Variable_Init(int globalCount, int instanceCount, int) {
  g_VarNamesGlobal.Clear();
  g_VarNamesInstance.Clear();
  if (globalCount > 0) g_VarNamesGlobal.Reserve(globalCount);
  if (instanceCount > 0) g_VarNamesInstance.Reserve(instanceCount);
  FreeLookup(g_instanceVarLookup);
  g_instanceVarLookup = NewLookup();
}

int Code_Variable_Find_Set(const char* name, int, int) {
  const int global = Code_Variable_Find_Slot_From_Global_Name(name);
  if (global >= 0) return global;
  const int32_t* found = LookupFind(name);
  if (found != nullptr && *found >= 0) return *found;
  const int builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return builtin;
  // The loaders size the instance table first; a hand-over with more new
  // names than it announced grows the table instead of writing past it.
  return AddInstanceName(name);
}

int Code_Variable_FindAlloc_Slot_From_Name(QJObjectBase*, const char* name) {
  if (name == nullptr) return -1;
  const int32_t* found = LookupFind(name);
  if (found != nullptr) return *found;
  const int builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return builtin;
  return AddInstanceName(name);
}

int Code_Variable_Find_Slot_From_Name(QJObjectBase*, const char* name) {
  if (name == nullptr) return -1;
  const int32_t* found = LookupFind(name);
  if (found != nullptr && *found >= 0) return *found;
  return Variable_BuiltIn_Find(name);
}

int Code_Variable_Find_Slot_From_Local_Name(const char* name) {
  const int32_t* found = LookupFind(name);
  return found != nullptr ? *found : -1;
}

int Code_Variable_Find_Slot_From_Global_Name(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < g_VarNamesGlobal.m_count; ++i) {
    if (g_VarNamesGlobal.m_items[i] != nullptr && std::strcmp(g_VarNamesGlobal.m_items[i], name) == 0)
      return i;
  }
  return -1;
}

int New_Code_Variable_Find(const char* name, int kind) {
  const int builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return builtin;
  if (kind == 3 || kind > 4 || kind < 0) return -1;
  const int32_t* found = LookupFind(name);
  if (found == nullptr) return -1;
  if ((kind == 1 || kind == 4) && *found < 0) return -1;
  return *found;
}

int Code_Variable_Find(const char* name) {
  const int builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return builtin;
  return Variable_FindName(name);
}

int Variable_FindName(const char* name) {
  if (name == nullptr) return -1;
  const int found = SearchVarNames(name);
  if (found >= 0) return VARIABLE_ID_FIRST_USER + found;
  VarNames = static_cast<char**>(QJRealloc(VarNames, sizeof(char*) * static_cast<size_t>(VarNumb + 1)));
  VarNames[VarNumb] = QJStrDup(name);
  return VARIABLE_ID_FIRST_USER + VarNumb++;
}

int Variable_FindNameNoAlloc(const char* name) {
  if (name == nullptr) return -1;
  const int found = SearchVarNames(name);
  return found >= 0 ? VARIABLE_ID_FIRST_USER + found : -1;
}

void InsertToInstanceVarLookup(const char* name, int id) {
  EnsureTables();
  g_instanceVarLookup->Insert(QJStrDup(name), id);
}

const char* Code_Variable_Find_Name(QJObjectBase*, int id) {
  if (id < VARIABLE_ID_FIRST_USER) return Variable_BuiltIn_Find_Name(id);
  const int n = id - VARIABLE_ID_FIRST_USER;
  if (g_subFunctionsOption) {
    if (n < g_VarNamesInstance.m_count && g_VarNamesInstance.m_items[n] != nullptr)
      return g_VarNamesInstance.m_items[n];
    if (g_instanceVarLookup != nullptr) {
      for (auto& element : *g_instanceVarLookup) {
        if (element.value == id) return element.key;
      }
    }
    return kUnknownVariable;
  }
  if (n < VarNumb && VarNames[n] != nullptr) return VarNames[n];
  // Member names made at run time live only in the instance table; without
  // this they would print as unknown in older formats.
  if (n < g_VarNamesInstance.m_count && g_VarNamesInstance.m_items[n] != nullptr)
    return g_VarNamesInstance.m_items[n];
  return kUnknownVariable;
}

const char* Variable_GetName_Scope(QJObjectBase* scope, int id) {
  return id >= VARIABLE_ID_FIRST_USER ? Code_Variable_Find_Name(scope, id) : kUnknownVariable;
}

const char* Variable_GetName(int id) {
  const int n = id - VARIABLE_ID_FIRST_USER;
  if (id >= VARIABLE_ID_FIRST_USER && n < VarNumb && VarNames[n] != nullptr) return VarNames[n];
  return kUnknownVariable;
}

bool Variable_TablesExist() {
  EnsureTables();
  return true;
}

void FINALIZE_Code_Variable() {}

void Code_Variable_Reset() {
  Code_Variable_Init(0, 0, 0);
  g_VarNamesGlobal.Reserve(kInitialCapacity);
  g_VarNamesInstance.Reserve(kInitialCapacity);
  for (int i = 0; i < VarNumb; ++i) QJStrFree(VarNames[i]);
  QJFree(VarNames);
  VarNames = nullptr;
  VarNumb = 0;
}
