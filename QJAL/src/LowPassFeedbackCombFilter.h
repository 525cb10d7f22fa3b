// A feedback comb filter with a one-pole low-pass in its loop: the reverb's
// resonator, whose damping darkens the tail as it decays. An empty filter
// (default-constructed or moved from) owns no memory and must not process.
#pragma once

#include <cstdint>

#include "QJAL/src/Denormal.h"

class LowPassFeedbackCombFilter {
 public:
  LowPassFeedbackCombFilter() = default;
  explicit LowPassFeedbackCombFilter(int size);  // size in samples, at least 1
  ~LowPassFeedbackCombFilter();
  LowPassFeedbackCombFilter(LowPassFeedbackCombFilter&& other) noexcept;
  LowPassFeedbackCombFilter& operator=(LowPassFeedbackCombFilter&& other) noexcept;
  LowPassFeedbackCombFilter(const LowPassFeedbackCombFilter&) = delete;
  LowPassFeedbackCombFilter& operator=(const LowPassFeedbackCombFilter&) = delete;

  void SetFeedback(float feedback);  // [0, 1]
  void SetDamp(float damp);          // [0, 1]: damp1 = damp, damp2 = 1 - damp
  float GetFeedback() const { return m_feedback; }
  float GetDamp1() const { return m_damp1; }
  float GetDamp2() const { return m_damp2; }
  int GetSize() const { return m_size; }
  bool IsEmpty() const { return m_memory == nullptr; }

  float Process(float in) {
    const float out = qjal::flush_denormal(m_memory[m_index]);
    m_store = qjal::flush_denormal(out * m_damp2 + m_store * m_damp1);
    m_memory[m_index] = in + m_store * m_feedback;
    if (++m_index >= m_size) m_index = 0;
    return out;
  }

 private:
  void Release();

  float* m_memory = nullptr;  // from the library's allocation hooks
  int32_t m_size = 0;
  int32_t m_index = 0;
  float m_damp1 = 0.0f;
  float m_damp2 = 1.0f;
  float m_feedback = 0.0f;
  float m_store = 0.0f;
};
