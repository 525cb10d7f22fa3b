// A feedback comb filter with a one-pole low-pass in its loop: the reverb's
// resonator, whose damping darkens the tail as it decays. An empty filter
// (default-constructed or moved from) must not process.
#pragma once

#include "QJAL/src/DelayMemory.h"
#include "QJAL/src/Denormal.h"

class LowPassFeedbackCombFilter {
 public:
  LowPassFeedbackCombFilter() = default;
  explicit LowPassFeedbackCombFilter(int size) : m_memory(size) {}  // in samples, at least 1

  void SetFeedback(float feedback);  // [0, 1]
  void SetDamp(float damp);          // [0, 1]: damp1 = damp, damp2 = 1 - damp
  float GetFeedback() const { return m_feedback; }
  float GetDamp1() const { return m_damp1; }
  float GetDamp2() const { return m_damp2; }
  int GetSize() const { return m_memory.GetSize(); }
  bool IsEmpty() const { return m_memory.IsEmpty(); }

  float Process(float in) {
    float& sample = m_memory.Current();
    const float out = qjal::flush_denormal(sample);
    m_store = qjal::flush_denormal(out * m_damp2 + m_store * m_damp1);
    sample = in + m_store * m_feedback;
    m_memory.Advance();
    return out;
  }

 private:
  DelayMemory m_memory;
  float m_damp1 = 0.0f;
  float m_damp2 = 1.0f;
  float m_feedback = 0.0f;
  float m_store = 0.0f;
};
