// A one-pole glide of a linear gain towards its target, one step per frame
// whatever the sample rate (a is 1 - e^(-2pi * 200 / 48000), a + b = 1).
//
// The game thread writes the target (and, for a jump, the running value);
// the render thread runs a block on local copies and stores the running
// value back only when no new value arrived meanwhile.
#pragma once

#include <atomic>

class GainSmoother {
 public:
  static constexpr double A = 0.02584021599565367;
  static constexpr double B = 0.9741597840043463;

  explicit GainSmoother(double value = 1.0) { Jump(value); }

  // Target and running value both: the change applies from the next frame.
  void Jump(double value) {
    m_target.store(value, std::memory_order_relaxed);
    m_running.store(value, std::memory_order_relaxed);
  }
  void SetTarget(double value) { m_target.store(value, std::memory_order_relaxed); }
  double GetTarget() const { return m_target.load(std::memory_order_relaxed); }
  double GetRunning() const { return m_running.load(std::memory_order_relaxed); }

  // Render thread: one block runs as
  //   double target, running = s.Begin(target);
  //   per frame: running = GainSmoother::Step(target, running);
  //   s.End(target, running);
  double Begin(double& target) const {
    target = m_target.load(std::memory_order_relaxed);
    return m_running.load(std::memory_order_relaxed);
  }
  static double Step(double target, double running) { return target * A + running * B; }
  void End(double target, double running) {
    // A value set during this block wins over the one the glide reached.
    if (m_target.load(std::memory_order_relaxed) == target)
      m_running.store(running, std::memory_order_relaxed);
  }

 private:
  std::atomic<double> m_target{1.0};
  std::atomic<double> m_running{1.0};
};
