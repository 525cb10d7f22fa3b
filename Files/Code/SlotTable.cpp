/*
 * Hands out and takes back numbered places in one growing array of object pointers, where a null
 * entry means a free slot. An allocation pops candidates off a stack of free ranges, then falls
 * back on scanning the array, and grows both arrays when room runs short. The stack is only a
 * hint: each candidate is tested against the array before use, so stale ranges do no harm. After
 * objects are moved, the stack has to be rebuilt with resetFreeRanges.
 */
#include "Files/Code/SlotTable.h"

#include <algorithm>
#include <cstring>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"

class QJObjectBase;
extern QJSlot<QJObjectBase> g_slotObjects;

template <typename T>
void QJSlot<T>::EnsureStarted() {
  if (m_objects != nullptr) return;
  m_capacity = m_initialCapacity;
  m_freeCapacity = m_initialCapacity;
  m_objects = static_cast<T**>(QJAlloc(sizeof(T*) * static_cast<size_t>(m_capacity)));
  std::memset(m_objects, 0, sizeof(T*) * static_cast<size_t>(m_capacity));
  m_freeRanges = static_cast<int32_t*>(QJAlloc(sizeof(int32_t) * 2 * static_cast<size_t>(m_freeCapacity)));
  m_freeCount = 0;
  PushRange(0, m_capacity - 1);
}

template <typename T>
QJSlot<T>::~QJSlot() {
  // The global table is left to the end of the process: objects still alive
  // then are reached through it, and a table that frees its arrays during
  // static destruction would strand them.
  if (this == reinterpret_cast<void*>(&g_slotObjects)) return;
  QJFree(m_objects);
  QJFree(m_freeRanges);
}

template <typename T>
void QJSlot<T>::PushRange(int first, int last) {
  if (m_freeCount == m_freeCapacity) {
    // Released slots can outnumber the table when ranges were split: keep room.
    m_freeCapacity = m_freeCapacity * 2 + 2;
    m_freeRanges = static_cast<int32_t*>(
        QJRealloc(m_freeRanges, sizeof(int32_t) * 2 * static_cast<size_t>(m_freeCapacity)));
  }
  m_freeRanges[m_freeCount * 2] = first;
  m_freeRanges[m_freeCount * 2 + 1] = last;
  ++m_freeCount;
}

template <typename T>
void QJSlot<T>::Grow(int reserved) {
  const int oldCapacity = m_capacity;
  // With 128 slots and 20 reserved this gives (128 + 20) * 3 / 2 = 222, and slots 128 to 221
  // become a new free range.
  const int newCapacity = (oldCapacity + reserved) * 3 / 2;
  m_objects = static_cast<T**>(QJRealloc(m_objects, sizeof(T*) * static_cast<size_t>(newCapacity)));
  // The new tail must be null, since null is what marks a slot as free.
  std::memset(m_objects + oldCapacity, 0, sizeof(T*) * static_cast<size_t>(newCapacity - oldCapacity));
  m_capacity = newCapacity;
  if (m_freeCapacity < newCapacity) {
    m_freeCapacity = newCapacity;
    m_freeRanges = static_cast<int32_t*>(
        QJRealloc(m_freeRanges, sizeof(int32_t) * 2 * static_cast<size_t>(m_freeCapacity)));
  }
  PushRange(oldCapacity, newCapacity - 1);
}

template <typename T>
int QJSlot<T>::allocSlot(T* object, int rangeStart, int rangeEnd) {
  EnsureStarted();
  const int reserved = std::max(rangeEnd - rangeStart, 0);
  if (m_count >= m_capacity - reserved) Grow(reserved);
  auto inRange = [&](int slot) { return slot >= rangeStart && slot < rangeEnd; };
  int found = -1;
  while (m_freeCount > 0 && found < 0) {
    int32_t* top = &m_freeRanges[(m_freeCount - 1) * 2];
    const int first = top[0];
    const int last = top[1];
    if (!inRange(first) && first < m_capacity && m_objects[first] == nullptr) found = first;
    // The candidate leaves the stack even when it was rejected, so slots skipped for lying in the
    // reserved range can later be found only by the scans or after a reset.
    if (first < last) {
      top[0] = first + 1;
    } else {
      --m_freeCount;
    }
  }
  if (found < 0) {
    const int limit = std::min(rangeStart, m_capacity);
    for (int i = m_searchStart; i < limit && found < 0; ++i) {
      if (m_objects[i] == nullptr) found = i;
    }
  }
  if (found < 0) {
    int i = std::max(m_searchStart, rangeEnd);
    // Counts the slots from i to the end plus those below rangeStart. With 128 slots, range [40,
    // 60) and a search start of 70 that is 98: slots 70 to 127, then 0 to 39. The last scan covers
    // 60 to 69.
    int remaining = m_capacity + rangeStart - i;
    for (; remaining > 0 && found < 0; --remaining) {
      if (i >= m_capacity) i = 0;
      if (m_objects[i] == nullptr && !inRange(i)) found = i;
      ++i;
    }
  }
  if (found < 0) {
    const int limit = std::min(m_capacity, m_searchStart);
    for (int i = rangeEnd; i < limit && found < 0; ++i) {
      if (m_objects[i] == nullptr) found = i;
    }
  }
  // The growth rule keeps a free slot outside the range; this only guards it.
  if (found < 0) {
    Grow(reserved);
    return allocSlot(object, rangeStart, rangeEnd);
  }
  m_objects[found] = object;
  m_searchStart = found;
  ++m_count;
  return found;
}

template <typename T>
void QJSlot<T>::releaseSlot(int slot) {
  // A second release of the same slot stops here, so the live count drops once per object.
  if (slot < 0 || slot >= m_capacity || m_objects[slot] == nullptr) return;
  m_objects[slot] = nullptr;
  PushRange(slot, slot);
  m_searchStart = std::min(m_searchStart, slot);
  --m_count;
}

template <typename T>
void QJSlot<T>::moveSlot(int from, int to) {
  // The live count stays right because the object only changes place. The two slots must differ,
  // or the entry would be cleared.
  m_objects[to] = m_objects[from];
  m_objects[from] = nullptr;
}

template <typename T>
void QJSlot<T>::resetFreeRanges(int first, int last) {
  m_freeCount = 0;
  if (first <= last) PushRange(first, last);
}

// The member bodies are in this source file, so other files can link only against the
// instantiation made here.
template class QJSlot<QJObjectBase>;

constinit QJSlot<QJObjectBase> g_slotObjects(128);

QJSlotStats SlotTable_Stats() {
  // Without this, a table not yet used would report a capacity of 0 instead of 128.
  g_slotObjects.EnsureStarted();
  return {g_slotObjects.capacity(), g_slotObjects.liveCount(), g_slotObjects.searchStart(),
          g_slotObjects.freeRangeCount()};
}

QJObjectBase* SlotTable_At(int slot) { return g_slotObjects.at(slot); }
