// A bit filter over the NameKey hashes of a table's names: "no" means the
// name is certainly not there, "maybe" sends the caller to its map. About
// sixteen bits a name, two bits each, so a few hundred names take a
// kilobyte that stays in the nearest cache while a lookup asks a dozen
// tables one after another; most tables lacking the name then answer
// without touching their slots.
//
// It is built lazily from the table (Build) and forgotten when it can no
// longer answer: a name added past its size, or the table cleared. A removed
// name may stay in it; that costs a map probe, never a wrong answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Base/NameKey.h"
#include "Files/Base/NameTablesEpoch.h"

class NameFilter {
 public:
  NameFilter() { Forget(); }
  NameFilter(const NameFilter&) = delete;
  NameFilter& operator=(const NameFilter&) = delete;

  bool Built() const { return m_built; }

  void Forget() {
    NameTables_Changed();
    m_built = false;
    m_words.clear();
    m_count = 0;
    Point();
  }

  // Starts a filter sized for `count` names (and some growth), holding none.
  void Start(size_t count) {
    size_t words = 1;
    while (words * 64 < (count + count / 4 + 4) * 16) words *= 2;
    m_words.assign(words, 0);
    m_count = 0;
    m_built = true;
    Point();
  }

  // Files a hash; past the size it was started for, the filter forgets
  // itself so the next lookup builds a larger one.
  void Add(uint32_t hash) {
    NameTables_Changed();  // a name appears, whether or not the filter is built yet
    if (!m_built) return;
    if (++m_count * 16 > m_mask + 1) {
      Forget();
      return;
    }
    for (const uint64_t bit : Bits(hash)) m_words[bit / 64] |= uint64_t(1) << (bit % 64);
  }

  // False only when no filed hash equals `hash` (always true unbuilt).
  bool MayHold(uint32_t hash) const {
    for (const uint64_t bit : Bits(hash))
      if ((m_data[bit / 64] >> (bit % 64) & 1) == 0) return false;
    return true;
  }

 private:
  // Two bit numbers from one hash: its own low bits, and a multiplied copy
  // rotated so the two do not move together.
  std::array<uint64_t, 2> Bits(uint32_t hash) const {
    const uint32_t mixed = hash * 0x9E3779B1u;
    return {hash & m_mask, uint64_t(mixed >> 16 | mixed << 16) & m_mask};
  }

  // The lookup reads m_data and m_mask only, with no test for being built:
  // unbuilt, they name one word with every bit set, so every hash may be held.
  void Point() {
    static constexpr uint64_t kEverything = ~uint64_t(0);
    m_data = m_built ? m_words.data() : &kEverything;
    m_mask = m_built ? uint64_t(m_words.size()) * 64 - 1 : 0;
  }

  std::vector<uint64_t> m_words;  // a power of two of them once built
  const uint64_t* m_data = nullptr;
  uint64_t m_mask = 0;  // bit numbers wrap to the filter's size
  size_t m_count = 0;
  bool m_built = false;
};

// The int a text-keyed CHashMap holds under the name, -1 when none. The
// filter beside it is built from the map's keys when it was forgotten; the
// map's owner forgets it when it clears the map (names it adds go to Add).
template <typename Map>
int FindFiltered(NameFilter& filter, Map& map, const NameKey& key) {
  if (!filter.Built()) {
    filter.Start(size_t(map.GetCount()));
    for (const auto& element : map) filter.Add(NameKey(element.key).hash);
  }
  if (!filter.MayHold(key.hash)) return -1;
  const int* found = map.FindHashed(key.text, key.hash);
  return found != nullptr ? *found : -1;
}
