#include "Files/DataStructures/DsSlots.h"

#include "Files/Code/ContextStack.h"
#include "Files/Code/QJMemory.h"
#include "Files/DataStructures/DsGCProxy.h"

void DsSlots_Resize(RValue*& items, int& capacity, int wanted) {
  if (wanted == capacity && (wanted > 0 || items == nullptr)) return;
  DsSlots_Release(items, wanted, capacity);
  if (wanted <= 0) {
    QJFree(items);
    items = nullptr;
    capacity = 0;
    return;
  }
  items = static_cast<RValue*>(QJRealloc(items, sizeof(RValue) * static_cast<size_t>(wanted)));
  for (int i = capacity; i < wanted; ++i) RValue_SetReal(&items[i], 0.0);
  capacity = wanted;
}

void DsSlots_Release(RValue* items, int from, int to) {
  for (int i = from < 0 ? 0 : from; i < to; ++i) {
    FREE_RValue(&items[i]);
    RValue_SetUndefined(&items[i]);
  }
}

void DsSlots_EnsureProxy(DS_GCProxy*& proxy, int dsKind, void* structure) {
  if (proxy == nullptr) proxy = new DS_GCProxy(dsKind, structure);
}

void DsSlots_Store(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int dsKind, void* structure) {
  if (DS_NeedsProxy(*value)) DsSlots_EnsureProxy(proxy, dsKind, structure);
  if (proxy == nullptr) {
    RValue_Assign(slot, value);
    return;
  }
  ContextStackScope owner(proxy);
  RValue_Assign(slot, value);
}

void DsSlots_MoveOut(RValue& out, RValue* slot) {
  if (slot->Kind() == VALUE_UNDEFINED) {
    RValue_Assign(&out, slot);  // gives the collector its hint for what out held
  } else {
    FREE_RValue(&out);
    out = *slot;
  }
  RValue_SetReal(slot, 0.0);
}
