// CDS_List: the storage behind a ds_list handle, an indexed growable
// sequence of script values. An element whose kind word carries a nested
// mark (KIND_MARK_NESTED_MAP / _LIST) names another structure by pool index;
// the list owns it and destroys it when cleared.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class DS_GCProxy;

class CDS_List {
 public:
  CDS_List() = default;
  // Clears (destroying owned nested structures), frees the storage, detaches the proxy.
  virtual ~CDS_List();
  CDS_List(const CDS_List&) = delete;
  CDS_List& operator=(const CDS_List&) = delete;

  int Size() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  int Capacity() const { return m_capacity; }
  DS_GCProxy* Proxy() const { return m_proxy; }

  // Appends a copy; grows by 16 slots below 136, by capacity / 8 from there.
  void Add(const RValue* value);
  // Nothing when index < 0 or index > count; index == count appends.
  void Insert(int index, const RValue* value);
  // A negative index raises "DS_LIST index is negative", one past what an
  // array may hold "DS_LIST index is too large"; an index at or past the end
  // extends the list with numbers 0. old (when given) receives the
  // previous value (0 past the old end). Returns old.
  RValue* Set(int index, const RValue* value, RValue* old = nullptr);
  // Out of range raises the out-of-bounds error and changes nothing.
  void Replace(int index, const RValue* value);
  // Nothing when out of range.
  void Delete(int index);
  // First index comparing equal under the data-structure precision, or -1.
  int Find(const RValue* value) const;
  // The slot, or null outside 0 .. count - 1.
  RValue* GetValue(int index) const;
  // Orders slots 0 .. count - 1 by QJCompareVal (undefined against a value
  // counts as less); stays in range whatever the comparison answers.
  void Sort(bool ascending);
  // count * 8 random exchanges drawn from the runtime generator.
  void Shuffle();
  // Empties the list, destroying the nested structures it owns (each at most
  // once per cascade, a list holding itself included). Takes the DsMutex.
  void Clear();
  // Becomes a copy of source (marks included); null clears.
  void Assign(const CDS_List* source);

  // The text form (tag 303): a new memory-manager text the caller frees.
  void WriteToString(const char*& out) const;
  // Replaces the elements from a text of tag 301..303 (oldFormat: every
  // element read as a text), emptying the list with Clear first. False, and
  // the list untouched, for another tag or a refused record.
  bool ReadFromString(const char* text, bool oldFormat);

  // Calls visit(value) for slots 0 .. count - 1.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (int i = 0; i < m_count; ++i) visit(m_items[i]);
  }

  // Collector hooks: MarkOnlyChildren4GC marks the objects held (not their
  // members); Mark4GC queues every held value for marking, owned by the proxy.
  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  void Mark4GC() const;

  // Set while the list is being cleared, so a cascade never follows a nested
  // reference back into it.
  int m_destructionMark = 0;

 private:
  void GrowTo(int capacity);
  void Store(RValue* slot, const RValue* value);

  int m_count = 0;
  int m_capacity = 0;
  RValue* m_items = nullptr;
  DS_GCProxy* m_proxy = nullptr;
};

// Releases a held value; when it carries a nested mark, destroys the structure
// it names (unless that one is being cleared) and empties its pool slot.
// Leaves the value undefined. Lists and maps clear their elements through it.
void DS_ReleaseOwned(RValue* value);
