/*
 * Stores a priority queue as two parallel arrays, where index i in both belongs to one entry and
 * the first m_count slots are live. Adding appends, lookups and extreme queries scan from slot 0,
 * and removal fills the gap with the last entry. Both arrays share one proxy, created once a
 * stored value or priority needs it, which owns the held values for the collector. Any change must
 * keep the arrays equal in size and move both halves of an entry together.
 */
#include "Files/DataStructures/DsPriority.h"

#include "Files/Code/CollectorMark.h"
#include "Files/Code/Compare.h"
#include "Files/Code/ContextStack.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsSlots.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

// The layout number is added to this base, so layouts 1 to 3 give tags 501 to 503.
constexpr int kPriorityTagBase = 500;

}  // namespace

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Store(RValue* slot, const RValue* value) {
  DsSlots_Store(slot, value, m_proxy, DS_KIND_PRIORITY, this);
}

// Testing one capacity is enough because the arrays are resized together. Growth counts from
// m_count, so a queue read from text with 5 entries has capacity 5 and grows to 21 on the next
// add.
void CDS_Priority::Add(const RValue* value, const RValue* priority) {
  if (m_count >= m_values.capacity) {
    m_values.Resize(m_count + kDsSlotGrowStep);
    m_priorities.Resize(m_count + kDsSlotGrowStep);
  }
  // Both need the proxy on the context stack once either needs it.
  if (DS_NeedsProxy(*value) || DS_NeedsProxy(*priority)) DsSlots_EnsureProxy(m_proxy, DS_KIND_PRIORITY, this);
  Store(&m_values[m_count], value);
  Store(&m_priorities[m_count], priority);
  ++m_count;
}

// Equality is numeric within theprec, not exact. With duplicates the lowest slot wins, which after
// a removal need not be the oldest entry.
int CDS_Priority::FindIndex(const RValue* value) const {
  for (int i = 0; i < m_count; ++i) {
    if (QJCompareVal(m_values[i], *value, theprec, false) == 0) return i;
  }
  return -1;
}

void CDS_Priority::Change(const RValue* value, const RValue* priority) {
  const int i = FindIndex(value);
  if (i < 0) return;
  if (DS_NeedsProxy(*value) || DS_NeedsProxy(*priority)) DsSlots_EnsureProxy(m_proxy, DS_KIND_PRIORITY, this);
  FREE_RValue(&m_priorities[i]);
  // The freed slot is reset before the store so that its old contents can't be read or released a
  // second time.
  RValue_SetUndefined(&m_priorities[i]);
  Store(&m_priorities[i], priority);
}

bool CDS_Priority::ReplaceValueAt(int i, const RValue* value) {
  if (value == nullptr || i < 0 || i >= m_count) return false;
  Store(&m_values[i], value);
  return true;
}

// The result points into the priority array, so an Add that grows it, a removal or a Clear can
// make it stale.
RValue* CDS_Priority::Find(const RValue* value) const {
  const int i = FindIndex(value);
  return i >= 0 ? &m_priorities[i] : nullptr;
}

// Needs 0 <= i < m_count, which the callers ensure. Removing slot 1 from A B C D leaves A D C. The
// last entry is moved, not copied, so its old slots are overwritten with 0 without being released.
// This also holds when i is the last slot.
void CDS_Priority::RemoveAt(int i) {
  FREE_RValue(&m_values[i]);
  FREE_RValue(&m_priorities[i]);
  const int last = m_count - 1;
  m_values[i] = m_values[last];
  m_priorities[i] = m_priorities[last];
  RValue_SetReal(&m_values[last], 0.0);
  RValue_SetReal(&m_priorities[last], 0.0);
  m_count = last;
}

void CDS_Priority::Delete(const RValue* value) {
  const int i = FindIndex(value);
  if (i >= 0) RemoveAt(i);
}

// The strict comparison keeps the earlier slot on a tie. For priorities 5, 2, 2, 9 the lowest is
// slot 1 and the highest slot 3.
int CDS_Priority::Extreme(int direction) const {
  if (m_count == 0) return -1;
  int best = 0;
  for (int i = 1; i < m_count; ++i) {
    const int order = QJCompareVal(m_priorities[i], m_priorities[best], theprec, false);
    // -2 (undefined involved) counts as smaller, never as larger.
    if (direction < 0 ? order < 0 : order > 0) best = i;
  }
  return best;
}

// The result is set to 0 before the search, so an empty queue yields 0. The value must be copied
// out before RemoveAt releases the entry.
void CDS_Priority::DeleteExtreme(RValue* out, int direction) {
  FREE_RValue(out);
  RValue_SetReal(out, 0.0);
  const int best = Extreme(direction);
  if (best < 0) return;
  RValue_Assign(out, &m_values[best]);
  RemoveAt(best);
}

void CDS_Priority::DeleteMin(RValue* out) { DeleteExtreme(out, -1); }

void CDS_Priority::DeleteMax(RValue* out) { DeleteExtreme(out, 1); }

RValue* CDS_Priority::FindMin() const {
  const int best = Extreme(-1);
  return best >= 0 ? &m_values[best] : nullptr;
}

RValue* CDS_Priority::FindMax() const {
  const int best = Extreme(1);
  return best >= 0 ? &m_values[best] : nullptr;
}

void CDS_Priority::Clear() {
  m_count = 0;
  m_values.Resize(0);
  m_priorities.Resize(0);
  DS_DropProxy(m_proxy);
}

// Capacity is copied as well as the count, so the spare slots are assigned too. The proxy must
// exist before the scope puts it on the context stack, where it is the owner while the values are
// copied.
void CDS_Priority::Assign(const CDS_Priority* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source == this) return;
  if (source->m_proxy != nullptr) DsSlots_EnsureProxy(m_proxy, DS_KIND_PRIORITY, this);
  m_count = source->m_count;
  m_values.Resize(source->m_values.capacity);
  m_priorities.Resize(source->m_priorities.capacity);
  ContextStackScope owner(m_proxy);
  for (int i = 0; i < m_values.capacity; ++i) RValue_Assign(&m_values[i], &source->m_values[i]);
  for (int i = 0; i < m_priorities.capacity; ++i) RValue_Assign(&m_priorities[i], &source->m_priorities[i]);
}

// Entries (A, 1) and (B, 2) are written as 503, 2, 1, 2, A, B.
void CDS_Priority::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kPriorityTagBase + 3);
  stream.WriteInteger(m_count);
  for (int i = 0; i < m_count; ++i) WriteValue(stream, m_priorities[i]);
  for (int i = 0; i < m_count; ++i) WriteValue(stream, m_values[i]);
  out = DsText_Render(stream);
}

// The whole record is read into a temporary before Clear, so a refused one changes nothing. With a
// count of 2, read[0] and read[1] are the priorities and read[2] and read[3] the matching values.
// oldFormat overrides the layout the tag gives, but the tag must still be valid.
bool CDS_Priority::ReadFromString(const char* text, bool oldFormat) {
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kPriorityTagBase);
  if (layout < 0) return false;
  const int count = stream.ReadInteger();
  if (!DsText_CountFits(stream, count, 8)) return false;
  DsReadValues read;
  if (!read.Read(stream, oldFormat ? DS_LAYOUT_TEXTS : layout, 2 * count)) return false;
  Clear();
  m_values.Resize(count);
  m_priorities.Resize(count);
  for (int i = 0; i < count; ++i) {
    Store(&m_priorities[i], &read[i]);
    Store(&m_values[i], &read[count + i]);
  }
  m_count = count;
  return true;
}

// Priorities are walked as well as values because either can hold an object that must stay alive.
void CDS_Priority::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  for (int i = 0; i < m_count; ++i) DS_MarkHeldObject(m_values[i], bitmap, slotCount);
  for (int i = 0; i < m_count; ++i) DS_MarkHeldObject(m_priorities[i], bitmap, slotCount);
}

void CDS_Priority::Mark4GC() const {
  for (int i = 0; i < m_count; ++i) AddGCRefRValue(&m_values[i], m_proxy);
  for (int i = 0; i < m_count; ++i) AddGCRefRValue(&m_priorities[i], m_proxy);
}
