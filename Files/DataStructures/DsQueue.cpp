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

// Dequeue compacts only once the head has passed half the used range, so
// the live values and the slots they move to never overlap: the move is one
// block copy, and the vacated slots become the number 0 (all zero bytes).
// Copies of plain values may stay where they were until something reads
// them (ZeroStale); a copy of a counted value would be released twice, so
// those are cleared at once.
static_assert(VALUE_REAL == 0, "a zeroed slot must read as the number 0");

void CDS_Queue::Compact() {
  const int live = m_tail - m_head;
  if (m_mayHoldCounted) {
    for (int i = 0; i < live; ++i) FREE_RValue(&m_slots[i]);
    std::memcpy(&m_slots[0], &m_slots[m_head], sizeof(RValue) * static_cast<size_t>(live));
    std::memset(&m_slots[m_head], 0, sizeof(RValue) * static_cast<size_t>(live));
  } else {
    std::memcpy(&m_slots[0], &m_slots[m_head], sizeof(RValue) * static_cast<size_t>(live));
    if (m_tail > m_staleEnd) m_staleEnd = m_tail;
  }
  m_tail = live;
  m_head = 0;
}

void CDS_Queue::ZeroStale() const {
  if (m_staleEnd <= m_tail) return;
  std::memset(&m_slots[m_tail], 0, sizeof(RValue) * static_cast<size_t>(m_staleEnd - m_tail));
  m_staleEnd = 0;
}

RValue* CDS_Queue::Head() const { return m_head != m_tail ? &m_slots[m_head] : nullptr; }

RValue* CDS_Queue::Tail() const { return m_head != m_tail ? &m_slots[m_tail - 1] : nullptr; }

void CDS_Queue::Clear() {
  m_head = 0;
  m_tail = 0;
  m_slots.ReleaseKeepingBlock();
  m_staleEnd = 0;
  m_mayHoldCounted = false;
  DS_DropProxy(m_proxy);
}

void CDS_Queue::Assign(const CDS_Queue* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source == this) return;
  source->ZeroStale();
  m_head = source->m_head;
  m_tail = source->m_tail;
  m_slots.Resize(source->m_slots.capacity);
  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_QUEUE, this);
  ContextStackScope owner(m_proxy);
  for (int i = 0; i < m_slots.capacity; ++i) RValue_Assign(&m_slots[i], &source->m_slots[i]);
  m_staleEnd = 0;
  m_mayHoldCounted = source->m_mayHoldCounted;
}

void CDS_Queue::WriteToString(const char*& out) const {
  ZeroStale();
  CStream stream;
  stream.WriteInteger(kQueueTagBase + 3);
  stream.WriteInteger(m_tail);
  stream.WriteInteger(m_head);
  stream.WriteInteger(m_slots.capacity);
  for (int i = 0; i < m_slots.capacity; ++i) WriteValue(stream, m_slots[i]);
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
  m_slots.Resize(slots);
  for (int i = 0; i < slots; ++i) {
    m_mayHoldCounted = m_mayHoldCounted || KindIsReference(values[i].kind);
    DsSlots_Store(&m_slots[i], &values[i], m_proxy, DS_KIND_QUEUE, this);
  }
  return true;
}

void CDS_Queue::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  for (int i = m_head; i < m_tail; ++i) DS_MarkHeldObject(m_slots[i], bitmap, slotCount);
}

void CDS_Queue::Mark4GC() const {
  for (int i = m_head; i < m_tail; ++i) AddGCRefRValue(&m_slots[i], m_proxy);
}
