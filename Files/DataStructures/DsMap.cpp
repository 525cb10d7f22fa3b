/*
 * Files each entry under the hash of its key, and a look-up needs both that hash and an equal key.
 * Add, Set and Replace look for the key first and reach Append just when it is absent, with the
 * proxy in scope if the key or value needs one. Removing single entries leaves nested structures
 * alone, whereas Clear destroys those its values own before it drops the nodes. Stepping forwards
 * or backwards starts from a key, not a position, and so searches the table from its first entry.
 */
#include "Files/DataStructures/DsMap.h"

#include <algorithm>
#include <cstring>

#include "Files/Code/CollectorMark.h"
#include "Files/Code/Compare.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGCProxy.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/Support/CRC32.h"

namespace {

uint32_t CrcOfBytes(const void* bytes, size_t length) {
  return CalcCRCBytes(static_cast<const unsigned char*>(bytes), length, 0xFFFFFFFFu);
}

// A null text hashes as zero bytes, the same as an empty one.
uint32_t TextCrc(const char* text) { return CrcOfBytes(text, text != nullptr ? std::strlen(text) : 0); }

// Narrower than what DsMap_KeyHash can hash: vectors, matrices, accessors and unset values are
// turned down here.
bool LegalSetKey(uint32_t kind) {
  switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return true;
    default:
      return false;
  }
}

// A copy for a script: the whole value without its nested marks.
void CopyOut(RValue* out, const RValue* stored) {
  RValue plain = *stored;
  plain.kind &= KIND_MASK;
  RValue_Assign(out, &plain);
}

}  // namespace

// Numbers of other kinds are converted to double first, so int32 1 and true hash the same eight
// bytes as the real 1.0 and land in one chain. Arrays, pointers and objects hash the raw bits of
// the value word, not their contents.
uint32_t DsMap_KeyHash(const RValue* key) {
  switch (key->Kind()) {
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_REAL:
      return CrcOfBytes(&key->v64, sizeof key->v64);
    case VALUE_STRING:
      // Worked out once per string record and kept in it: a key looked up
      // every frame (a text id, a field name) is not hashed again each time.
      if (key->pRefString == nullptr) return TextCrc(nullptr);
      return key->pRefString->keyHash(TextCrc);
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
      return 0;
    default: {
      const double number = REAL_RValue_Ex(key);
      return CrcOfBytes(&number, sizeof number);
    }
  }
}

// The marks are stripped before the release and never followed, so deleting an entry leaves a
// nested structure it names alive.
MapStore::~MapStore() {
  m_key.kind &= KIND_MASK;
  m_value.kind &= KIND_MASK;
  FREE_RValue(&m_key);
  FREE_RValue(&m_value);
}

// A request for 0 buckets gives 256, and one for 2000000 gives 1048576.
CDS_Map::CDS_Map(int buckets)
    : m_hash(buckets >= 1 ? std::min(buckets, kDsMapMaxBuckets) : kDsMapDefaultBuckets,
             kDsMapDefaultBuckets) {}

CDS_Map::~CDS_Map() {
  Clear();
  DS_DropProxy(m_proxy);
}

namespace {

// QJCompareVal(stored, key) == 0, with two strings compared directly.
bool SameKey(const RValue& stored, const RValue& key) {
  if (stored.Kind() == VALUE_STRING && key.Kind() == VALUE_STRING)
    return StringAgainstString(stored, key) == 0;
  return QJCompareVal(stored, key, theprec, false) == 0;
}

}  // namespace

HashNode<MapStore>* CDS_Map::FindNode(const RValue* key, uint32_t hash) const {
  // The chain can mix hashes that share a bucket, and different keys can share a hash, so both
  // tests are needed on each node.
  for (HashNode<MapStore>* node = m_hash.FirstWithHash(hash); node != nullptr; node = node->m_pNext) {
    if (node->m_hash == hash && SameKey(node->m_pObj->m_key, *key)) return node;
  }
  return nullptr;
}

MapStore* CDS_Map::Find(const RValue* key) const {
  HashNode<MapStore>* node = FindNode(key, DsMap_KeyHash(key));
  return node != nullptr ? node->m_pObj : nullptr;
}

// Must run before the context scope is opened, since the scope takes m_proxy as it is then.
// Replace passes a null key because the stored key stays.
void CDS_Map::EnsureProxyFor(const RValue* key, const RValue* value) {
  if (m_proxy != nullptr) return;
  if ((key != nullptr && DS_NeedsProxy(*key)) || DS_NeedsProxy(*value))
    m_proxy = new DS_GCProxy(DS_KIND_MAP, this);
}

// Does not look for the key, so a caller that wants unique keys has to search first; the legacy
// text reader relies on this to keep duplicates.
void CDS_Map::Append(const RValue* key, const RValue* value, uint32_t hash) {
  MapStore* entry = m_hash.InsertNew(hash)->m_pObj;
  COPY_RValue(&entry->m_key, key);
  COPY_RValue(&entry->m_value, value);
}

bool CDS_Map::Add(const RValue* key, const RValue* value) {
  const uint32_t hash = DsMap_KeyHash(key);
  if (FindNode(key, hash) != nullptr) return false;
  if (!DS_NeedsProxy(*key) && !DS_NeedsProxy(*value)) {
    Append(key, value, hash);
    return true;
  }
  EnsureProxyFor(key, value);
  ContextStackScope owner(m_proxy);
  Append(key, value, hash);
  return true;
}

// The number is ignored when text is given. The map stores copies, so both locals are released
// here whether or not the pair was added.
bool CDS_Map::Add(const char* name, double number, const char* text) {
  RValue key;
  RValue value;
  RValue_SetUndefined(&key);
  RValue_SetUndefined(&value);
  QJCreateString(&key, name);
  if (text != nullptr) {
    QJCreateString(&value, text);
  } else {
    RValue_SetReal(&value, number);
  }
  const bool added = Add(&key, &value);
  FREE_RValue(&key);
  FREE_RValue(&value);
  return added;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* out) {
  if (!LegalSetKey(key->Kind())) QJError("Illegal key type for ds_map");
  const uint32_t hash = DsMap_KeyHash(key);
  if (!DS_NeedsProxy(*key) && !DS_NeedsProxy(*value)) {
    SetEntry(key, value, out, hash);
    return;
  }
  EnsureProxyFor(key, value);
  ContextStackScope owner(m_proxy);
  SetEntry(key, value, out, hash);
}

void CDS_Map::SetEntry(const RValue* key, const RValue* value, RValue* out, uint32_t hash) {
  HashNode<MapStore>* node = FindNode(key, hash);
  if (node == nullptr) {
    if (out != nullptr) CopyOut(out, value);
    Append(key, value, hash);
    return;
  }
  MapStore* entry = node->m_pObj;
  // Copied out before the assignments below overwrite the old value.
  if (out != nullptr) CopyOut(out, &entry->m_value);
  // Setting true over a stored 1 turns the key into true; the node stays in its place, as both
  // keys have the same hash.
  RValue_Assign(&entry->m_key, key);
  RValue_Assign(&entry->m_value, value);
}

// Unlike Set, this keeps the stored key: replacing through true leaves a stored 1 as 1.
bool CDS_Map::Replace(const RValue* key, const RValue* value) {
  MapStore* entry = Find(key);
  if (entry == nullptr) {
    Add(key, value);
    return false;
  }
  EnsureProxyFor(nullptr, value);
  if (!DS_NeedsProxy(*value)) {
    RValue_Assign(&entry->m_value, value);
    return true;
  }
  ContextStackScope owner(m_proxy);
  RValue_Assign(&entry->m_value, value);
  return true;
}

void CDS_Map::Delete(const RValue* key) {
  HashNode<MapStore>* node = FindNode(key, DsMap_KeyHash(key));
  if (node != nullptr) m_hash.DeleteNode(node, eDeleteType_InNode);
}

MapStore* CDS_Map::FindFirst() const {
  HashNode<MapStore>* node = m_hash.First();
  return node != nullptr ? node->m_pObj : nullptr;
}

MapStore* CDS_Map::FindLast() const {
  HashNode<MapStore>* node = m_hash.Last();
  return node != nullptr ? node->m_pObj : nullptr;
}

// Each call walks from the first entry, so stepping through a whole map this way costs time that
// grows with the square of its size.
MapStore* CDS_Map::FindNext(const RValue* key) const {
  const uint32_t hash = DsMap_KeyHash(key);
  for (HashNode<MapStore>* node = m_hash.First(); node != nullptr; node = m_hash.Next(node)) {
    if (node->m_hash != hash || QJCompareVal(*key, node->m_pObj->m_key, theprec, false) != 0) continue;
    HashNode<MapStore>* next = m_hash.Next(node);
    return next != nullptr ? next->m_pObj : nullptr;
  }
  return nullptr;
}

MapStore* CDS_Map::FindPrevious(const RValue* key) const {
  for (HashNode<MapStore>* node = m_hash.First(); node != nullptr; node = m_hash.Next(node)) {
    if (QJCompareVal(*key, node->m_pObj->m_key, theprec, false) != 0) continue;
    HashNode<MapStore>* previous = m_hash.Previous(node);
    return previous != nullptr ? previous->m_pObj : nullptr;
  }
  return nullptr;
}

void CDS_Map::Clear() {
  DS_AutoMutex lock;
  ++m_destructionMark;
  // Stops at the last entry rather than walking the empty buckets after it;
  // nothing leaves the table before m_hash.Clear below.
  int left = m_hash.Count();
  // With 3 entries in 256 buckets, Next is called twice and the loop ends when left reaches 0.
  for (HashNode<MapStore>* node = left > 0 ? m_hash.First() : nullptr; node != nullptr;
       node = --left > 0 ? m_hash.Next(node) : nullptr) {
    DS_ReleaseOwned(&node->m_pObj->m_value);
    FREE_RValue(&node->m_pObj->m_key);
    // The node's destructor releases the key again when the table is cleared; undefined leaves it
    // nothing to free twice.
    RValue_SetUndefined(&node->m_pObj->m_key);
  }
  m_hash.Clear(eDeleteType_InNode);
  DS_DropProxy(m_proxy);
  --m_destructionMark;
}

void CDS_Map::DropEntries() { m_hash.Clear(eDeleteType_InNode); }

// A null source leaves this map unchanged, while CDS_List::Assign clears the list in that case.
void CDS_Map::Assign(const CDS_Map* source) {
  // Copying a map onto itself would drop every entry before reading them.
  if (source == this || source == nullptr) return;
  DropEntries();
  // Created before any copying, so the scope below covers each entry appended.
  if (source->m_proxy != nullptr && m_proxy == nullptr) m_proxy = new DS_GCProxy(DS_KIND_MAP, this);
  ContextStackScope owner(m_proxy);
  source->ForEach(
      [this](const MapStore& entry) { Append(&entry.m_key, &entry.m_value, DsMap_KeyHash(&entry.m_key)); });
}

void CDS_Map::MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const {
  ForEach([&](const MapStore& entry) {
    DS_MarkHeldObject(entry.m_key, bitmap, slotCount);
    DS_MarkHeldObject(entry.m_value, bitmap, slotCount);
  });
}

void CDS_Map::Mark4GC() const {
  ForEach([this](const MapStore& entry) {
    AddGCRefRValue(&entry.m_key, m_proxy);
    AddGCRefRValue(&entry.m_value, m_proxy);
  });
}
