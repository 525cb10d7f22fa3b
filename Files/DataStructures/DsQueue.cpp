#include "Files/DataStructures/DsQueue.h"

#include <cstring>

#include "Files/Code/CollectorMark.h"
#include "Files/Code/ContextStack.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr int kQueueTagBase = 200;

}  // namespace

// As Clear, except that the slots go with the block instead of being
// marked for reuse.
CDS_Queue::~CDS_Queue() {
  m_slots.Free(m_mayHoldCounted);
  DS_DropProxy(m_proxy);
}

// Slots past the block's end read as this.
static const RValue kZeroSlot{};
static_assert(VALUE_REAL == 0, "a zeroed slot must read as the number 0");

const RValue& CDS_Queue::SlotAt(int i) const {
  const int index = m_base + i;
  return index < m_slots.capacity ? m_slots[index] : kZeroSlot;
}

void CDS_Queue::Compact() {
  const int live = m_tail - m_head;
  if (!m_outsideIsZero) {
    // The moves as such (the base is 0 here). The head has passed half the
    // used range, so sources and destinations do not overlap.
    if (m_mayHoldCounted)
      for (int i = 0; i < live; ++i) FREE_RValue(&m_slots[i]);
    std::memcpy(static_cast<void*>(&m_slots[0]), &m_slots[m_head],
                sizeof(RValue) * static_cast<size_t>(live));
    std::memset(static_cast<void*>(&m_slots[m_head]), 0, sizeof(RValue) * static_cast<size_t>(live));
  } else {
    m_base += m_head;
  }
  m_tail = live;
  m_head = 0;
}

namespace {

// The number 0 as a dequeue or growth leaves it (not -0).
bool IsNumberZero(const RValue& value) { return value.Kind() == VALUE_REAL && value.v64 == 0; }

}  // namespace

void CDS_Queue::MoveToFront() {
  if (m_base == 0) return;
  const int from = m_base + m_head, to = m_head, live = m_tail - m_head;
  std::memmove(&m_slots[to], &m_slots[from], sizeof(RValue) * static_cast<size_t>(live));
  // The vacated indexes not written over keep copies: cleared, not
  // released, since the values now live below them.
  const int clearFrom = from > to + live ? from : to + live;
  std::memset(static_cast<void*>(&m_slots[clearFrom]), 0,
              sizeof(RValue) * static_cast<size_t>(from + live - clearFrom));
  m_base = 0;
}

void CDS_Queue::MakeRoom() {
  if (m_base > 0 && m_base >= m_tail - m_head) MoveToFront();
  if (m_base + m_tail >= m_slots.capacity) m_slots.Resize(m_base + m_capacity);
}

RValue* CDS_Queue::Head() const { return m_head != m_tail ? &m_slots[m_base + m_head] : nullptr; }

RValue* CDS_Queue::Tail() const { return m_head != m_tail ? &m_slots[m_base + m_tail - 1] : nullptr; }

void CDS_Queue::Clear() {
  m_head = 0;
  m_tail = 0;
  m_capacity = 0;
  m_base = 0;
  m_slots.ReleaseKeepingBlock();
  m_outsideIsZero = true;
  m_mayHoldCounted = false;
  DS_DropProxy(m_proxy);
}

void CDS_Queue::Assign(const CDS_Queue* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source == this) return;
  MoveToFront();
  m_head = source->m_head;
  m_tail = source->m_tail;
  m_capacity = source->m_capacity;
  m_slots.Resize(m_capacity);
  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_QUEUE, this);
  ContextStackScope owner(m_proxy);
  for (int i = 0; i < m_capacity; ++i) RValue_Assign(&m_slots[i], &source->SlotAt(i));
  m_mayHoldCounted = source->m_mayHoldCounted;
  m_outsideIsZero = source->m_outsideIsZero;
}

void CDS_Queue::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kQueueTagBase + 3);
  stream.WriteInteger(m_tail);
  stream.WriteInteger(m_head);
  stream.WriteInteger(m_capacity);
  for (int i = 0; i < m_capacity; ++i) WriteValue(stream, SlotAt(i));
  out = DsText_Render(stream);
}

bool CDS_Queue::ReadFromString(const char* text, bool oldFormat) {
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kQueueTagBase);
  if (layout < 0) return false;
  const int tail = stream.ReadInteger();
  const int head = stream.ReadInteger();
  const int slots = stream.ReadInteger();
  // Head and tail index the slots: anything else would send later dequeues
  // outside the storage.
  if (head < 0 || head > tail || tail > slots) return false;
  DsReadValues values;
  if (!values.Read(stream, oldFormat ? DS_LAYOUT_TEXTS : layout, slots)) return false;
  Clear();
  m_head = head;
  m_tail = tail;
  m_capacity = slots;
  m_slots.Resize(slots);
  for (int i = 0; i < slots; ++i) {
    if (i < head || i >= tail) m_outsideIsZero = m_outsideIsZero && IsNumberZero(values[i]);
    m_mayHoldCounted = m_mayHoldCounted || KindIsReference(values[i].kind);
    DsSlots_Store(&m_slots[i], &values[i], m_proxy, DS_KIND_QUEUE, this);
  }
  return true;
}

void CDS_Queue::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  for (int i = m_head; i < m_tail; ++i) DS_MarkHeldObject(m_slots[m_base + i], bitmap, slotCount);
}

void CDS_Queue::Mark4GC() const {
  for (int i = m_head; i < m_tail; ++i) AddGCRefRValue(&m_slots[m_base + i], m_proxy);
}
