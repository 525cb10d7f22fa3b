// A gain stage. A change applies from the next frame with no ramp; every bus
// owns one.
#pragma once

#include <atomic>

#include "QJAL/src/AudioEffect.h"

class GainEffect : public AudioEffect {
 public:
  static constexpr double SMOOTH_A = 0.02584021599565367;
  static constexpr double SMOOTH_B = 0.9741597840043463;

  GainEffect();                               // gain 1, not bypassed
  explicit GainEffect(const double* params);  // [bypass, gain]

  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;
  void SetGain(double gain);
  double GetGain() const { return m_target.load(std::memory_order_relaxed); }

 private:
  // Written whole by the game thread, read by the render thread.
  std::atomic<double> m_target{1.0};
  std::atomic<double> m_running{1.0};
};
