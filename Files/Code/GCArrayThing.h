// The collected holder of one script array record. Values point at the
// record; the record points back at its holder, which the write barrier and
// the collector see.
#pragma once

#include "Files/Code/QJObjectBase.h"

struct RefDynamicArrayOfRValue;

class GCArrayThing : public QJObjectBase {
 public:
  GCArrayThing();
  // Releases every element and frees the storage and the record.
  ~GCArrayThing() override;

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  // Queues one chunk of elements from first on, and the rest as a later entry.
  void MarkElementsFrom(int32_t first);
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  RefDynamicArrayOfRValue* m_pArray;
};

// Accessors of the array record for other modules.
int Array_GetRef(RefDynamicArrayOfRValue* array);
int Array_IncRef(RefDynamicArrayOfRValue* array);
int Array_DecRef(RefDynamicArrayOfRValue* array);
void Array_SetOwner(RefDynamicArrayOfRValue* array);
int64_t Array_GetOwner(RefDynamicArrayOfRValue* array);
int Array_GetLength(RefDynamicArrayOfRValue* array);
RValue* Array_GetEntry(RefDynamicArrayOfRValue* array, int index);
