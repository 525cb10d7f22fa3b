#include "QJAL/src/LowPassFeedbackCombFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "QJAL/src/Memory.h"

namespace {
float Unit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
}  // namespace

LowPassFeedbackCombFilter::LowPassFeedbackCombFilter(int size) : m_size(std::max(size, 1)) {
  // Blocks from the hooks start zeroed: a new comb is silent.
  m_memory = static_cast<float*>(qjal::malloc(sizeof(float) * static_cast<size_t>(m_size)));
}

LowPassFeedbackCombFilter::~LowPassFeedbackCombFilter() { Release(); }

LowPassFeedbackCombFilter::LowPassFeedbackCombFilter(LowPassFeedbackCombFilter&& other) noexcept {
  *this = std::move(other);
}

LowPassFeedbackCombFilter& LowPassFeedbackCombFilter::operator=(LowPassFeedbackCombFilter&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_memory = std::exchange(other.m_memory, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_index = std::exchange(other.m_index, 0);
  m_damp1 = other.m_damp1;
  m_damp2 = other.m_damp2;
  m_feedback = other.m_feedback;
  m_store = std::exchange(other.m_store, 0.0f);
  return *this;
}

void LowPassFeedbackCombFilter::Release() {
  if (m_memory) qjal::free(m_memory);
  m_memory = nullptr;
}

void LowPassFeedbackCombFilter::SetFeedback(float feedback) { m_feedback = Unit(feedback); }

void LowPassFeedbackCombFilter::SetDamp(float damp) {
  m_damp1 = Unit(damp);
  m_damp2 = 1.0f - m_damp1;
}
