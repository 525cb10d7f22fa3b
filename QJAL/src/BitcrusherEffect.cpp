/*
 * Crushes audio in place by sampling, holding and quantising it, then blending the result with the
 * dry signal. Setters only store clamped values or targets, which Process picks up at the start of
 * a block or ramps towards frame by frame. The hold counter and held samples persist between
 * calls, so a hold can span two blocks.
 */
#include "QJAL/src/BitcrusherEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

BitcrusherEffect::BitcrusherEffect(const double* params) {
  SetBypassState(params[0]);
  // Jump and Reset start a new effect at its given gain and mix; later changes go through
  // SetTarget and Set to be smoothed.
  m_gain.Jump(Clamp(params[1], 0.0, DBL_MAX));
  SetFactor(params[2]);
  SetResolution(params[3]);
  m_mix.Reset(static_cast<float>(Clamp(params[4], 0.0, 1.0)));
}

void BitcrusherEffect::SetGain(double gain) { m_gain.SetTarget(Clamp(gain, 0.0, DBL_MAX)); }

void BitcrusherEffect::SetFactor(double frames) {
  // The lower limit of 1 keeps the modulo in Process from dividing by zero; 2.9 becomes 2.
  m_factor.store(static_cast<int32_t>(Clamp(frames, 1.0, 100.0)), std::memory_order_relaxed);
}

void BitcrusherEffect::SetResolution(double bits) {
  // At least 2 bits are needed: with 1, the positive side in Process would have 1 - 1 = 0 steps to
  // divide by.
  m_resolution.store(static_cast<int32_t>(Clamp(bits, 2.0, 16.0)), std::memory_order_relaxed);
}

void BitcrusherEffect::SetMix(double mix) { m_mix.Set(static_cast<float>(Clamp(mix, 0.0, 1.0))); }

void BitcrusherEffect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetGain(value);
      break;
    case 2:
      SetFactor(value);
      break;
    case 3:
      SetResolution(value);
      break;
    case 4:
      SetMix(value);
      break;
    default:
      break;
  }
}

void BitcrusherEffect::Process(float* samples, int channels, int frames) {
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  const bool bypass = GetBypassState();
  const int32_t factor = GetFactor();
  // Signed-integer steps: 2^(bits-1) - 1 above zero, 2^(bits-1) below.
  const double levels = std::ldexp(1.0, GetResolution() - 1);
  // A factor lowered during a hold starts the next hold at once.
  if (m_hold >= factor) m_hold = 0;
  double target = 0.0;
  double gain = m_gain.Begin(target);
  m_mix.Sync();
  for (int f = 0; f < frames; ++f) {
    // Gain and mix advance once per frame, outside the channel loop, so all channels get the same
    // values, and they keep moving during bypass.
    gain = GainSmoother::Step(target, gain);
    const float mix = m_mix.Next();
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int k = 0; k < n; ++k) {
      const float x = frame[k];
      if (m_hold == 0) m_held[k] = Clamp(x * gain, -1.0, 1.0);
      if (bypass) continue;
      // With 2 bits, levels is 2: 0.6 uses one step and becomes 1.0, while -0.6 uses two and
      // becomes -0.5. Later frames of the hold quantise the stored value again, which leaves it
      // unchanged at the same resolution.
      const double steps = m_held[k] > 0.0 ? levels - 1.0 : levels;
      m_held[k] = std::round(m_held[k] * steps) / steps;
      frame[k] = static_cast<float>(m_held[k] * mix + x * (1.0f - mix));
    }
    // With a factor of 4 the counter runs 0, 1, 2, 3, 0, so every fourth frame is sampled.
    m_hold = (m_hold + 1) % factor;
  }
  m_gain.End(target, gain);
}
