/*
 * Keeps the handle tables for the six kinds of data structure and handles finding a slot, testing
 * it, counting live slots and tearing structures down. FindFree picks a slot, the creating code
 * stores its pointer there, and every later access by index goes through the pool's items. Lists
 * and maps are deleted through DeleteInSlot, while the other four kinds go through a table of
 * destroy routines that DataStructures_Init fills. Teardown empties a slot before the structure in
 * it is destroyed, so nested destruction can't reach it twice. Some functions take the DsMutex
 * themselves and others leave that to the caller, so check before calling from a second thread.
 */
#include "Files/DataStructures/DsPools.h"

#include "Files/Code/Conversions.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"

DsPool<CDS_List> thelists;
DsPool<CDS_Map> themaps;

namespace Function_Data_Structures {
DsPool<CDS_Stack> thestacks;
DsPool<CDS_Queue> thequeues;
DsPool<CDS_Grid> thegrids;
DsPool<CDS_Priority> theprio;
}  // namespace Function_Data_Structures

using namespace Function_Data_Structures;

namespace {

constexpr int kPoolFirstCapacity = 16;

// Indexed by ds_exists kind; entries 0 (unused), 1 map and 2 list stay null.
DsDestroyRoutine s_destroyRoutines[7] = {};

// pool.count is read again on each pass. The slot is emptied before the routine runs, so a lookup
// by index during destruction gets null instead of a half-destroyed structure.
template <typename T>
void DestroyEveryOther(DsPool<T>& pool, int dsKind) {
  for (int i = 0; i < pool.count; ++i) {
    T* structure = pool.items[i];
    if (structure == nullptr) continue;
    pool.Empty(i);
    if (s_destroyRoutines[dsKind] != nullptr) s_destroyRoutines[dsKind](structure);
  }
}

// Empties the slot before the structure goes, so a cascade that reaches the
// slot again finds it free.
template <typename T>
void DeleteInSlot(DsPool<T>& pool, int index) {
  T* structure = pool.At(index);
  if (structure == nullptr) return;
  pool.Empty(index);
  delete structure;
}

// The destroy table passes void*, and deleting a void* runs no destructor. The cast restores the
// type, so T must be the type whose pool uses that table entry.
template <typename T>
void DeleteStructure(void* structure) {
  delete static_cast<T*>(structure);
}

template <typename T>
bool SlotLive(const DsPool<T>& pool, int index) {
  return pool.At(index) != nullptr;
}

}  // namespace

// Starts at lowestFree instead of 0, which works because the slots below it are taken. With slots
// 0 to 2 live and slot 1 then emptied, lowestFree drops to 1 and 1 is returned. It stays at 1
// after the store, and the next search steps over it. Calling twice without storing returns the
// same slot twice.
template <typename T>
int DsPool<T>::FindFree() {
  for (int i = lowestFree; i < count; ++i) {
    if (items[i] == nullptr) return lowestFree = i;
  }
  if (count >= capacity) {
    // Doubling keeps a pool of many structures from copying its table at
    // every sixteenth creation.
    const int grown = capacity < kPoolFirstCapacity ? kPoolFirstCapacity : capacity * 2;
    items = static_cast<T**>(QJRealloc(items, sizeof(T*) * static_cast<size_t>(grown)));
    // The reallocated tail holds garbage, and the rest of the pool reads null as free, so the new
    // entries must be cleared. Capacity goes 0, 16, 32, 64.
    for (int i = capacity; i < grown; ++i) items[i] = nullptr;
    capacity = grown;
  }
  lowestFree = count;
  return count++;
}

// Walks upwards, so the last live slot seen is the highest. With slots 0 and 2 live and 1 free it
// returns 2 and sets maxIndex to 2.
template <typename T>
int DsPool<T>::CountLive(int& maxIndex) const {
  int live = 0;
  maxIndex = -1;
  for (int i = 0; i < count; ++i) {
    if (items[i] == nullptr) continue;
    ++live;
    maxIndex = i;
  }
  return live;
}

template <typename T>
void DsPool<T>::Release() {
  QJFree(items);
  items = nullptr;
  capacity = 0;
  count = 0;
  lowestFree = 0;
}

// The larger member functions are defined here and not in the header, so other files can link to
// them only for the types instantiated in these lines. A new kind of pool needs its own line.
template struct DsPool<CDS_List>;
template struct DsPool<CDS_Map>;
template struct DsPool<CDS_Stack>;
template struct DsPool<CDS_Queue>;
template struct DsPool<CDS_Grid>;
template struct DsPool<CDS_Priority>;

// Hands out the table itself, without a lock. Entries may be null, and the pointer goes stale when
// FindFree grows the pool, so fetch it again after creating a structure.
CDS_Stack** GetTheStacks(int& count) {
  count = thestacks.count;
  return thestacks.items;
}
CDS_Queue** GetTheQueues(int& count) {
  count = thequeues.count;
  return thequeues.items;
}
CDS_Priority** GetThePriorityQueues(int& count) {
  count = theprio.count;
  return theprio.items;
}
CDS_Grid** GetTheGrids(int& count) {
  count = thegrids.count;
  return thegrids.items;
}

int CountDsStackEntries(int& maxIndex, int& slotCount) {
  slotCount = thestacks.count;
  return thestacks.CountLive(maxIndex);
}
int CountDsQueueEntries(int& maxIndex, int& slotCount) {
  slotCount = thequeues.count;
  return thequeues.CountLive(maxIndex);
}
int CountDsListEntries(int& maxIndex, int& slotCount) {
  slotCount = thelists.count;
  return thelists.CountLive(maxIndex);
}
int CountDsMapEntries(int& maxIndex, int& slotCount) {
  slotCount = themaps.count;
  return themaps.CountLive(maxIndex);
}
int CountDsPrioEntries(int& maxIndex, int& slotCount) {
  slotCount = theprio.count;
  return theprio.CountLive(maxIndex);
}
int CountDsGridEntries(int& maxIndex, int& slotCount) {
  slotCount = thegrids.count;
  return thegrids.CountLive(maxIndex);
}

int FindFreeDsListIndex() { return thelists.FindFree(); }

// The lock ends on return and the slot is not reserved. Code that can race with another thread
// must hold its own DS_AutoMutex over both this call and the store, which works because the mutex
// is recursive.
int FindFreeDsMapIndex() {
  DS_AutoMutex lock;
  return themaps.FindFree();
}

uint32_t DsKind_RefTag(int dsKind) {
  switch (dsKind) {
    case 1:
      return REFTYPE_DS_MAP;
    case 2:
      return REFTYPE_DS_LIST;
    case 3:
      return REFTYPE_DS_STACK;
    case 4:
      return REFTYPE_DS_QUEUE;
    case 5:
      return REFTYPE_DS_GRID;
    case 6:
      return REFTYPE_DS_PRIORITY;
    default:
      return 0;
  }
}

bool DataStructures_Exists(int dsKind, int index) {
  DS_AutoMutex lock;
  switch (dsKind) {
    case 1:
      return SlotLive(themaps, index);
    case 2:
      return SlotLive(thelists, index);
    case 3:
      return SlotLive(thestacks, index);
    case 4:
      return SlotLive(thequeues, index);
    case 5:
      return SlotLive(thegrids, index);
    case 6:
      return SlotLive(theprio, index);
    default:
      return false;
  }
}

// Kinds 1 and 2 are ignored because maps and lists are deleted directly. The range test also keeps
// the write inside the seven-entry table.
void DsPools_SetDestroyRoutine(int dsKind, DsDestroyRoutine destroy) {
  if (dsKind >= 3 && dsKind <= 6) s_destroyRoutines[dsKind] = destroy;
}

void DsPools_DestroyList(int index) {
  DS_AutoMutex lock;
  DeleteInSlot(thelists, index);
}

void DsPools_DestroyMap(int index) {
  DS_AutoMutex lock;
  DeleteInSlot(themaps, index);
}

// Deleting empties the slot first, but clearing leaves the map in its slot. The mark stops a map
// that contains itself, directly or through others, from being deleted in the middle of its own
// clear.
void DsPools_DestroyNestedMap(int index) {
  const CDS_Map* map = themaps.At(index);
  if (map != nullptr && map->m_destructionMark == 0) DeleteInSlot(themaps, index);
}

void DsPools_DestroyNestedList(int index) {
  const CDS_List* list = thelists.At(index);
  if (list != nullptr && list->m_destructionMark == 0) DeleteInSlot(thelists, index);
}

// Strips the marks from a copy, so the caller's value keeps them and the switch compares bare
// kinds.
int DS_NestedIndex(const RValue& value) {
  RValue plain = value;
  plain.kind &= KIND_MASK;
  switch (plain.kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return INT32_RValue(&plain);
    default:
      // A mark on a text or an object names nothing; reading it as a number
      // could raise an error in the middle of a clear (or a destructor).
      return -1;
  }
}

void DataStructures_Init() {
  DsMutex_Create();
  DsPools_SetDestroyRoutine(DS_KIND_STACK, DeleteStructure<CDS_Stack>);
  DsPools_SetDestroyRoutine(DS_KIND_QUEUE, DeleteStructure<CDS_Queue>);
  DsPools_SetDestroyRoutine(DS_KIND_GRID, DeleteStructure<CDS_Grid>);
  DsPools_SetDestroyRoutine(DS_KIND_PRIORITY, DeleteStructure<CDS_Priority>);
  HandleValidation_SetDataStructureSource(DataStructures_Exists);
}

int g_HTTP_AsyncLoad = -1;

// Destroying a map also destroys its nested maps and lists, whose slots are then already null when
// these loops reach them. The lock is held throughout, and the cascade may take it again on this
// thread.
void FreeAllDataStructures() {
  DS_AutoMutex lock;
  for (int i = 0; i < themaps.count; ++i) DeleteInSlot(themaps, i);
  for (int i = 0; i < thelists.count; ++i) DeleteInSlot(thelists, i);
  DestroyEveryOther(thestacks, 3);
  DestroyEveryOther(thequeues, 4);
  DestroyEveryOther(thegrids, 5);
  DestroyEveryOther(theprio, 6);
  g_HTTP_AsyncLoad = -1;
}

// Release drops a table without looking at its slots, so the structures must be destroyed first.
// It also returns the slot counts to 0.
void DataStructures_Reset() {
  FreeAllDataStructures();
  DS_AutoMutex lock;
  thelists.Release();
  themaps.Release();
  thestacks.Release();
  thequeues.Release();
  thegrids.Release();
  theprio.Release();
}
