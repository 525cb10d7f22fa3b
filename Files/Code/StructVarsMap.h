// The member map of a script object: member id -> value cell, open addressing
// with robin-hood placement. The hash of an id is (id + 1) & 0x7FFFFFFF, so
// ids and hashes correspond one to one and lookups compare hashes only. The
// element array's order is the member order that member loops, the text and
// JSON forms and the collector see.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;

class StructVarsMap {
 public:
  struct Element {
    RValue* cell;  // from the value-cell pool
    int32_t id;
    int32_t hash;  // 0: empty
  };

  StructVarsMap();
  ~StructVarsMap();
  StructVarsMap(const StructVarsMap&) = delete;
  static void* operator new(size_t size);
  static void operator delete(void* block);
  StructVarsMap& operator=(const StructVarsMap&) = delete;

  static int32_t HashOf(int id) {
    return static_cast<int32_t>((static_cast<uint32_t>(id) + 1u) & 0x7FFFFFFFu);
  }

  // Puts or replaces the cell of id (a replaced cell is the caller's).
  void Insert(int id, RValue* cell);
  RValue* Find(int id) const;
  // Removes id, shifting the following elements back; the cell is the
  // caller's. False when id was absent.
  bool DeleteCheckKey(int id);
  // Empties the map without freeing anything the elements point at.
  void Clear();

  int capacity() const { return m_curSize; }
  int count() const { return m_numUsed; }
  int growThreshold() const { return m_growThreshold; }
  Element& ElementAt(int index) const { return m_elements[index]; }
  // The i-th occupied element in array order (null past the last).
  Element* NthOccupied(int i) const;

 private:
  int ProbeDistance(int index) const {
    return (m_curSize + index - (m_elements[index].hash & m_curMask)) & m_curMask;
  }
  int FindIndex(int id) const;
  void Place(Element element);
  void Grow();

  static constexpr int kInlineSize = 8;
  bool HoldsInline() const { return m_elements == m_inline; }

  int32_t m_curSize;
  int32_t m_numUsed;
  int32_t m_curMask;
  int32_t m_growThreshold;
  Element* m_elements;
  // A map's first elements sit in its own record, so a lookup in a small
  // map reads the record's lines and not a second block elsewhere: an
  // instance's members are read once a step each, far apart, and the jump
  // to a separate element array was a cache miss of its own every time.
  Element m_inline[kInlineSize];
};
