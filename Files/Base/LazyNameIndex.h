// A name -> index map a table builds from its own slots on the first lookup
// after a change, so that finding by name costs one hash lookup instead of a
// scan. The table fills it in its own precedence order (the first name
// offered wins) and forgets it whenever a name appears, moves or goes. The
// keys are copies: the table may free its names.
//
// The map is open addressing over the NameKey hash, so a caller asking
// several indices for one name hashes it once; a probe compares the stored
// hash and length before any bytes; a NameFilter in front answers most
// absent names without touching the slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/NameFilter.h"
#include "Files/Base/NameKey.h"

class LazyNameIndex {
 public:
  void Forget() {
    m_built = false;
    m_slots.clear();
    m_filter.Forget();
    m_pending.clear();
    m_text.clear();
  }

  // The index filed under name, -1 when none; fill(offer) is called to build
  // the map first when it was forgotten.
  template <typename Fill>
  int Find(const char* name, Fill fill) {
    if (name == nullptr) return -1;
    return Find(NameKey(name), fill);
  }

  template <typename Fill>
  int Find(const NameKey& key, Fill fill) {
    if (!m_built) Build(fill);
    if (!m_filter.MayHold(key.hash) || m_slots.empty()) return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t position = key.hash & mask;; position = (position + 1) & mask) {
      const Slot& slot = m_slots[position];
      if (slot.offset == kEmpty) return -1;
      if (slot.hash == key.hash && key.Matches(m_text.data() + slot.offset, slot.length)) return slot.index;
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    uint32_t hash = 0;
    uint32_t length = 0;
    uint32_t offset = kEmpty;  // into m_text; kEmpty marks a free slot
    int index = -1;
  };

  template <typename Fill>
  void Build(Fill fill) {
    fill([this](const char* entry, int index) {
      if (entry == nullptr) return;
      const NameKey key(entry);
      m_pending.push_back({key.hash, key.length, uint32_t(m_text.size()), index});
      m_text.append(entry, key.length);
    });
    m_built = true;
    if (m_pending.empty()) return;
    // At most half full, so probe runs stay short and a free slot always ends them.
    size_t capacity = 8;
    while (capacity < m_pending.size() * 2) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_filter.Start(m_pending.size());
    for (const Slot& entry : m_pending) {
      Place(entry);
      m_filter.Add(entry.hash);
    }
    m_pending.clear();
    m_pending.shrink_to_fit();
  }

  // Files an entry unless an earlier offer holds its name.
  void Place(const Slot& entry) {
    const size_t mask = m_slots.size() - 1;
    for (size_t position = entry.hash & mask;; position = (position + 1) & mask) {
      Slot& slot = m_slots[position];
      if (slot.offset == kEmpty) {
        slot = entry;
        return;
      }
      if (slot.hash == entry.hash && slot.length == entry.length &&
          m_text.compare(slot.offset, slot.length, m_text, entry.offset, entry.length) == 0)
        return;
    }
  }

  std::vector<Slot> m_slots;    // power-of-two size, or empty
  NameFilter m_filter;          // built with the slots
  std::vector<Slot> m_pending;  // offers in order while building
  std::string m_text;           // every offered name, back to back
  bool m_built = false;
};
