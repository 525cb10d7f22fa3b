// The collected holder of one script array record. Values point at the
// record; the record points back at its holder, which the write barrier and
// the collector see. The record lives inside the holder (the two always had
// one lifetime), and so do the elements of a small array: making an array of
// a few elements takes one block, not three, and freeing it gives back one.
#pragma once

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"

class GCArrayThing : public QJObjectBase {
 public:
  // Elements held in the holder itself: the most that keep the holder in the
  // block size it takes anyway (the object header alone outgrows the next
  // smaller one).
  static constexpr int32_t kInlineElements = 4;

  GCArrayThing();
  // Releases every element and frees storage held outside the holder.
  ~GCArrayThing() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  // Queues one chunk of elements from first on, and the rest as a later entry.
  void MarkElementsFrom(int32_t first);
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  RefDynamicArrayOfRValue* m_pArray;  // &m_record while the holder lives, null after
  RefDynamicArrayOfRValue m_record{};
  RValue m_inline[kInlineElements];
};

// True when the array's elements sit in its holder (they move out when the
// array grows past kInlineElements; the storage is then an ordinary block).
bool ARRAY_StorageInHolder(const RefDynamicArrayOfRValue* array);

// Accessors of the array record for other modules.
int Array_GetRef(RefDynamicArrayOfRValue* array);
int Array_IncRef(RefDynamicArrayOfRValue* array);
int Array_DecRef(RefDynamicArrayOfRValue* array);
void Array_SetOwner(RefDynamicArrayOfRValue* array);
int64_t Array_GetOwner(RefDynamicArrayOfRValue* array);
int Array_GetLength(RefDynamicArrayOfRValue* array);
RValue* Array_GetEntry(RefDynamicArrayOfRValue* array, int index);
