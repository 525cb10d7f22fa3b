// The collected object through which a data structure holding arrays,
// structs or accessors takes part in garbage collection. The structures are
// plain heap objects in their pools; the proxy is what the collector sees.
#pragma once

#include "Files/Code/QJObjectBase.h"
#include "Files/DataStructures/DsSlots.h"

class DS_GCProxy : public QJObjectBase {
 public:
  // Takes a slot and joins the global objects, which keep it alive while
  // its structure holds it. Main thread only (it is a script object).
  DS_GCProxy(int kind, void* data);

  // Kind -1 and out of the global objects: the collector frees it once
  // nothing else holds it, and it marks nothing from then on.
  void Detach();

  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;

  int m_dsKind;
  void* m_data;
};

// Marks the struct or accessor a value holds, not its members (the
// structures' MarkOnlyChildren4GC).
inline void DS_MarkHeldObject(const RValue& value, uint32_t* bitmap, int slotCount) {
  const uint32_t kind = value.Kind();
  if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && value.pObj != nullptr) {
    value.pObj->MarkThisOnly4GC(bitmap, slotCount);
  }
}

// Detaches the proxy (if any) and forgets it.
void DS_DropProxy(DS_GCProxy*& proxy);
