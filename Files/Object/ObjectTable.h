// The object table: object index -> object resource, filled from the "OBJT"
// chunk of the game data file, plus the internal dummy object.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Object/ObjectHash.h"

class CObjectKZ;
struct NameKey;

extern Hash<CObjectKZ>* g_ObjectHash;
extern int g_ObjectNumber;
extern int g_DummyObjectIndex;

// Prefix of the names of internal objects (left out of Object_List).
constexpr const char* kInternalObjectPrefix = "__QJInternalObject__";

// Makes the empty table (destroying an earlier one), registers the OBJT
// loader with the chunk-loader table and names objects in the error report.
void Object_Init();
// The OBJT loader. False, with a message on the debug console, when the
// chunk is damaged or its parents form a cycle; the table is then empty.
bool Object_Load(uint8_t* chunk, uint32_t size, uint8_t* base);
// Links parents and children, copies inherited events and widens collision
// events. False when the parent links form a cycle.
bool PatchParents();
int Object_Add();
void CreateDummyObject();
bool Object_Prepare();
bool Object_Exists(int index);
// Inline: every read of a variable by object index starts here.
inline CObjectKZ* Object_Data(int index) {
  return g_ObjectHash != nullptr ? g_ObjectHash->Find(index) : nullptr;
}
const char* Object_Name(int index);
int Object_Find(const char* name);
int Object_Find(const NameKey& key);
// The name index Object_Find keeps is forgotten whenever an object is added,
// removed or renamed.
void Object_ForgetNameIndex();
void Object_List(std::vector<int>& indices);
bool Object_Delete(int index);
void Object_ClearAllInstanceInfo();
void FINALIZE_Object_Main();
void FINALIZE_Object_Class();
// Number of objects in the table (0 without a table).
int Object_TableCount();
