/*
 * Carries the collector's work in arrays that double when full and in a list threaded through the
 * returned cells themselves, which needs no allocation. GiveCellsToPool empties only that list and
 * leaves the arrays alone. FreeStorage does the reverse, so neither call replaces the other.
 */
#include "Files/Base/GCContext.h"

#include "Files/Base/MemoryManager.h"

namespace {
template <typename T>
T* GrowContextArray(T* items, int32_t* capacity) {
  *capacity = *capacity == 0 ? 1 : *capacity * 2;
  return static_cast<T*>(qj_realloc(items, sizeof(T) * static_cast<size_t>(*capacity)));
}
}  // namespace

void GCContext::AddRValToDecRef(RValue* value, bool returnCell) {
  if (m_releaseCount == m_releaseCapacity) {
    // Both arrays share one capacity. Growing the first already updates the member, so the flags
    // grow from this copy: from 4, both reach 8.
    int32_t flagsCapacity = m_releaseCapacity;
    m_release = GrowContextArray(m_release, &m_releaseCapacity);
    m_returnFlags = GrowContextArray(m_returnFlags, &flagsCapacity);
  }
  m_release[m_releaseCount] = value;
  m_returnFlags[m_releaseCount] = returnCell ? 1 : 0;
  ++m_releaseCount;
}

void GCContext::AddArrayToFree(GCArrayThing* holder) {
  if (m_arraysCount == m_arraysCapacity) m_arrays = GrowContextArray(m_arrays, &m_arraysCapacity);
  m_arrays[m_arraysCount++] = holder;
}

void GCContext::ReturnCell(RValue* cell) {
  *reinterpret_cast<RValue**>(cell) = m_returnedHead;
  if (m_returnedHead == nullptr) m_returnedTail = cell;
  m_returnedHead = cell;
  ++m_returnedCount;
}

void GCContext::GiveCellsToPool() {
  // An empty list is skipped, so the pool is handed only chains with a head and a tail.
  if (m_returnedHead != nullptr) FreeRValueChain(m_returnedHead, m_returnedTail, m_returnedCount);
  m_returnedHead = m_returnedTail = nullptr;
  m_returnedCount = 0;
}

void GCContext::FreeStorage() {
  qj_free(m_release);
  qj_free(m_returnFlags);
  qj_free(m_arrays);
  m_release = nullptr;
  m_returnFlags = nullptr;
  m_arrays = nullptr;
  m_releaseCapacity = m_releaseCount = m_arraysCapacity = m_arraysCount = 0;
}
