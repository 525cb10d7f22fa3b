// A parameter that glides linearly to a new value over a fixed number of
// frames, whatever the sample rate (mix, delay time, delay feedback).
//
// The game thread only stores the target; the render thread notices a new
// target at the start of a block and starts the glide from where the value
// stands, so no field is written by both threads.
#pragma once

#include <atomic>
#include <cstdint>

class ParamRamp {
 public:
  static constexpr int32_t LENGTH = 720;

  explicit ParamRamp(float value = 0.0f) { Reset(value); }

  // Before the effect is shared: the value stands at once, no glide.
  void Reset(float value) {
    m_target.store(value, std::memory_order_relaxed);
    m_seen = m_current = value;
    m_step = 0.0f;
    m_count = 0;
  }
  // Game thread.
  void Set(float target) { m_target.store(target, std::memory_order_relaxed); }
  float GetTarget() const { return m_target.load(std::memory_order_relaxed); }

  // Render thread, once per block before the frames: picks up a new target.
  void Sync() {
    const float target = m_target.load(std::memory_order_relaxed);
    if (target == m_seen) return;
    m_seen = target;
    m_step = (target - m_current) / static_cast<float>(LENGTH);
    m_count = LENGTH;
  }
  // Render thread, once per frame: the value for this frame. The last step
  // lands exactly on the target, whatever rounding the glide gathered.
  float Next() {
    if (m_count <= 0) {
      m_current = m_seen;
      m_step = 0.0f;
      m_count = 0;
    } else {
      m_current += m_step;
      --m_count;
    }
    return m_current;
  }
  float GetCurrent() const { return m_current; }
  // Render thread, after Sync: no glide is running, so every Next() of this
  // block answers GetCurrent() and changes nothing.
  bool IsSteady() const { return m_count <= 0 && m_current == m_seen; }

 private:
  std::atomic<float> m_target{0.0f};
  // Render side.
  float m_seen = 0.0f;
  float m_current = 0.0f;
  float m_step = 0.0f;
  int32_t m_count = 0;
};
