// An index beside a large chained table: for each hash value, the first node
// in chain order that carries it. A look-up then starts at that node instead
// of walking the whole bucket, and a hash nobody carries is answered at once.
// The chains themselves (and so the iteration order) are left as they are.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Code/QJMemory.h"

template <typename Node>
class HashFirstIndex {
 public:
  HashFirstIndex() = default;
  ~HashFirstIndex() { QJFree(m_slots); }
  HashFirstIndex(const HashFirstIndex&) = delete;
  HashFirstIndex& operator=(const HashFirstIndex&) = delete;

  bool Active() const { return m_slots != nullptr; }

  // The first node carrying hash, or null.
  Node* First(uint32_t hash) const {
    for (uint32_t at = Home(hash);; at = (at + 1) & m_mask) {
      if (m_slots[at].node == nullptr) return nullptr;
      if (m_slots[at].hash == hash) return m_slots[at].node;
    }
  }

  // node was appended to its chain: it becomes the first of its hash only
  // when no earlier node carries the hash.
  void Added(Node* node) {
    if ((m_used + 1) * 2 > m_capacity) Grow();
    for (uint32_t at = Home(node->m_hash);; at = (at + 1) & m_mask) {
      if (m_slots[at].node == nullptr) {
        m_slots[at] = Slot{node->m_hash, node};
        ++m_used;
        return;
      }
      if (m_slots[at].hash == node->m_hash) return;
    }
  }

  // node leaves its chain; next is the first later node of the same chain
  // carrying the same hash (null for none).
  void Removed(const Node* node, Node* next) {
    for (uint32_t at = Home(node->m_hash);; at = (at + 1) & m_mask) {
      if (m_slots[at].node == nullptr) return;
      if (m_slots[at].hash != node->m_hash) continue;
      if (m_slots[at].node != node) return;
      if (next != nullptr) {
        m_slots[at].node = next;
      } else {
        Erase(at);
      }
      return;
    }
  }

  void Reset() {
    QJFree(m_slots);
    m_slots = nullptr;
    m_capacity = m_used = 0;
    m_mask = 0;
  }

 private:
  struct Slot {
    uint32_t hash;
    Node* node;
  };

  uint32_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) & m_mask; }

  void Grow() {
    Slot* old = m_slots;
    const uint32_t oldCapacity = m_capacity;
    m_capacity = oldCapacity == 0 ? 1024 : oldCapacity * 2;
    m_mask = m_capacity - 1;
    m_slots = static_cast<Slot*>(QJAlloc(sizeof(Slot) * m_capacity));
    std::memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * m_capacity);
    m_used = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
      if (old[i].node == nullptr) continue;
      uint32_t at = Home(old[i].hash);
      while (m_slots[at].node != nullptr) at = (at + 1) & m_mask;
      m_slots[at] = old[i];
      ++m_used;
    }
    QJFree(old);
  }

  // Backward-shift deletion: no tombstones, so probes stay short.
  void Erase(uint32_t at) {
    uint32_t hole = at;
    for (uint32_t next = (hole + 1) & m_mask; m_slots[next].node != nullptr; next = (next + 1) & m_mask) {
      const uint32_t home = Home(m_slots[next].hash);
      // The entry may move into the hole when its home does not lie in the
      // cyclic range (hole, next].
      const bool homeBetween = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (!homeBetween) {
        m_slots[hole] = m_slots[next];
        hole = next;
      }
    }
    m_slots[hole] = Slot{0, nullptr};
    --m_used;
  }

  Slot* m_slots = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_mask = 0;
  uint32_t m_used = 0;
};
