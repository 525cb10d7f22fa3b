// CDS_Queue: the storage behind a ds_queue handle. The live values are slots
// head .. tail - 1 in arrival order; the slot count grows by 16 and a dequeue
// renumbers the live values from slot 0 only once the head has passed 16
// slots and half the used range. The text form carries every slot, head and
// tail.
//
// Renumbering moves each live value down by the head and leaves the number 0
// where it was; the slots in between and past the tail keep what they held.
// While every slot outside the live range holds the number 0 (always, unless
// a text record or a copy of one put something there), that is the same as
// renumbering the slots from the head: slot i is kept at block index
// base + i, renumbering moves the base instead of the values, and the block's
// end may fall short of the last slots, which then read as the number 0 until
// an enqueue reaches them. The values move to the block's front only when an
// enqueue runs out of block and the base is at least the live count, which
// keeps both the moves and the block bounded. Otherwise the values move.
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
  int Capacity() const { return m_capacity; }
  DS_GCProxy* Proxy() const { return m_proxy; }
  // Slot i, 0 <= i < Capacity().
  const RValue& SlotAt(int i) const;

  void Enqueue(const RValue* value) {
    if (value == nullptr) return;
    if (m_tail >= m_capacity) m_capacity = m_tail + kDsSlotGrowStep;
    if (m_base + m_tail >= m_slots.capacity) MakeRoom();
    m_mayHoldCounted = m_mayHoldCounted || KindIsReference(value->kind);
    DsSlots_Store(&m_slots[m_base + m_tail], value, m_proxy, DS_KIND_QUEUE, this);
    ++m_tail;
  }
  // The slot of the old head (after any compaction it still holds the
  // value), or null when empty. The caller moves the value out and leaves
  // the number 0 there.
  RValue* Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int head = m_head;
    RValue* slot = &m_slots[m_base + head];
    m_head = head + 1;
    // Renumbering leaves the returned slot below the new base, out of reach.
    if (head >= kCompactFrom && head >= m_tail / 2) Compact();
    return slot;
  }
  // Replaces the entry `offset` after the head (0: the head); false outside.
  bool ReplaceFromHead(int offset, const RValue* value) {
    if (value == nullptr || offset < 0 || offset >= m_tail - m_head) return false;
    m_mayHoldCounted = m_mayHoldCounted || KindIsReference(value->kind);
    DsSlots_Store(&m_slots[m_base + m_head + offset], value, m_proxy, DS_KIND_QUEUE, this);
    return true;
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

  // Renumbers the live values from slot 0.
  void Compact();
  // Block room for the slot at the tail: the values move to the block's
  // front when the base is at least the live count, else the block grows.
  void MakeRoom();
  // The values move to block index = slot index (base 0).
  void MoveToFront();

  int m_tail = 0;
  int m_head = 0;
  int m_capacity = 0;  // the slot count, written in the text form
  int m_base = 0;      // block index of slot 0
  DsSlotArray m_slots;
  // Every block index outside base + head .. base + tail - 1 holds the
  // number 0: callers leave 0 in a dequeued slot, growth adds zeros and a
  // move clears what it vacates. Only a text record or a copy of a queue
  // that read one can break it; the base then stays 0 until Clear.
  bool m_outsideIsZero = true;
  DS_GCProxy* m_proxy = nullptr;
  // False while no slot can hold a counted value: release then has nothing
  // to release. Only stores set it.
  bool m_mayHoldCounted = false;
};
