// Slot storage shared by stacks, queues and priority queues: a block of
// script values grown in steps of 16, where slots outside the live range hold
// no reference.
#pragma once

#include "Files/Code/RValue.h"

class DS_GCProxy;

// The structure kinds, numbered as ds_exists numbers them.
enum : int {
  DS_KIND_DETACHED = -1,
  DS_KIND_MAP = 1,
  DS_KIND_LIST = 2,
  DS_KIND_STACK = 3,
  DS_KIND_QUEUE = 4,
  DS_KIND_GRID = 5,
  DS_KIND_PRIORITY = 6,
};

constexpr int kDsSlotGrowStep = 16;

// A structure's slots. capacity is the slot count the structure has (grown
// 16 at a time, and written in a queue's text); the block behind it is
// reserved in doubling steps, so a structure of n values is not copied n / 16
// times on its way up. Slots from capacity to reserved are never read: they
// become the number 0 as capacity reaches them.
struct DsSlotArray {
  RValue* items = nullptr;
  int capacity = 0;
  int reserved = 0;

  RValue& operator[](int i) const { return items[i]; }
  // capacity becomes wanted: slots dropped are released, new ones hold the
  // number 0. 0 releases everything and frees the block.
  void Resize(int wanted);
  // Releases slots 0 .. capacity - 1 (left undefined) and makes capacity 0,
  // keeping the block for the next growth.
  void ReleaseKeepingBlock();
  // Frees the block. An owner that knows no slot holds a counted value (a
  // text, array or struct) skips the release, which on a large block is a
  // pass over memory long out of the cache.
  void Free(bool mayHoldCounted);
};

// Whether the value is one of the kinds that need a proxy to be held.
inline bool DS_NeedsProxy(const RValue& value) {
  const uint32_t kind = value.Kind();
  return kind == VALUE_ARRAY || kind == VALUE_OBJECT || kind == VALUE_ACCESSOR;
}

// Releases slots from .. to - 1 and leaves them undefined.
void DsSlots_Release(RValue* items, int from, int to);

// Copies value into slot (the slot's old contents released), taking a new
// reference. A value that must be seen by the collector creates the
// structure's proxy (kind dsKind) first and is copied with the proxy as the
// owner on the context stack.
// A value the collector need not see, into a structure without a proxy, is a
// plain assignment: that is every store of numbers and texts, done inline.
void DsSlots_StoreWithProxy(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int dsKind,
                            void* structure);
inline void DsSlots_Store(RValue* slot, const RValue* value, DS_GCProxy*& proxy, int dsKind,
                          void* structure) {
  if (proxy == nullptr && !DS_NeedsProxy(*value)) {
    RValue_Assign(slot, value);
    return;
  }
  DsSlots_StoreWithProxy(slot, value, proxy, dsKind, structure);
}

// The proxy a structure needs when it gains a held object, created once.
void DsSlots_EnsureProxy(DS_GCProxy*& proxy, int dsKind, void* structure);

// Moves the value out of a slot into out (out's old contents released, the
// reference taken over) and leaves the number 0 in the slot.
void DsSlots_MoveOut(RValue& out, RValue* slot);
