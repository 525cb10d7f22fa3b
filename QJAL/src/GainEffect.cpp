/*
 * Multiplies every channel of a frame by the same gain, taken from a smoother that the setters
 * make jump.
 */
#include "QJAL/src/GainEffect.h"

#include <cfloat>
#include <cstddef>

GainEffect::GainEffect() = default;

GainEffect::GainEffect(const double* params) {
  // Null params leave the defaults in place: gain 1.
  if (!params) return;
  SetBypassState(params[0]);
  SetGain(params[1]);
}

void GainEffect::SetGain(double gain) { m_gain.Jump(Clamp(gain, 0.0, DBL_MAX)); }

void GainEffect::UpdateParam(int index, double value) {
  if (index == 0)
    SetBypassState(value);
  else if (index == 1)
    SetGain(value);
}

void GainEffect::Process(float* samples, int channels, int frames) {
  double target = 0.0;
  double running = m_gain.Begin(target);
  const bool bypass = GetBypassState();
  for (int f = 0; f < frames; ++f) {
    // The running gain advances even while bypassed, so it is current when the bypass ends.
    running = GainSmoother::Step(target, running);
    if (bypass) continue;
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int c = 0; c < channels; ++c) frame[c] = static_cast<float>(frame[c] * running);
  }
  // Stores the running gain unless SetGain changed the target during this block.
  m_gain.End(target, running);
}
