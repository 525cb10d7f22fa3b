// CDS_Stack: the storage behind a ds_stack handle. Slots 0 .. count - 1 hold
// the values, slot 0 the bottom; the storage grows by 16 slots.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsSlots.h"

class DS_GCProxy;

class CDS_Stack {
 public:
  CDS_Stack() = default;
  // As Clear.
  virtual ~CDS_Stack();
  CDS_Stack(const CDS_Stack&) = delete;
  CDS_Stack& operator=(const CDS_Stack&) = delete;

  int Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  int Capacity() const { return m_slots.capacity; }
  DS_GCProxy* Proxy() const { return m_proxy; }
  // Slot i of the storage (0 .. capacity - 1), for the text form and tests.
  const RValue& SlotAt(int i) const { return m_slots[i]; }

  void Push(const RValue* value);
  // The old top's slot (count already lowered), or null when empty. The
  // caller moves the value out and leaves the number 0 there.
  RValue* Pop();
  // The top's slot, or null when empty.
  RValue* Top() const;
  // Replaces the entry `depth` below the top (0: the top); false outside.
  bool ReplaceFromTop(int depth, const RValue* value);
  // Releases the live values, frees the storage, detaches the proxy.
  void Clear();
  // A copy of source: its count, its capacity and every slot of it. Null clears.
  void Assign(const CDS_Stack* source);

  // Tag 103: the count, then the values bottom first.
  void WriteToString(const char*& out) const;
  // Tags 101..103 (oldFormat: every value read as a text). False, and the
  // stack untouched, for another tag or a refused record.
  bool ReadFromString(const char* text, bool oldFormat);

  // Collector hook: marks the objects held (not their members).
  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  // Queues every held value for marking, owned by the proxy.
  void Mark4GC() const;

 private:
  int m_count = 0;
  DsSlotArray m_slots;
  DS_GCProxy* m_proxy = nullptr;
};
