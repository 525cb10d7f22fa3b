/*
 * Owns the map from object index to object and controls how long each object lives. Object_Init
 * starts an empty table and hooks it up to chunk loading, error reports and asset lookup;
 * Object_Load and Object_Add then fill it. Lookups by index go straight to the hash, while lookups
 * by name use an index that must be forgotten when the set of objects changes. Object_Delete
 * detaches one object from the others before freeing it, and FINALIZE_Object_Main frees everything
 * and resets the shared counters.
 */
#include "Files/Object/ObjectTable.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/LazyNameIndex.h"
#include "Files/Base/NameTablesEpoch.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/ReportNames.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/Object/ObjectKZ.h"

Hash<CObjectKZ>* g_ObjectHash = nullptr;
// The next index Object_Add hands out, not the number of objects alive.
int g_ObjectNumber = 0;
int g_DummyObjectIndex = 0;

namespace {
constexpr uint32_t kObjectChunkTag = ChunkTag("OBJT");

LazyNameIndex& ObjectNames() {
  // Created on first use and never deleted, so it stays usable while other static objects are
  // destroyed.
  static auto* names = new LazyNameIndex();
  return *names;
}
}  // namespace

void Object_ForgetNameIndex() { ObjectNames().Forget(); }

void Object_Init() {
  FINALIZE_Object_Main();
  g_ObjectNumber = 0;
  g_ObjectHash = new Hash<CObjectKZ>(512);
  RegisterChunkLoader(kObjectChunkTag, MalformedUnlessLoaded<Object_Load>);
  ReportNames_SetObjectSource(Object_Name);
  AssetLookup_Install(ASSET_OBJECT,
                      {Object_Find, Object_Name, Object_Exists, Object_List, Object_Find, NameTables_Epoch});
}

// Builds the name from the prefix and the index, such as __QJInternalObject__12 for index 12. The
// prefix hides the object from Object_List, but Object_Find still finds it.
int Object_Add() {
  if (g_ObjectHash == nullptr) g_ObjectHash = new Hash<CObjectKZ>(512);
  const int index = g_ObjectNumber;
  auto* object = new CObjectKZ(index);
  char name[64];
  std::snprintf(name, sizeof name, "%s%d", kInternalObjectPrefix, index);
  object->SetName(name);
  g_ObjectHash->Insert(index, object);
  Object_ForgetNameIndex();
  ++g_ObjectNumber;
  return index;
}

void CreateDummyObject() { g_DummyObjectIndex = Object_Add(); }

bool Object_Prepare() {
  init_csol->Output("Preparing %d objects:\n", g_ObjectNumber);
  return true;
}

bool Object_Exists(int index) { return g_ObjectHash != nullptr && g_ObjectHash->Find(index) != nullptr; }

const char* Object_Name(int index) {
  CObjectKZ* object = Object_Data(index);
  return object != nullptr && object->m_pName != nullptr ? object->m_pName : "<undefined>";
}

int Object_Find(const char* name) { return name != nullptr ? Object_Find(NameKey(name)) : -1; }

int Object_Find(const NameKey& key) {
  if (g_ObjectHash == nullptr) return -1;
  return ObjectNames().Find(key, [](auto&& offer) {
    g_ObjectHash->ForEach([&](int key, CObjectKZ* object) { offer(object->m_pName, key); });
  });
}

// Appends without clearing the vector first; objects without a name are listed.
void Object_List(std::vector<int>& indices) {
  if (g_ObjectHash == nullptr) return;
  const size_t prefix = std::strlen(kInternalObjectPrefix);
  g_ObjectHash->ForEach([&](int key, CObjectKZ* object) {
    if (object->m_pName != nullptr && std::strncmp(object->m_pName, kInternalObjectPrefix, prefix) == 0)
      return;
    indices.push_back(key);
  });
}

// Deleting an index that isn't there also counts as success. g_ObjectNumber isn't lowered, so
// Object_Add won't reuse the index.
bool Object_Delete(int index) {
  if (g_ObjectHash == nullptr) return true;
  // Taken out of the table first, so the loop below visits only the other objects.
  CObjectKZ* object = g_ObjectHash->Remove(index);
  if (object == nullptr) return true;
  Object_ForgetNameIndex();
  // Other objects hold this object's events (inherited or widened) and may
  // name it as parent or child: drop those references before it goes.
  g_ObjectHash->ForEach([&](int, CObjectKZ* other) {
    other->ForgetEventsOwnedBy(index);
    other->m_pChildren->Delete(index);
    if (other->m_pParent == object) other->m_pParent = nullptr;
  });
  delete object;
  return true;
}

void Object_ClearAllInstanceInfo() {
  if (g_ObjectHash == nullptr) return;
  g_ObjectHash->ForEach([](int, CObjectKZ* object) { object->ClearInstanceInfo(); });
}

// Leaves no table behind, so a caller that goes on working must create a new one, as Object_Init
// and the failure paths of Object_Load do.
void FINALIZE_Object_Main() {
  if (g_ObjectHash != nullptr) {
    // Inherited entries first, while every owner still lives; then each
    // object deletes only the events it declared.
    g_ObjectHash->ForEach([](int, CObjectKZ* object) { object->ClearParentEvents(); });
    g_ObjectHash->ForEach([](int, CObjectKZ* object) { delete object; });
    delete g_ObjectHash;
    g_ObjectHash = nullptr;
  }
  Object_ForgetNameIndex();
  g_ObjectNumber = 0;
  g_DummyObjectIndex = 0;
  // The flag describes the objects just freed; the next game sets its own.
  g_AnyManagedObject = false;
}

void FINALIZE_Object_Class() {}

// Can be lower than g_ObjectNumber, which also counts empty slots and deleted objects.
int Object_TableCount() { return g_ObjectHash != nullptr ? g_ObjectHash->count() : 0; }
