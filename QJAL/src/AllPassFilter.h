// A Schroeder all-pass: diffuses the reverb's comb output without colouring
// it. An empty filter (default-constructed or moved from) owns no memory and
// must not process.
#pragma once

#include <cstdint>

#include "QJAL/src/Denormal.h"

class AllPassFilter {
 public:
  AllPassFilter() = default;
  explicit AllPassFilter(int size);  // size in samples, at least 1
  ~AllPassFilter();
  AllPassFilter(AllPassFilter&& other) noexcept;
  AllPassFilter& operator=(AllPassFilter&& other) noexcept;
  AllPassFilter(const AllPassFilter&) = delete;
  AllPassFilter& operator=(const AllPassFilter&) = delete;

  void SetFeedback(float feedback);  // [0, 1]
  float GetFeedback() const { return m_feedback; }
  int GetSize() const { return m_size; }
  bool IsEmpty() const { return m_memory == nullptr; }

  float Process(float in) {
    const float b = qjal::flush_denormal(m_memory[m_index]);
    m_memory[m_index] = in + b * m_feedback;
    if (++m_index >= m_size) m_index = 0;
    return b - in;
  }

 private:
  void Release();

  float* m_memory = nullptr;  // from the library's allocation hooks
  int32_t m_size = 0;
  int32_t m_index = 0;
  float m_feedback = 0.0f;
};
