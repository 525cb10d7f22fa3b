// A byte ring shared by one writer (the capture thread) and one reader. One
// byte always stays free, so a ring of size n holds at most n - 1 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QJAL/src/Mutex.h"

class QJRingBuffer {
 public:
  explicit QJRingBuffer(size_t size);
  ~QJRingBuffer();
  QJRingBuffer(const QJRingBuffer&) = delete;
  QJRingBuffer& operator=(const QJRingBuffer&) = delete;

  size_t LengthUsed();
  size_t LengthFree();
  // Writes what fits; bytes beyond the free space are dropped.
  size_t Write(const void* src, size_t length);
  size_t Read(void* dst, size_t length);

 private:
  qjal::mutex m_lock;
  uint8_t* m_data;
  size_t m_size;
  size_t m_read = 0;
  size_t m_write = 0;
};
