/*
 * Keeps script values in one contiguous block whose slots from the count up to the capacity hold
 * the number 0, so raising the count exposes zeros with no further work. Elements move inside the
 * block as raw bytes, while new ones come in through Store or, in Assign, a slot by slot copy.
 * Emptying the list goes through DS_ReleaseOwned, which may destroy other structures, so it runs
 * under the mutex with m_destructionMark raised.
 */
#include "Files/DataStructures/DsList.h"

#include <cstring>

#include "Files/Base/GuardedSort.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/CollectorMark.h"
#include "Files/Code/Compare.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"

namespace {

// The two growth rules meet without a dip: a full list of 128 slots grows by 16 to 144, and a full
// one of 144 grows by 144 / 8 = 18 to 162.
constexpr int kListGrowStep = 16;
constexpr int kListProportionalFrom = 136;

void SetZero(RValue* value) { RValue_SetReal(value, 0.0); }

}  // namespace

CDS_List::~CDS_List() {
  Clear();
  QJFree(m_items);
  m_items = nullptr;
  DS_DropProxy(m_proxy);
}

// Sets the capacity exactly, and zeroes just the slots past the old one. A smaller capacity
// releases nothing, so whatever the dropped slots held must be released beforehand.
void CDS_List::GrowTo(int capacity) {
  m_items = static_cast<RValue*>(QJRealloc(m_items, sizeof(RValue) * static_cast<size_t>(capacity)));
  for (int i = m_capacity; i < capacity; ++i) SetZero(&m_items[i]);
  m_capacity = capacity;
}

// The proxy is created by the first value that needs one; other values skip both the proxy and the
// context scope.
void CDS_List::Store(RValue* slot, const RValue* value) {
  if (!DS_NeedsProxy(*value)) {
    RValue_Assign(slot, value);
    return;
  }
  if (m_proxy == nullptr) m_proxy = new DS_GCProxy(DS_KIND_LIST, this);
  ContextStackScope owner(m_proxy);
  RValue_Assign(slot, value);
}

void CDS_List::Add(const RValue* value) {
  if (m_count >= m_capacity) {
    const int step = m_capacity < kListProportionalFrom ? kListGrowStep : m_capacity / 8;
    GrowTo(m_count + step);
  }
  Store(&m_items[m_count], value);
  ++m_count;
}

void CDS_List::Insert(int index, const RValue* value) {
  if (index < 0 || index > m_count) return;
  if (m_count >= m_capacity) GrowTo(m_count + kListGrowStep);
  std::memmove(&m_items[index + 1], &m_items[index], sizeof(RValue) * static_cast<size_t>(m_count - index));
  // After the move this slot still has the bits of the element now at index + 1. Blanking them
  // keeps Store from treating that element as the slot's old content.
  m_items[index].v64 = 0;
  m_items[index].flags = 0;
  m_items[index].kind = VALUE_UNSET;
  Store(&m_items[index], value);
  ++m_count;
}

RValue* CDS_List::Set(int index, const RValue* value, RValue* old) {
  if (index < 0) {
    QJError("DS_LIST index is negative (%d)\n", index);
    return nullptr;
  }
  // A list holds no more than an array may: past that the new count and its
  // growth would overflow, and the storage could not be described anyway.
  if (static_cast<int64_t>(index) + 1 + kListGrowStep > kMaxArrayLength) {
    QJError("DS_LIST index is too large (%d)\n", index);
    return nullptr;
  }
  // With count 2 and capacity 16, index 5 makes the count 6, and slots 2 to 4 read as 0 because
  // spare slots already hold it.
  if (index >= m_count) m_count = index + 1;
  if (m_count >= m_capacity) GrowTo(m_count + kListGrowStep);
  if (old != nullptr) {
    RValue previous = m_items[index];
    previous.kind &= KIND_MASK;  // a result never carries a mark
    RValue_Assign(old, &previous);
  }
  Store(&m_items[index], value);
  return old;
}

void CDS_List::Replace(int index, const RValue* value) {
  if (index < 0 || index >= m_count) {
    QJError("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", index);
    return;
  }
  FREE_RValue(&m_items[index]);
  RValue_SetUndefined(&m_items[index]);
  Store(&m_items[index], value);
}

void CDS_List::Delete(int index) {
  if (index < 0 || index >= m_count) return;
  FREE_RValue(&m_items[index]);
  std::memmove(&m_items[index], &m_items[index + 1],
               sizeof(RValue) * static_cast<size_t>(m_count - index - 1));
  // The last slot now duplicates the bits of the element moved one down, so it is overwritten
  // without a release.
  SetZero(&m_items[m_count - 1]);
  --m_count;
}

int CDS_List::Find(const RValue* value) const {
  for (int i = 0; i < m_count; ++i) {
    if (QJCompareVal(m_items[i], *value, theprec, false) == 0) return i;
  }
  return -1;
}

RValue* CDS_List::GetValue(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  return &m_items[index];
}

void CDS_List::Sort(bool ascending) {
  const int direction = ascending ? 1 : -1;
  // Undefined against a value answers "less" both ways: no strict order, so
  // the sort must stay inside the list whatever it is told.
  GuardedSort(m_items, static_cast<size_t>(m_count), [direction](const RValue& a, const RValue& b) {
    // An answer of -2 counts as less. The direction flips the sign: descending, an order of 1
    // gives -1, which puts the larger value first.
    int order = QJCompareVal(a, b, theprec, false);
    if (order == -2) order = -1;
    return order * direction < 0;
  });
}

void CDS_List::Shuffle() {
  if (m_count < 1) return;
  for (int i = 0; i < m_count * 8; ++i) {
    const uint32_t a = QJRandom(m_count);
    const uint32_t b = QJRandom(m_count);
    // Exchanges copy raw bits, so no value is released or copied anew; drawing the same slot twice
    // changes nothing.
    const RValue held = m_items[a];
    m_items[a] = m_items[b];
    m_items[b] = held;
  }
}

void CDS_List::Clear() {
  DS_AutoMutex lock;
  ++m_destructionMark;
  for (int i = 0; i < m_count; ++i) DS_ReleaseOwned(&m_items[i]);
  // DS_ReleaseOwned leaves undefined behind, so the slots are set back to 0 here. The block itself
  // is kept for reuse.
  for (int i = 0; i < m_capacity; ++i) SetZero(&m_items[i]);
  m_count = 0;
  DS_DropProxy(m_proxy);
  --m_destructionMark;
}

void CDS_List::Assign(const CDS_List* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source == this) return;
  if (m_capacity < source->m_capacity) {
    GrowTo(source->m_capacity);
  } else if (m_capacity > source->m_capacity) {
    // Shrinking the block would drop these slots without releasing what they hold, so that happens
    // first.
    for (int i = source->m_capacity; i < m_capacity; ++i) FREE_RValue(&m_items[i]);
    if (source->m_capacity == 0) {
      QJFree(m_items);
      m_items = nullptr;
    } else {
      m_items =
          static_cast<RValue*>(QJRealloc(m_items, sizeof(RValue) * static_cast<size_t>(source->m_capacity)));
    }
    m_capacity = source->m_capacity;
  }
  if (source->m_proxy != nullptr && m_proxy == nullptr) m_proxy = new DS_GCProxy(DS_KIND_LIST, this);
  ContextStackScope owner(m_proxy);
  // Runs to the capacity, not the count, so the spare slots become 0 as in the source.
  for (int i = 0; i < m_capacity; ++i) RValue_Assign(&m_items[i], &source->m_items[i]);
  m_count = source->m_count;
}

void CDS_List::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  ForEach([&](const RValue& value) { DS_MarkHeldObject(value, bitmap, slotCount); });
}

void CDS_List::Mark4GC() const {
  ForEach([this](const RValue& value) { AddGCRefRValue(&value, m_proxy); });
}

void DS_ReleaseOwned(RValue* value) {
  // The marks and the pool index are read before the mask below strips the marks from the kind
  // word.
  const uint32_t marks = value->kind & (KIND_MARK_NESTED_MAP | KIND_MARK_NESTED_LIST);
  if (marks != 0) {
    const int index = DS_NestedIndex(*value);
    if ((marks & KIND_MARK_NESTED_MAP) != 0) {
      DsPools_DestroyNestedMap(index);
    } else {
      DsPools_DestroyNestedList(index);
    }
  }
  value->kind &= KIND_MASK;
  FREE_RValue(value);
  RValue_SetUndefined(value);
}
