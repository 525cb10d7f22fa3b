// Plain functions other modules use on maps and lists without going through
// built-ins: building an event map in one call (from any thread), adding to
// and destroying maps by index, and reading lists by index.
#pragma once

class CDS_List;
class CDS_Map;
class QJObjectBase;
struct RValue;

// count triples (const char* key, double number, const char* text): each
// key a string, its value the text when given, else the number (a repeated
// key keeps its first value). The map is built privately; only its insertion
// into the pool takes the DsMutex, so any thread may call this. Returns the
// map's index.
int CreateDsMap(int count, ...);

// One (key, number, text) entry of a map CreateDsMaps builds.
struct DsMapEntry {
  const char* key;
  double number;
  const char* text;
};
// mapCount maps of entriesPerMap entries each (entries holds them map after
// map), each built as CreateDsMap builds it; their slots are taken in order
// under one hold of the DsMutex, so the indices are the ones as many
// CreateDsMap calls would give. indices receives them.
void CreateDsMaps(int mapCount, int entriesPerMap, const DsMapEntry* entries, int* indices);

// The map in the slot (read under the DsMutex), or null.
CDS_Map* GetDsMap(int index);

// Add one pair under the DsMutex. False without a key or a live map; true
// otherwise, also when the key was present and nothing changed.
bool AddToDsMap(int index, const char* key, double number);
bool AddToDsMap(int index, const char* key, const char* text);  // null text: ""
bool AddBoolToDsMap(int index, const char* key, bool truth);
// Main thread only: a struct value may need the map's collector proxy.
bool AddObjectToDsMap(int index, const char* key, QJObjectBase* object);

// As ds_map_destroy / ds_list_destroy: a live structure is destroyed (its
// nested structures with it) and its slot emptied; anything else is ignored.
void DestroyDsMap(int index);
void DestroyDsList(int index);

// The list in the slot; "Data structure with index does not exist." (a
// script error) and null / 0 for a free slot or one outside the pool.
CDS_List* F_DsListGetCDS(int index);
int F_DsListSize_Internal(int index);

// A small queue interface over ds_queue slots, as the queue built-ins do it
// with the index given as a number: a negative index does nothing (size 0);
// a slot that holds no queue raises the built-ins' handle error.
int DsQueueCreate();
// count pairs (double number, const char* text): the text as a string when
// given, else the number, enqueued in order.
void DsQueueEnqueue(int index, int count, ...);
// count pairs (double number, void* pointer): a pointer value when the
// pointer is not null, else the number.
void DsQueueEnqueuePtr(int index, int count, ...);
// out (its old contents released) receives the head value, moved out of the
// queue; undefined when the queue is empty.
void DsQueueDequeue(int index, RValue& out);
int DsQueueSize(int index);
void DsQueueClear(int index);
