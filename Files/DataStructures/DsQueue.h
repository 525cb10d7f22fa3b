// CDS_Queue: the storage behind a ds_queue handle. The live values are slots
// head .. tail - 1 in arrival order; the storage grows by 16 slots and a
// dequeue moves the live values back to slot 0 only once the head has passed
// 16 slots and half the used range, so the cost spreads over the dequeues
// before it. The text form carries every slot, head and tail.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsSlots.h"

class DS_GCProxy;

class CDS_Queue {
 public:
  CDS_Queue() = default;
  // As Clear, and the storage is freed.
  virtual ~CDS_Queue();
  CDS_Queue(const CDS_Queue&) = delete;
  CDS_Queue& operator=(const CDS_Queue&) = delete;

  int Size() const { return m_tail - m_head; }
  int GetSize() const { return Size(); }
  bool Empty() const { return m_head == m_tail; }
  int HeadIndex() const { return m_head; }
  int TailIndex() const { return m_tail; }
  int Capacity() const { return m_slots.capacity; }
  DS_GCProxy* Proxy() const { return m_proxy; }
  const RValue& SlotAt(int i) const {
    ZeroStale();
    return m_slots[i];
  }

  void Enqueue(const RValue* value) {
    if (value == nullptr) return;
    if (m_tail >= m_slots.capacity) m_slots.Resize(m_tail + kDsSlotGrowStep);
    m_mayHoldCounted = m_mayHoldCounted || KindIsReference(value->kind);
    DsSlots_Store(&m_slots[m_tail], value, m_proxy, DS_KIND_QUEUE, this);
    ++m_tail;
  }
  // The slot of the old head (after any compaction it still holds the
  // value), or null when empty. The caller moves the value out and leaves
  // the number 0 there.
  RValue* Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int head = m_head;
    m_head = head + 1;
    // The returned slot lies at or past the new tail, so the moves leave it be.
    if (head >= kCompactFrom && head >= m_tail / 2) Compact();
    return &m_slots[head];
  }
  // The first and the last live slot, or null when empty.
  RValue* Head() const;
  RValue* Tail() const;
  // Releases every slot, head and tail 0, capacity 0 (the block is kept for
  // the next growth), proxy detached.
  void Clear();
  // Head, tail, capacity and every slot of source. Null clears.
  void Assign(const CDS_Queue* source);

  // Tag 203: tail, head, slot count, then every slot from 0.
  void WriteToString(const char*& out) const;
  // Tags 201..203. A record whose head, tail and slot count do not satisfy
  // 0 <= head <= tail <= slots is refused; false leaves the queue untouched.
  bool ReadFromString(const char* text, bool oldFormat);

  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  // Queues every held value for marking, owned by the proxy.
  void Mark4GC() const;

 private:
  // The head must have passed this many slots before a dequeue compacts.
  static constexpr int kCompactFrom = 16;

  void Compact();
  // Makes the slots a compaction left stale the number 0 they stand for.
  void ZeroStale() const;

  int m_tail = 0;
  int m_head = 0;
  DsSlotArray m_slots;
  DS_GCProxy* m_proxy = nullptr;
  // False while no slot can hold a counted value: compaction and release
  // then have nothing to release. Callers leave the number 0 in a dequeued
  // slot, so only stores set it.
  bool m_mayHoldCounted = false;
  // Slots from the tail up to here may still hold copies of plain values a
  // compaction moved down, to be read as the number 0: zeroing them at once
  // would be one more pass over a large queue, and a store overwrites them
  // anyway. Only a queue that holds no counted value leaves any; whatever
  // reads slots past the tail zeroes them first.
  mutable int m_staleEnd = 0;
};
