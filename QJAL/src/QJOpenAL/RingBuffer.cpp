/*
 * Moves bytes through a circular buffer whose read and write indices are guarded by one mutex
 * while the copies run outside it. Each side copies first and moves its index last, so the other
 * side never sees space or data that is not ready.
 */
#include "QJAL/src/QJOpenAL/RingBuffer.h"

#include <algorithm>
#include <cstring>

#include "QJAL/src/Memory.h"

QJRingBuffer::QJRingBuffer(size_t size)
    : m_data(static_cast<uint8_t*>(qjal::malloc(size ? size : 1))), m_size(size ? size : 1) {}

QJRingBuffer::~QJRingBuffer() { qjal::free(m_data); }

size_t QJRingBuffer::LengthUsed() {
  qjal::mutex_lock hold(m_lock);
  // Adding m_size keeps the unsigned difference from going below zero: size 8, read 6, write 2
  // gives 4 used and 3 free.
  return (m_size + m_write - m_read) % m_size;
}

size_t QJRingBuffer::LengthFree() {
  qjal::mutex_lock hold(m_lock);
  return (m_size + m_read - m_write - 1) % m_size;
}

// The copy runs between two lock sections: with one writer and one reader
// each side only moves its own index.
size_t QJRingBuffer::Write(const void* src, size_t length) {
  size_t n = std::min(LengthFree(), length);
  size_t at;
  {
    qjal::mutex_lock hold(m_lock);
    at = m_write;
  }
  // Splits at the physical end: size 8, write index 6 and 4 bytes puts 2 at the end and 2 at the
  // start.
  size_t first = std::min(n, m_size - at);
  std::memcpy(m_data + at, src, first);
  std::memcpy(m_data, static_cast<const uint8_t*>(src) + first, n - first);
  qjal::mutex_lock hold(m_lock);
  m_write = (at + n) % m_size;
  return n;
}

size_t QJRingBuffer::Read(void* dst, size_t length) {
  size_t n = std::min(LengthUsed(), length);
  size_t at;
  {
    qjal::mutex_lock hold(m_lock);
    at = m_read;
  }
  size_t first = std::min(n, m_size - at);
  std::memcpy(dst, m_data + at, first);
  std::memcpy(static_cast<uint8_t*>(dst) + first, m_data, n - first);
  qjal::mutex_lock hold(m_lock);
  m_read = (at + n) % m_size;
  return n;
}
