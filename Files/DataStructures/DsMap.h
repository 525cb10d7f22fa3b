// CDS_Map: the storage behind a ds_map handle, a hash table from script
// values to script values. Keys hash with the runtime's CRC-32 and compare
// with QJCompareVal under the data-structure precision, so 1, true and the
// int32 1 are one key while "1" is another. The table never rehashes:
// iteration (find first/next, keys to array) is the bucket order of the
// hashes, which scripts see.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/DataStructures/DsHash.h"

class DS_GCProxy;

// One entry: its key first, its value second. Entry pointers stay valid
// until the entry is deleted or the map cleared.
struct MapStore {
  RValue m_key;
  RValue m_value;
  ~MapStore();
};

constexpr int kDsMapDefaultBuckets = 256;
// A script asks for the bucket count; past this (16 MiB of buckets) a map
// gets this many, which already keeps chains short for millions of keys.
constexpr int kDsMapMaxBuckets = 1 << 20;

class CDS_Map {
 public:
  CDS_Map() : CDS_Map(kDsMapDefaultBuckets) {}
  // Used as given (not made a power of two) up to kDsMapMaxBuckets; below 1
  // gives the default, and so does a count whose buckets cannot be allocated.
  explicit CDS_Map(int buckets);
  // Clears (destroying owned nested structures) and detaches the proxy.
  ~CDS_Map();
  CDS_Map(const CDS_Map&) = delete;
  CDS_Map& operator=(const CDS_Map&) = delete;

  int Size() const { return m_hash.Count(); }
  bool Empty() const { return m_hash.Count() == 0; }
  int BucketCount() const { return m_hash.BucketCount(); }
  DS_GCProxy* Proxy() const { return m_proxy; }

  MapStore* Find(const RValue* key) const;
  bool Exists(const RValue* key) const { return Find(key) != nullptr; }
  // False and no change when the key is present; copies otherwise (marks kept).
  bool Add(const RValue* key, const RValue* value);
  // Key the string name, value the string text when given, else the number.
  bool Add(const char* name, double number, const char* text);
  // Adds or overwrites (the key itself is replaced too). out (when given)
  // receives the old value, or the new one for a new key, without marks.
  // A key of a kind maps do not take raises "Illegal key type for ds_map".
  void Set(const RValue* key, const RValue* value, RValue* out = nullptr);
  // Overwrites and answers true; an absent key is added and answers false.
  bool Replace(const RValue* key, const RValue* value);
  // A nested structure the value names is not destroyed.
  void Delete(const RValue* key);

  MapStore* FindFirst() const;
  MapStore* FindLast() const;
  // The entry after the first one whose hash and key equal key's (the given
  // key on the left of the comparison); null at the end or without a match.
  MapStore* FindNext(const RValue* key) const;
  // The entry before the first one whose key compares equal (no hash test).
  MapStore* FindPrevious(const RValue* key) const;

  // Empties the map, destroying the nested structures its values own.
  // Takes the DsMutex.
  void Clear();
  // Drops the entries (nested structures kept), then copies source's in its
  // iteration order, hashing each again for this map's buckets.
  void Assign(const CDS_Map* source);

  // The text form (tag 403): a new memory-manager text the caller frees.
  void WriteToString(const char*& out) const;
  // Empties the map, then reads a text of tag 401..403 (a key already read
  // keeps its first value) or the legacy map text (a second character ":",
  // duplicates kept). False for a missing, short, other-tag or refused text;
  // the map stays empty then. The old-format flag is not used by maps.
  bool ReadFromString(const char* text, bool oldFormat);

  // Calls visit(entry) in iteration order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (HashNode<MapStore>* node = m_hash.First(); node != nullptr; node = m_hash.Next(node))
      visit(*node->m_pObj);
  }

  // Collector hooks: MarkOnlyChildren4GC marks the objects held as keys or
  // values (not their members); Mark4GC queues every key and value for
  // marking, owned by the proxy.
  void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount) const;
  void Mark4GC() const;

  // Set while the map is being cleared (see CDS_List).
  int m_destructionMark = 0;

 private:
  HashNode<MapStore>* FindNode(const RValue* key, uint32_t hash) const;
  void EnsureProxyFor(const RValue* key, const RValue* value);
  void Append(const RValue* key, const RValue* value, uint32_t hash);
  void SetEntry(const RValue* key, const RValue* value, RValue* out, uint32_t hash);
  void DropEntries();
  void ReadLegacyText(const char* text);

  DsHash<MapStore> m_hash;
  DS_GCProxy* m_proxy = nullptr;
};

// The hash a key is filed under.
uint32_t DsMap_KeyHash(const RValue* key);
