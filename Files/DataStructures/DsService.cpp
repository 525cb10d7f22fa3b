/*
 * Builds maps and puts them in the shared pool, adds pairs to maps already there, and looks up
 * lists by index. New maps are filled before the DsMutex is taken, so the lock covers just the
 * slot search and the store. The functions that add a pair wrap their argument in a temporary
 * RValue and hand it to one helper, which finds the map under the lock and releases the temporary
 * on every path.
 */
#include "Files/DataStructures/DsService.h"

#include <cstdarg>
#include <vector>

#include "Files/Base/ValueThread.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"

namespace {

// Adds key -> value (released afterwards) to the live map at index.
bool AddPairToDsMap(int index, const char* key, RValue* value) {
  if (key == nullptr) {
    FREE_RValue(value);
    return false;
  }
  // Held from the lookup through Add, so no other holder of the mutex can change the slot between
  // the two.
  DS_AutoMutex lock;
  CDS_Map* map = themaps.At(index);
  if (map == nullptr) {
    FREE_RValue(value);
    return false;
  }
  RValue name;
  RValue_SetUndefined(&name);
  QJCreateString(&name, key);
  map->Add(&name, value);
  FREE_RValue(&name);
  FREE_RValue(value);
  return true;
}

}  // namespace

int CreateDsMap(int count, ...) {
  // No other thread reaches the map until it is in its slot.
  PrivateValuesScope building;
  auto* map = new CDS_Map();
  va_list triples;
  va_start(triples, count);
  for (int i = 0; i < count; ++i) {
    // The argument types must match exactly, as nothing converts variadic arguments to what is
    // read here: a caller passes 5.0, not 5, and a null text as a char pointer.
    const char* key = va_arg(triples, const char*);
    const double number = va_arg(triples, double);
    const char* text = va_arg(triples, const char*);
    map->Add(key, number, text);
  }
  va_end(triples);
  DS_AutoMutex lock;
  const int index = FindFreeDsMapIndex();
  themaps.items[index] = map;
  return index;
}

void CreateDsMaps(int mapCount, int entriesPerMap, const DsMapEntry* entries, int* indices) {
  if (mapCount <= 0) return;
  std::vector<CDS_Map*> maps(static_cast<size_t>(mapCount));
  {
    PrivateValuesScope building;
    for (int m = 0; m < mapCount; ++m) {
      auto* map = new CDS_Map();
      for (int i = 0; i < entriesPerMap; ++i) {
        // With 3 entries per map, map 2 starts at entries[6], so its entry 1 is entries[7].
        const DsMapEntry& entry = entries[m * entriesPerMap + i];
        map->Add(entry.key, entry.number, entry.text);
      }
      maps[static_cast<size_t>(m)] = map;
    }
  }
  DS_AutoMutex lock;
  for (int m = 0; m < mapCount; ++m) {
    // Each slot is filled before the next search, which could otherwise return the same index
    // again.
    const int index = FindFreeDsMapIndex();
    themaps.items[index] = maps[static_cast<size_t>(m)];
    indices[m] = index;
  }
}

CDS_Map* GetDsMap(int index) {
  // Covers just the slot read; the caller must keep the map alive while using the pointer.
  DS_AutoMutex lock;
  return themaps.At(index);
}

bool AddToDsMap(int index, const char* key, double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return AddPairToDsMap(index, key, &value);
}

bool AddToDsMap(int index, const char* key, const char* text) {
  if (key == nullptr) return false;
  RValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text != nullptr ? text : "");
  return AddPairToDsMap(index, key, &value);
}

bool AddBoolToDsMap(int index, const char* key, bool truth) {
  RValue value;
  RValue_SetBool(&value, truth);
  return AddPairToDsMap(index, key, &value);
}

bool AddObjectToDsMap(int index, const char* key, QJObjectBase* object) {
  RValue value;
  RValue_SetObject(&value, object);
  return AddPairToDsMap(index, key, &value);
}

void DestroyDsMap(int index) { DsPools_DestroyMap(index); }

void DestroyDsList(int index) { DsPools_DestroyList(index); }

CDS_List* F_DsListGetCDS(int index) {
  CDS_List* list = thelists.At(index);
  if (list == nullptr) QJError("Data structure with index does not exist.");
  return list;
}

int F_DsListSize_Internal(int index) {
  CDS_List* list = F_DsListGetCDS(index);
  return list != nullptr ? list->Size() : 0;
}
