/*
 * Keeps the change counter, the track ids and the shared path stack, and handles the lifetime of
 * the sequence objects' common base. Construction and SignalChange take a stamp from the counter,
 * and IsDirty compares an object's stamp with the one a cache remembers. The stack grows and
 * shrinks as objects are visited, and snapshots copy it into keys that are hashed and compared by
 * object identity.
 */
#include "Files/Sequence/SequenceBase.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/SlotTable.h"

// Starting at 1 leaves 0 below every stamp, so IsDirty(0) is true for any object.
int64_t g_CurrSeqObjChangeIndex = 1;
int32_t g_CurrTrackID = 0;
CSeqStack g_SeqStack;

int64_t GetCurrSeqObjChangeIndex() { return g_CurrSeqObjChangeIndex; }

// Returns the old value: the first call gives 1 and leaves 2, so a stamp just handed out is below
// the counter.
int64_t GetNextSeqObjChangeIndex() { return g_CurrSeqObjChangeIndex++; }

int32_t GetTrackID() { return g_CurrTrackID++; }

// Objects and caches from before keep their old stamps, which don't compare meaningfully with new
// ones, so none should outlive this call.
void SequenceBase_ResetCounters() {
  g_CurrSeqObjChangeIndex = 1;
  g_CurrTrackID = 0;
}

CSequenceBaseClass::CSequenceBaseClass() : QJObjectBase(0, VALUE_UNSET) {
  TakeSlot();
  m_kind = 0;
  changeIndex = GetNextSeqObjChangeIndex();
  // This equals the object's own stamp, one below the counter, so the first IsDirty runs
  // UpdateDirtiness.
  lastCheckedIndex = changeIndex;
}

CSequenceBaseClass::~CSequenceBaseClass() {
  // A slot of -1 means none is held, which prevents releasing it twice.
  if (m_slot == -1) return;
  g_slotObjects.releaseSlot(m_slot);
  m_slot = -1;
}

// The variables are released while the object still exists; the caller must not touch it
// afterwards.
void CSequenceBaseClass::Free(bool keepMap) {
  FreeVars(this, keepMap, nullptr);
  delete this;
}

void CSequenceBaseClass::ThreadFree(bool keepMap, GCContext* context) {
  FreeVars(this, keepMap, context);
  delete this;
}

void CSequenceBaseClass::UpdateDirtiness() {}

bool CSequenceBaseClass::IsDirty(int64_t since) {
  if (lastCheckedIndex < g_CurrSeqObjChangeIndex) {
    UpdateDirtiness();
    // Read after UpdateDirtiness, so stamps taken during it count as checked. With 5 here and the
    // counter at 6, one call updates and stores 6, and the next goes straight to the comparison.
    lastCheckedIndex = g_CurrSeqObjChangeIndex;
  }
  // Strictly greater: a cache built at stamp 5 stays valid for an object whose stamp is 5.
  return changeIndex > since;
}

// Moving the counter also makes other objects recheck their dependencies at their next IsDirty.
void CSequenceBaseClass::SignalChange() { changeIndex = GetNextSeqObjChangeIndex(); }

CSeqStack::~CSeqStack() { QJ_MEM_FREE(items); }

void CSeqStack::Push(QJObjectBase* item) {
  if (count == capacity) {
    const int32_t grown = capacity == 0 ? 1 : capacity * 2;
    auto* bigger = static_cast<QJObjectBase**>(QJ_MEM_ALLOC(size_t(grown) * sizeof(QJObjectBase*)));
    // Capacity goes 1, 2, 4, 8. The old items are copied before their block is freed; the first
    // push has none to copy.
    if (count > 0) std::memcpy(bigger, items, size_t(count) * sizeof(QJObjectBase*));
    QJ_MEM_FREE(items);
    items = bigger;
    capacity = grown;
  }
  items[count++] = item;
}

void CSeqStack::Pop() {
  // The block and its capacity are kept for the next push.
  if (count > 0) --count;
}

namespace {

// Copies the pointers, not the objects. An empty path gives null, so it needs no allocation.
QJObjectBase** CopyItems(QJObjectBase* const* source, int32_t count) {
  if (count <= 0) return nullptr;
  auto* copy = static_cast<QJObjectBase**>(QJ_MEM_ALLOC(size_t(count) * sizeof(QJObjectBase*)));
  std::memcpy(copy, source, size_t(count) * sizeof(QJObjectBase*));
  return copy;
}

}  // namespace

CSeqStackSnapshot::CSeqStackSnapshot(const CSeqStack& stack)
    : count(stack.count), items(CopyItems(stack.items, stack.count)) {}

CSeqStackSnapshot::CSeqStackSnapshot(const CSeqStackSnapshot& other)
    : count(other.count), items(CopyItems(other.items, other.count)) {}

CSeqStackSnapshot& CSeqStackSnapshot::operator=(const CSeqStackSnapshot& other) {
  if (this == &other) return *this;
  // Copied before the old block is freed, so the items are replaced only once the new block is
  // filled.
  QJObjectBase** copy = CopyItems(other.items, other.count);
  QJ_MEM_FREE(items);
  items = copy;
  count = other.count;
  return *this;
}

CSeqStackSnapshot::~CSeqStackSnapshot() { QJ_MEM_FREE(items); }

// Not a rotation: the two shifted parts overlap in one bit position.
uint32_t CHashMapCalculateHash(const CSeqStackSnapshot& key) {
  uint32_t hash = 0;
  for (int32_t i = 0; i < key.count; ++i) {
    const auto v = uint32_t(reinterpret_cast<uintptr_t>(key.items[i]));
    // The shift depends on the position, so the order of the objects affects the hash. It stays
    // within 0 to 31, which keeps both shifts defined. Item 0 has s = 7: v << 24 fills bits 24 to
    // 31 and v >> 7 bits 0 to 24, sharing bit 24.
    const uint32_t s = uint32_t(i + 7) % 32;
    hash ^= (v << (31 - s)) | (v >> s);
  }
  return hash;
}

bool CHashMapCompareKeys(const CSeqStackSnapshot& a, const CSeqStackSnapshot& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    if (a.items[i] != b.items[i]) return false;
  }
  return true;
}
