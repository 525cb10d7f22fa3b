// A free list of records that refills itself: an empty pool asked for a
// record makes `refill` new ones and doubles the refill size, so a room
// that keeps growing allocates rarely. Records are taken from and returned
// to the top, reset to their defaults; the pool never frees what it handed
// out.
#pragma once

#include <vector>

template <typename T>
class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { Clear(); }

  // Fills the pool with `count` records; the first refill makes `count` more.
  void Init(int count) {
    if (m_initialised) return;
    m_initialised = true;
    m_refill = count;
    Make(count);
  }
  T* Take() {
    if (m_free.empty()) {
      if (m_refill <= 0) m_refill = 1;
      Make(m_refill);
      m_refill *= 2;
    }
    T* item = m_free.back();
    m_free.pop_back();
    return item;
  }
  void Give(T* item) {
    *item = T();
    m_free.push_back(item);
  }
  // Frees the pooled records (handed-out ones stay with their holders).
  void Clear() {
    for (T* item : m_free) delete item;
    m_free.clear();
    m_free.shrink_to_fit();
    m_initialised = false;
    m_refill = 0;
  }
  int FreeCount() const { return static_cast<int>(m_free.size()); }
  int RefillSize() const { return m_refill; }

 private:
  void Make(int count) {
    m_free.reserve(m_free.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) m_free.push_back(new T());
  }

  std::vector<T*> m_free;
  int m_refill = 0;
  bool m_initialised = false;
};
