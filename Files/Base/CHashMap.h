// CHashMap: the runner's general hash map.
//
// Open addressing over a power-of-two array with linear probing and Robin Hood
// placement (an element that is further from its home position than the
// resident takes the resident's place). Elements hold (value, key, hash); a
// stored hash of 0 marks an empty element. The map neither copies nor frees
// keys: a text key must outlive its entry.
//
// Iteration visits the occupied elements in array order. That order depends only
// on the hashes and the sequence of operations, and other code makes it visible
// (member order, collision order), so the placement rules below are exact.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Files/Base/CHashMapKeys.h"
#include "Files/Base/CHashMapStorage.h"

template <typename K, typename V, int I>
class CHashMap {
  // With 2^I of 1 or 2 the map can fill up before it grows; every probe loop
  // below stops after one pass, so a full map still answers and inserts.
  static_assert(I >= 0 && I <= 30, "initial size 2^I out of range");
  static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                "elements are moved bytewise and start zero-filled");

 public:
  struct Element {
    V value;
    K key;
    uint32_t hash;  // low 31 bits of the key's hash; 0 = empty
  };

  // Told of an element whose key is about to be replaced or which is removed,
  // so owners can release what the key or value points to.
  using DeleteCallback = void (*)(K* key, V* value);

  CHashMap()
      : m_curSize(1 << I),
        m_numUsed(0),
        m_curMask((1 << I) - 1),
        m_growThreshold(GrowThresholdFor(1 << I)),
        m_elements(hashmap_storage::AllocateElements<Element>(1 << I)),
        m_deleteCallback(nullptr) {}

  ~CHashMap() { hashmap_storage::FreeElements(m_elements); }

  CHashMap(const CHashMap&) = delete;
  CHashMap& operator=(const CHashMap&) = delete;

  void SetDeleteCallback(DeleteCallback callback) { m_deleteCallback = callback; }

  // Empties the map and gives its storage back, down to the initial 2^I
  // elements; the delete callback is not told (the owner already let go).
  void Reset() {
    hashmap_storage::FreeElements(m_elements);
    m_curSize = 1 << I;
    m_numUsed = 0;
    m_curMask = (1 << I) - 1;
    m_growThreshold = GrowThresholdFor(1 << I);
    m_elements = hashmap_storage::AllocateElements<Element>(1 << I);
  }

  // Inserts the key, or replaces the value (and key) of a present key.
  void Insert(K key, V value) {
    if (m_numUsed > m_growThreshold) Grow();
    Place(StoredHash(key), key, value, true);
  }

  // The value stored under the key, or null.
  V* Find(K key) {
    Element* element = FindElement(key);
    return element ? &element->value : nullptr;
  }
  const V* Find(K key) const { return const_cast<CHashMap*>(this)->Find(key); }

  // Find with the key's CHashMapCalculateHash already worked out, for a
  // caller asking several maps about one key.
  const V* FindHashed(K key, uint32_t keyHash) const {
    const int index = FindIndex(key, Stored(keyHash));
    return index < 0 ? nullptr : &m_elements[index].value;
  }

  bool Contains(K key) const { return Find(key) != nullptr; }

  // The element holding the key, or null.
  Element* FindElement(K key) {
    int index = FindIndex(key);
    return index < 0 ? nullptr : &m_elements[index];
  }

  // Removes the key; false when it was not present. Keys are compared, not
  // only hashes, so a colliding key is never removed in another's place.
  bool Delete(K key) {
    int index = FindIndex(key);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
  }
  // The name some callers use; Delete already checks the key.
  bool DeleteCheckKey(K key) { return Delete(key); }

  // Makes the element array smaller after many removals, never below the
  // initial size 2^I.
  void Shrink() {
    const float wanted = static_cast<float>(m_numUsed) * 1.6666666f;
    const int64_t wantedSize = static_cast<int64_t>(wanted);
    int64_t newSize = 1;
    while (newSize < wantedSize) newSize <<= 1;
    if (newSize < (1 << I)) newSize = 1 << I;
    if (newSize < m_curSize) Rebuild(static_cast<int>(newSize));
  }

  // Empties the map keeping its capacity (no delete callback runs).
  void Clear() {
    std::memset(static_cast<void*>(m_elements), 0, sizeof(Element) * static_cast<size_t>(m_curSize));
    m_numUsed = 0;
  }

  int GetSize() const { return m_curSize; }   // number of elements in the array
  int GetCount() const { return m_numUsed; }  // number of occupied elements
  int GetGrowThreshold() const { return m_growThreshold; }

  // Raw access by position, for callers that walk the array themselves.
  Element& ElementAt(int index) { return m_elements[index]; }
  static bool IsOccupied(const Element& element) { return element.hash != 0; }

  // Distance of the occupied element at `index` from its home position.
  int ProbeDistance(int index) const {
    return (index + m_curSize - static_cast<int>(m_elements[index].hash & m_curMask)) & m_curMask;
  }

  class Iterator {
   public:
    Iterator(CHashMap* map, int index) : m_map(map), m_index(index) { SkipEmpty(); }
    Element& operator*() const { return m_map->m_elements[m_index]; }
    Element* operator->() const { return &m_map->m_elements[m_index]; }
    Iterator& operator++() {
      ++m_index;
      SkipEmpty();
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_index == other.m_index; }
    bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
    int Index() const { return m_index; }

   private:
    void SkipEmpty() {
      while (m_index < m_map->m_curSize && m_map->m_elements[m_index].hash == 0) ++m_index;
    }
    CHashMap* m_map;
    int m_index;
  };

  Iterator begin() { return Iterator(this, 0); }
  Iterator end() { return Iterator(this, m_curSize); }

 private:
  static int GrowThresholdFor(int size) {
    // Single precision on purpose: the thresholds (8 -> 4, 16 -> 9, 32 -> 19)
    // decide when the map grows and so where elements land.
    return static_cast<int>(static_cast<float>(size) * 0.6f);
  }

  // The 31-bit hash kept in an element. A key whose hash would be 0 is moved
  // to 1, or it would land in an element that reads as empty and be lost.
  static uint32_t Stored(uint32_t keyHash) {
    const uint32_t hash = keyHash & 0x7FFFFFFFu;
    return hash == 0 ? 1u : hash;
  }
  static uint32_t StoredHash(K key) { return Stored(CHashMapCalculateHash(key)); }

  int FindIndex(K key) const { return FindIndex(key, StoredHash(key)); }
  int FindIndex(K key, uint32_t hash) const {
    int position = static_cast<int>(hash & m_curMask);
    for (int distance = 0; distance < m_curSize; ++distance) {
      const Element& resident = m_elements[position];
      if (resident.hash == 0) return -1;
      if (resident.hash == hash && CHashMapCompareKeys(resident.key, key)) return position;
      if (ProbeDistance(position) < distance) return -1;
      position = (position + 1) & m_curMask;
    }
    return -1;
  }

  // Robin Hood insertion of a carried (hash, key, value). With `mayReplace`
  // a present key takes the new value; rebuilding skips that check, its keys
  // being distinct.
  void Place(uint32_t hash, K key, V value, bool mayReplace) {
    ++m_numUsed;
    int position = static_cast<int>(hash & m_curMask);
    int distance = 0;
    for (;;) {
      Element& resident = m_elements[position];
      if (resident.hash == 0) {
        resident.value = value;
        resident.key = key;
        resident.hash = hash;
        return;
      }
      const int residentDistance = ProbeDistance(position);
      if (residentDistance < distance) {
        Element evicted = resident;
        resident.value = value;
        resident.key = key;
        resident.hash = hash;
        hash = evicted.hash;
        key = evicted.key;
        value = evicted.value;
        distance = residentDistance;
      } else if (mayReplace && residentDistance == distance && resident.hash == hash &&
                 CHashMapCompareKeys(resident.key, key)) {
        if (m_deleteCallback) m_deleteCallback(&resident.key, &resident.value);
        resident.value = value;
        resident.key = key;
        --m_numUsed;
        return;
      }
      position = (position + 1) & m_curMask;
      ++distance;
    }
  }

  // Removes the element at `index` and closes the gap: each following element
  // that is away from home moves back one place.
  void RemoveAt(int index) {
    if (m_deleteCallback) m_deleteCallback(&m_elements[index].key, &m_elements[index].value);
    int hole = index;
    for (int step = 1; step < m_curSize; ++step) {
      const int next = (hole + 1) & m_curMask;
      if (m_elements[next].hash == 0 || ProbeDistance(next) == 0) break;
      m_elements[hole] = m_elements[next];
      hole = next;
    }
    std::memset(static_cast<void*>(&m_elements[hole]), 0, sizeof(Element));
    --m_numUsed;
  }

  void Grow() { Rebuild(m_curSize * 2); }

  // Moves every occupied element, in array order, into a new empty array.
  void Rebuild(int newSize) {
    Element* old = m_elements;
    const int oldSize = m_curSize;
    m_elements = hashmap_storage::AllocateElements<Element>(newSize);
    m_curSize = newSize;
    m_curMask = newSize - 1;
    m_growThreshold = GrowThresholdFor(newSize);
    m_numUsed = 0;
    for (int i = 0; i < oldSize; ++i) {
      if (old[i].hash > 0) Place(old[i].hash, old[i].key, old[i].value, false);
    }
    hashmap_storage::FreeElements(old);
  }

  int m_curSize;
  int m_numUsed;
  int m_curMask;
  int m_growThreshold;
  Element* m_elements;
  DeleteCallback m_deleteCallback;
};
