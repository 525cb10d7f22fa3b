// A Schroeder all-pass: diffuses the reverb's comb output without colouring
// it. An empty filter (default-constructed or moved from) must not process.
#pragma once

#include "QJAL/src/DelayMemory.h"
#include "QJAL/src/Denormal.h"

class AllPassFilter {
 public:
  AllPassFilter() = default;
  explicit AllPassFilter(int size) : m_memory(size) {}  // in samples, at least 1

  void SetFeedback(float feedback) { m_feedback = qjal::unit_clamp(feedback); }  // [0, 1]
  float GetFeedback() const { return m_feedback; }
  int GetSize() const { return m_memory.GetSize(); }
  bool IsEmpty() const { return m_memory.IsEmpty(); }

  float Process(float in) {
    float& sample = m_memory.Current();
    const float b = qjal::flush_denormal(sample);
    sample = in + b * m_feedback;
    m_memory.Advance();
    return b - in;
  }

 private:
  DelayMemory m_memory;
  float m_feedback = 0.0f;
};
