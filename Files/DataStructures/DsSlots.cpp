#include "Files/DataStructures/DsSlots.h"

#include <cstdint>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/QJMemory.h"
#include "Files/DataStructures/DsGCProxy.h"

void DsSlotArray::Resize(int wanted) {
  if (wanted <= 0) {
    Free(true);
    return;
  }
  if (wanted < capacity) {
    DsSlots_Release(items, wanted, capacity);
    for (int i = wanted; i < capacity; ++i) RValue_SetReal(&items[i], 0.0);
    capacity = wanted;
    return;
  }
  // Slots past capacity are never read, so reserved ones are only written
  // as capacity reaches them, while they are about to be used.
  if (wanted > reserved) {
    const int64_t doubled = 2 * static_cast<int64_t>(reserved);
    const int grown = doubled > wanted && doubled < INT32_MAX / static_cast<int>(sizeof(RValue))
                          ? static_cast<int>(doubled)
                          : wanted;
    // Not zeroed: each slot is written as capacity reaches it, and zeroing
    // a large block here would be one more pass over it.
    items = static_cast<RValue*>(MemoryManager::ReAlloc(items, sizeof(RValue) * static_cast<size_t>(grown),
                                                        __FILE__, __LINE__, false));
    reserved = grown;
  }
  for (int i = capacity; i < wanted; ++i) RValue_SetReal(&items[i], 0.0);
  capacity = wanted;
}

void DsSlotArray::Free(bool mayHoldCounted) {
  // The block goes: nothing needs to be left in the slots.
  if (mayHoldCounted)
    for (int i = 0; i < capacity; ++i) FREE_RValue(&items[i]);
  QJFree(items);
  items = nullptr;
  capacity = 0;
  reserved = 0;
}

void DsSlotArray::ReleaseKeepingBlock() {
  DsSlots_Release(items, 0, capacity);
  capacity = 0;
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

void DsSlots_StoreWithProxy(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int dsKind,
                            void* structure) {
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
