// The global slot table: every live script object sits in one slot, so the
// collector can mark with one bit per object. Released slots go on a stack of
// free ranges; slots inside the range of a collection in progress are never
// handed out, so an object made during that collection cannot be swept by it.
#pragma once

#include <cstdint>

template <typename T>
class QJSlot {
 public:
  // Allocates nothing until first used, so the global table needs no
  // start-up order with the memory manager.
  constexpr explicit QJSlot(int initialCapacity)
      : m_objects(nullptr),
        m_capacity(0),
        m_count(0),
        m_searchStart(0),
        m_freeRanges(nullptr),
        m_freeCount(0),
        m_freeCapacity(0),
        m_initialCapacity(initialCapacity) {}
  ~QJSlot();
  QJSlot(const QJSlot&) = delete;
  QJSlot& operator=(const QJSlot&) = delete;

  // Puts object into a free slot outside [rangeStart, rangeEnd) and returns it.
  int allocSlot(T* object, int rangeStart, int rangeEnd);
  void releaseSlot(int slot);
  // Compaction: moves the object of slot from into the empty slot to.
  void moveSlot(int from, int to);
  // After compaction: the free-range stack holds only [first, last].
  void resetFreeRanges(int first, int last);

  void EnsureStarted();
  T* at(int slot) const { return slot >= 0 && slot < m_capacity ? m_objects[slot] : nullptr; }
  int capacity() const { return m_capacity; }
  int liveCount() const { return m_count; }
  int searchStart() const { return m_searchStart; }
  int freeRangeCount() const { return m_freeCount; }

 private:
  void Grow(int reserved);
  void PushRange(int first, int last);

  T** m_objects;
  int m_capacity;
  int m_count;
  int m_searchStart;
  int32_t* m_freeRanges;  // pairs [first, last]
  int m_freeCount;        // number of pairs
  int m_freeCapacity;     // pairs the array holds
  int m_initialCapacity;
};

class QJObjectBase;
extern QJSlot<QJObjectBase> g_slotObjects;
