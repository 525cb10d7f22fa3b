/*
 * Keeps a stack of script values in a growable block of slots and converts it to and from text.
 * Values pushed, replaced or read from text go through a store that creates the collector proxy
 * when one first needs it; the marking functions walk the live slots, and Clear drops the proxy
 * last. Pointers from Pop and Top may go stale once the block is resized.
 */
#include "Files/DataStructures/DsStack.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/ContextStack.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr int kStackTagBase = 100;

}  // namespace

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const RValue* value) {
  if (value == nullptr) return;
  // Grows before the slot's address is taken, since Resize may move the block: with 16 values in
  // 16 slots, capacity becomes 32.
  if (m_count >= m_slots.capacity) m_slots.Resize(m_count + kDsSlotGrowStep);
  DsSlots_Store(&m_slots[m_count], value, m_proxy, DS_KIND_STACK, this);
  ++m_count;
}

RValue* CDS_Stack::Pop() {
  if (m_count == 0) return nullptr;
  --m_count;
  return &m_slots[m_count];
}

RValue* CDS_Stack::Top() const { return m_count > 0 ? &m_slots[m_count - 1] : nullptr; }

bool CDS_Stack::ReplaceFromTop(int depth, const RValue* value) {
  if (value == nullptr || depth < 0 || depth >= m_count) return false;
  // With 5 values, depth 1 is slot 3.
  DsSlots_Store(&m_slots[m_count - 1 - depth], value, m_proxy, DS_KIND_STACK, this);
  return true;
}

void CDS_Stack::Clear() {
  DsSlots_Release(m_slots.items, 0, m_count);
  m_count = 0;
  m_slots.Resize(0);
  DS_DropProxy(m_proxy);
}

void CDS_Stack::Assign(const CDS_Stack* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source == this) return;
  m_slots.Resize(source->m_slots.capacity);
  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_STACK, this);
  ContextStackScope owner(m_proxy);
  // Runs over capacity rather than count; the Resize above gave both stacks the same number of
  // slots.
  for (int i = 0; i < m_slots.capacity; ++i) RValue_Assign(&m_slots[i], &source->m_slots[i]);
  m_count = source->m_count;
}

void CDS_Stack::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kStackTagBase + 3);
  stream.WriteInteger(m_count);
  for (int i = 0; i < m_count; ++i) WriteValue(stream, m_slots[i]);
  out = DsText_Render(stream);
}

bool CDS_Stack::ReadFromString(const char* text, bool oldFormat) {
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kStackTagBase);
  if (layout < 0) return false;
  const int count = stream.ReadInteger();
  DsReadValues values;
  if (!values.Read(stream, oldFormat ? DS_LAYOUT_TEXTS : layout, count)) return false;
  // Reached once every record has been accepted, so a refused text leaves the old contents in
  // place.
  Clear();
  // Capacity becomes exactly count: after 5 values are read, the next Push resizes to 21.
  m_slots.Resize(count);
  for (int i = 0; i < count; ++i) DsSlots_Store(&m_slots[i], &values[i], m_proxy, DS_KIND_STACK, this);
  m_count = count;
  return true;
}

void CDS_Stack::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  for (int i = 0; i < m_count; ++i) DS_MarkHeldObject(m_slots[i], bitmap, slotCount);
}

void CDS_Stack::Mark4GC() const {
  for (int i = 0; i < m_count; ++i) AddGCRefRValue(&m_slots[i], m_proxy);
}
