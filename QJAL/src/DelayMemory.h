// A circular run of float samples with one read/write index: the memory of
// the reverb's combs and all-passes. Owned, from the library's allocation
// hooks, silent when made; movable, not copyable. An empty one (default or
// moved from) owns nothing and must not be read.
#pragma once

#include <cstdint>

class DelayMemory {
 public:
  DelayMemory() = default;
  explicit DelayMemory(int size);  // at least 1 sample
  ~DelayMemory();
  DelayMemory(DelayMemory&& other) noexcept;
  DelayMemory& operator=(DelayMemory&& other) noexcept;
  DelayMemory(const DelayMemory&) = delete;
  DelayMemory& operator=(const DelayMemory&) = delete;

  // The sample at the index: read, then overwritten, then Advance.
  float& Current() { return m_data[m_index]; }
  void Advance() {
    if (++m_index >= m_size) m_index = 0;
  }
  int GetSize() const { return m_size; }
  bool IsEmpty() const { return m_data == nullptr; }

 private:
  float* m_data = nullptr;
  int32_t m_size = 0;
  int32_t m_index = 0;
};
