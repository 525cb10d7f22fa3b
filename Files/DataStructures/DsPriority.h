// CDS_Priority: the storage behind a ds_priority handle, an unordered list of
// (value, priority) entries in insertion order. It is not a heap: every
// extreme query scans all entries, comparing priorities under the
// data-structure precision, and ties go to the earliest entry. A removal moves
// the last entry into the freed slot, which decides later ties; the text form
// keeps the slot order.
#pragma once

#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsSlots.h"

class DS_GCProxy;

class CDS_Priority {
 public:
  CDS_Priority() = default;
  virtual ~CDS_Priority();
  CDS_Priority(const CDS_Priority&) = delete;
  CDS_Priority& operator=(const CDS_Priority&) = delete;

  int Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  int Capacity() const { return m_values.capacity; }
  DS_GCProxy* Proxy() const { return m_proxy; }
  const RValue& ValueAt(int i) const { return m_values[i]; }
  const RValue& PriorityAt(int i) const { return m_priorities[i]; }

  void Add(const RValue* value, const RValue* priority);
  // The first entry whose value equals value gets the new priority.
  void Change(const RValue* value, const RValue* priority);
  // Replaces the value of entry i, its priority kept; false outside.
  bool ReplaceValueAt(int i, const RValue* value);
  // The priority of the first entry whose value equals value, or null.
  RValue* Find(const RValue* value) const;
  // Removes the first entry whose value equals value (the last entry takes
  // its slot).
  void Delete(const RValue* value);
  // out (which holds nothing) becomes the number 0, then a copy of the value
  // of the lowest (highest) priority entry, which is removed.
  void DeleteMin(RValue* out);
  void DeleteMax(RValue* out);
  // The value of the lowest (highest) priority entry, or null when empty.
  RValue* FindMin() const;
  RValue* FindMax() const;
  // Releases every slot of both arrays, frees them, detaches the proxy.
  void Clear();
  // A copy of source, slot for slot. Null clears.
  void Assign(const CDS_Priority* source);

  // Tag 503: the count, the priorities in slot order, then the values.
  void WriteToString(const char*& out) const;
  // Tags 501..503; false, and the queue untouched, for another tag or a
  // refused record.
  bool ReadFromString(const char* text, bool oldFormat);

  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  // Queues every held value for marking, owned by the proxy.
  void Mark4GC() const;

 private:
  int FindIndex(const RValue* value) const;
  // The entry of the extreme priority (direction -1 lowest, 1 highest), or -1.
  int Extreme(int direction) const;
  // Releases entry i and moves the last entry into its slots.
  void RemoveAt(int i);
  void DeleteExtreme(RValue* out, int direction);
  void Store(RValue* slot, const RValue* value);

  int m_count = 0;
  DsSlotArray m_values;
  DsSlotArray m_priorities;
  DS_GCProxy* m_proxy = nullptr;
};
