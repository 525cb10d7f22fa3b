// Bytes appended at the back and consumed from the front, in one block that
// grows and is compacted only when the back runs out of room, so consuming
// many small frames costs no copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class ByteQueue {
 public:
  uint8_t* Data() { return m_data.get() + m_begin; }
  const uint8_t* Data() const { return m_data.get() + m_begin; }
  size_t Size() const { return m_end - m_begin; }
  bool Empty() const { return m_end == m_begin; }

  // Room for `count` more bytes at the back; Commit says how many were used.
  uint8_t* PrepareAppend(size_t count) {
    if (m_capacity - m_end >= count) return m_data.get() + m_end;
    const size_t size = Size();
    if (m_begin != 0 && m_capacity - size >= count) {
      std::memmove(m_data.get(), Data(), size);
    } else {
      size_t capacity = m_capacity * 2;
      if (capacity < size + count) capacity = size + count;
      auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
      if (size != 0) std::memcpy(grown.get(), Data(), size);
      m_data = std::move(grown);
      m_capacity = capacity;
    }
    m_begin = 0;
    m_end = size;
    return m_data.get() + m_end;
  }
  void Commit(size_t count) { m_end += count; }
  void Append(const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    std::memcpy(PrepareAppend(count), bytes, count);
    Commit(count);
  }
  void Consume(size_t count) {
    m_begin += count;
    if (m_begin == m_end) m_begin = m_end = 0;
  }
  void Clear() { m_begin = m_end = 0; }

 private:
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_capacity = 0;
  size_t m_begin = 0;
  size_t m_end = 0;
};
