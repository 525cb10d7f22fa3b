/*
 * Owns the sample memory of an all-pass filter: the constructor allocates room for at least one
 * float, a move hands the block over, and Release nulls the pointer so that no block is freed
 * twice.
 */
#include "QJAL/src/AllPassFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "QJAL/src/Memory.h"

AllPassFilter::AllPassFilter(int size) : m_size(std::max(size, 1)) {
  m_memory = static_cast<float*>(qjal::malloc(sizeof(float) * static_cast<size_t>(m_size)));
}

AllPassFilter::~AllPassFilter() { Release(); }

AllPassFilter::AllPassFilter(AllPassFilter&& other) noexcept { *this = std::move(other); }

AllPassFilter& AllPassFilter::operator=(AllPassFilter&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_memory = std::exchange(other.m_memory, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_index = std::exchange(other.m_index, 0);
  m_feedback = other.m_feedback;
  return *this;
}

void AllPassFilter::Release() {
  if (m_memory) qjal::free(m_memory);
  m_memory = nullptr;
}

void AllPassFilter::SetFeedback(float feedback) {
  // std::clamp would pass NaN through, as comparisons with it are false.
  m_feedback = std::isnan(feedback) ? 0.0f : std::clamp(feedback, 0.0f, 1.0f);
}
