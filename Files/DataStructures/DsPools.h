// The six pools of data structures, one per kind, and their handles.
//
// Scripts hold a handle (a reference whose upper 32 bits are the kind's tag,
// the lower 32 bits the pool slot; a plain number also names a slot). A new
// structure takes the lowest free slot; the slot count (one more than the
// highest slot ever handed out) never shrinks. So a handle kept after its structure was destroyed names the
// next structure of that kind made in the same slot. The table's capacity
// doubles (from 16) as the slot count passes it.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class CDS_List;
class CDS_Map;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;

template <typename T>
struct DsPool {
  T** items = nullptr;
  int capacity = 0;
  int count = 0;  // the slot count
  // Every slot below is taken: the search for the lowest free one starts
  // here. Storing a structure keeps that true; emptying a slot goes through
  // Empty, which lowers it.
  int lowestFree = 0;

  // The structure in the slot, or null for a free slot or one outside the pool.
  T* At(int index) const { return index >= 0 && index < count ? items[index] : nullptr; }
  // The lowest free slot, or a new one at the end (the table grows first).
  // The slot is not reserved: store the new structure before choosing again.
  int FindFree();
  // Frees a slot inside the pool (its structure is the caller's to delete).
  void Empty(int index) {
    items[index] = nullptr;
    if (index < lowestFree) lowestFree = index;
  }
  // The number of live slots; maxIndex gets the highest live one (-1 none).
  int CountLive(int& maxIndex) const;
  // Forgets the table (the structures must be gone).
  void Release();
};

// The list and map pools are read by code across the runner.
extern DsPool<CDS_List> thelists;
extern DsPool<CDS_Map> themaps;

namespace Function_Data_Structures {
extern DsPool<CDS_Stack> thestacks;
extern DsPool<CDS_Queue> thequeues;
extern DsPool<CDS_Grid> thegrids;
extern DsPool<CDS_Priority> theprio;
}  // namespace Function_Data_Structures

// The tables of the other four kinds; count receives the slot count.
CDS_Stack** GetTheStacks(int& count);
CDS_Queue** GetTheQueues(int& count);
CDS_Priority** GetThePriorityQueues(int& count);
CDS_Grid** GetTheGrids(int& count);

// Live slots of a kind; maxIndex the highest live index (-1 none), slotCount
// the slot count. They feed the resource report.
int CountDsStackEntries(int& maxIndex, int& slotCount);
int CountDsQueueEntries(int& maxIndex, int& slotCount);
int CountDsListEntries(int& maxIndex, int& slotCount);
int CountDsMapEntries(int& maxIndex, int& slotCount);
int CountDsPrioEntries(int& maxIndex, int& slotCount);
int CountDsGridEntries(int& maxIndex, int& slotCount);

// The slot for a new list (no lock of its own) or map (takes the DsMutex).
int FindFreeDsListIndex();
int FindFreeDsMapIndex();

// The reference tag of each kind, and the tag a ds_exists kind number
// selects (0 for a number outside 1..6).
uint32_t DsKind_RefTag(int dsKind);

// Whether a structure of that ds_exists kind (1 map .. 6 priority) lives in
// the slot. Takes the DsMutex.
bool DataStructures_Exists(int dsKind, int index);

// Destroys the stack, queue, grid or priority queue in a slot: the module of
// that kind installs it (the pool only knows the pointer).
using DsDestroyRoutine = void (*)(void* structure);
void DsPools_SetDestroyRoutine(int dsKind, DsDestroyRoutine destroy);

// Destroys the list or map in the slot (its nested structures with it) and
// empties the slot; a free slot or one outside the pool is left alone.
// Destroying takes the DsMutex (the cascade may reach maps).
void DsPools_DestroyList(int index);
void DsPools_DestroyMap(int index);

// For the nested-structure cascade: destroys the map or list in the slot and
// empties the slot, unless the slot is free or out of range or the
// structure is being cleared right now.
void DsPools_DestroyNestedMap(int index);
void DsPools_DestroyNestedList(int index);

// The pool index a nested mark names: the value read as an integer without
// its marks; -1 when the kind holds no number.
int DS_NestedIndex(const RValue& value);

// Creates the DsMutex and installs the existence test handle validation
// reads. Start-up runs it before the built-ins are registered.
void DataStructures_Init();

// The map of the asynchronous event being delivered (async_load); -1 at all
// other times. Kept with the pools so that freeing every map forgets it.
extern int g_HTTP_AsyncLoad;

// Destroys every structure of every pool (maps first, then lists, stacks,
// queues, grids and priority queues), emptying each slot, and sets
// g_HTTP_AsyncLoad to -1; the quit table runs it. The slot counts stay.
void FreeAllDataStructures();
// FreeAllDataStructures, then every pool back to no table (tests).
void DataStructures_Reset();
