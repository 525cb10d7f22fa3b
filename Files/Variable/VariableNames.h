// Variable names and ids. Every variable script code can name is addressed
// by a 32-bit id: 0 to 9999 a built-in variable (its index in the built-in
// table), 100000 + n a user variable or struct member (n its index in the
// instance name table), -1 none. These tables turn names into ids and back.
#pragma once

#include <cstdint>

#include "Files/Base/CHashMap.h"

class QJObjectBase;

constexpr int VARIABLE_ID_FIRST_USER = 100000;
constexpr int VARIABLE_ID_BUILTIN_LIMIT = 10000;  // ids below are built-in indexes

// A growable list of owned name copies.
struct cARRAY_OF_POINTERS {
  int32_t m_capacity = 0;
  int32_t m_count = 0;
  char** m_items = nullptr;

  // Stores p at index count and returns that index; a full list first grows
  // to (3 * capacity + 2) / 2.
  int AddPointer(char* p);
  // Makes room for at least capacity entries (never shrinks).
  void Reserve(int capacity);
  // Frees every name and the storage.
  void Clear();
};

using VariableNameMap = CHashMap<const char*, int32_t, 3>;

extern cARRAY_OF_POINTERS g_VarNamesGlobal;    // compiled code's global records (load time only)
extern cARRAY_OF_POINTERS g_VarNamesInstance;  // name of user variable 100000 + n at n
extern char** VarNames;                        // all names after loading; entries may be null
extern int VarNumb;
extern VariableNameMap* g_instanceVarLookup;  // user-variable name -> id (owns its keys)
extern int g_nGlobalVariables;
extern int g_nInstanceVariables;

void Code_Variable_Init(int globalCount, int instanceCount, int localCount);
int Code_Variable_Find_Set(const char* name, int kind, int chunkId);
int Code_Variable_FindAlloc_Slot_From_Name(QJObjectBase* object, const char* name);
int Code_Variable_Find_Slot_From_Name(QJObjectBase* object, const char* name);
int Code_Variable_Find_Slot_From_Local_Name(const char* name);
int Code_Variable_Find_Slot_From_Global_Name(const char* name);
int New_Code_Variable_Find(const char* name, int kind);
int Code_Variable_Find(const char* name);
int Variable_FindName(const char* name);
int Variable_FindNameNoAlloc(const char* name);
void InsertToInstanceVarLookup(const char* name, int id);
const char* Code_Variable_Find_Name(QJObjectBase* scope, int id);
const char* Variable_GetName_Scope(QJObjectBase* scope, int id);
const char* Variable_GetName(int id);
// Whether the name-to-id map exists (script errors travel as exceptions then).
bool Variable_TablesExist();
void FINALIZE_Code_Variable();
// Releases every table and map (start of a new load, and tests).
void Code_Variable_Reset();
