// The record through which the collector thread hands work back to the main
// thread: value cells to return to the pool, string and array references to
// drop (only the main thread touches reference counts), and array holders
// whose memory the thread deletes once the main thread has dropped what their
// storage referred to.
#pragma once

#include <cstdint>

struct RValue;
class GCArrayThing;

struct GCContext {
  // Value cells waiting to go back to the pool, linked through their first
  // word; the first cell returned is the tail.
  RValue* m_returnedHead = nullptr;
  RValue* m_returnedTail = nullptr;
  int64_t m_returnedCount = 0;
  // Values whose string or array reference the main thread drops.
  RValue** m_release = nullptr;
  // Per release entry: 1 = the cell goes back to the pool afterwards, 0 = it
  // belongs to an array's storage.
  uint8_t* m_returnFlags = nullptr;
  int32_t m_releaseCapacity = 0;
  int32_t m_releaseCount = 0;
  GCArrayThing** m_arrays = nullptr;
  int32_t m_arraysCapacity = 0;
  int32_t m_arraysCount = 0;

  void AddRValToDecRef(RValue* value, bool returnCell);
  void AddArrayToFree(GCArrayThing* holder);
  // Puts a cell on the returned list.
  void ReturnCell(RValue* cell);
  // Gives the returned cells to the pool's free list and empties that list.
  void GiveCellsToPool();
  // Frees the record's arrays (end of the run).
  void FreeStorage();
};
