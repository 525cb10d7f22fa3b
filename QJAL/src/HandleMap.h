// Values under int32 handles: a new entry takes the oldest released handle,
// otherwise the next fresh one (from 0).
#pragma once

#include <cstdint>
#include <deque>
#include <map>

namespace qjal {

template <typename T>
class handle_map {
 public:
  int32_t insert(T value) {
    int32_t handle = m_next;
    if (m_released.empty()) {
      ++m_next;
    } else {
      handle = m_released.front();
      m_released.pop_front();
    }
    m_values.emplace(handle, std::move(value));
    return handle;
  }
  // Null for a handle without an entry.
  T* find(int32_t handle) {
    auto it = m_values.find(handle);
    return it == m_values.end() ? nullptr : &it->second;
  }
  void remove(int32_t handle) {
    if (m_values.erase(handle) > 0) m_released.push_back(handle);
  }
  // Every entry, its released handles and the handle counter.
  void clear() {
    m_values.clear();
    m_released.clear();
    m_next = 0;
  }
  size_t size() const { return m_values.size(); }
  // In handle order.
  std::map<int32_t, T>& entries() { return m_values; }

 private:
  std::map<int32_t, T> m_values;
  std::deque<int32_t> m_released;
  int32_t m_next = 0;
};

}  // namespace qjal
