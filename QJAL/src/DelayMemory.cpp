/*
 * Owns one block of floats from the allocation hooks and hands it over on a move, leaving the
 * source with null, size 0 and index 0 so its destructor frees nothing.
 */
#include "QJAL/src/DelayMemory.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "QJAL/src/Memory.h"

DelayMemory::DelayMemory(int size) : m_size(std::max(size, 1)) {
  // Blocks from the hooks start zeroed.
  m_data = static_cast<float*>(qjal::malloc(sizeof(float) * static_cast<size_t>(m_size)));
}

DelayMemory::~DelayMemory() {
  if (m_data) qjal::free(m_data);
}

DelayMemory::DelayMemory(DelayMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_index(std::exchange(other.m_index, 0)) {}

DelayMemory& DelayMemory::operator=(DelayMemory&& other) noexcept {
  // Without this test a self-move would free the block and keep pointing at it.
  if (this == &other) return *this;
  if (m_data) qjal::free(m_data);
  m_data = std::exchange(other.m_data, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_index = std::exchange(other.m_index, 0);
  return *this;
}
