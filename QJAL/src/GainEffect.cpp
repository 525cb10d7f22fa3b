#include "QJAL/src/GainEffect.h"

#include <cfloat>
#include <cstddef>

GainEffect::GainEffect() = default;

GainEffect::GainEffect(const double* params) {
  if (!params) return;
  SetBypassState(params[0]);
  SetGain(params[1]);
}

void GainEffect::SetGain(double gain) {
  gain = Clamp(gain, 0.0, DBL_MAX);
  m_target.store(gain, std::memory_order_relaxed);
  m_running.store(gain, std::memory_order_relaxed);
}

void GainEffect::UpdateParam(int index, double value) {
  if (index == 0)
    SetBypassState(value);
  else if (index == 1)
    SetGain(value);
}

void GainEffect::Process(float* samples, int channels, int frames) {
  const double target = m_target.load(std::memory_order_relaxed);
  double running = m_running.load(std::memory_order_relaxed);
  const bool bypass = GetBypassState();
  for (int f = 0; f < frames; ++f) {
    running = target * SMOOTH_A + running * SMOOTH_B;
    if (bypass) continue;
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int c = 0; c < channels; ++c) frame[c] = static_cast<float>(frame[c] * running);
  }
  // A gain set during this render wins over the value the smoother reached.
  if (m_target.load(std::memory_order_relaxed) == target) m_running.store(running, std::memory_order_relaxed);
}
