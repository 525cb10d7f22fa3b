/*
 * Modulates the amplitude of interleaved samples with one oscillator per channel. The setters only
 * clamp and store atomics; Process picks them up through ApplyParams at the start of a block, so
 * the oscillators are not changed in the middle of one. Intensity takes its own path through a
 * smoother that steps once per frame.
 */
#include "QJAL/src/TremoloEffect.h"

#include <algorithm>
#include <cstddef>

TremoloEffect::TremoloEffect(const double* params, const QJAL_DeviceProps& props) {
  DeviceUpdated(props);
  SetBypassState(params[0]);
  SetRate(params[1]);
  SetOffset(params[3]);
  SetShape(params[4]);
  // Jump instead of SetTarget, so a new effect starts at its intensity without gliding there.
  m_intensity.Jump(Clamp(params[2], 0.0, 1.0));
  ApplyParams();
}

void TremoloEffect::DeviceUpdated(const QJAL_DeviceProps& props) {
  for (WavetableLFO& lfo : m_lfos) lfo.SetFs(props.sample_rate);
  Sync();
}

void TremoloEffect::Sync() {
  // Read before the loop, which also sets oscillator 0.
  const double phase = m_lfos[0].GetPhase();
  for (WavetableLFO& lfo : m_lfos) lfo.SetPhase(phase, true);
}

void TremoloEffect::SetRate(double hz) {
  m_rate.store(Clamp(hz, WavetableLFO::minFreq, WavetableLFO::maxFreq), std::memory_order_relaxed);
}

void TremoloEffect::SetIntensity(double share) { m_intensity.SetTarget(Clamp(share, 0.0, 1.0)); }

void TremoloEffect::SetOffset(double cycles) {
  m_offset.store(Clamp(cycles, 0.0, 1.0), std::memory_order_relaxed);
}

void TremoloEffect::SetShape(double shape) {
  // Clamping before the cast keeps the value within int32_t; 2.9 becomes 2 and 7.5 becomes 4.
  const double clamped = Clamp(shape, WavetableLFO::minShape, WavetableLFO::maxShape);
  m_shape.store(static_cast<int32_t>(clamped), std::memory_order_relaxed);
}

void TremoloEffect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetRate(value);
      break;
    case 2:
      SetIntensity(value);
      break;
    case 3:
      SetOffset(value);
      break;
    case 4:
      SetShape(value);
      break;
    default:
      break;
  }
}

void TremoloEffect::ApplyParams() {
  const double rate = m_rate.load(std::memory_order_relaxed);
  // The applied rate and shape start at -1, outside their ranges, so the first call always sets
  // both.
  if (rate != m_appliedRate) {
    for (WavetableLFO& lfo : m_lfos) lfo.SetFreq(rate);
    m_appliedRate = rate;
  }
  const double offset = m_offset.load(std::memory_order_relaxed);
  if (offset != m_appliedOffset) {
    for (int k = 1; k < MAX_CHANNELS; k += 2) m_lfos[k].SetPhaseOffset(offset);
    m_appliedOffset = offset;
  }
  const int32_t shape = m_shape.load(std::memory_order_relaxed);
  if (shape != m_appliedShape) {
    for (WavetableLFO& lfo : m_lfos) lfo.SetShape(shape);
    m_appliedShape = shape;
  }
}

void TremoloEffect::Process(float* samples, int channels, int frames) {
  ApplyParams();
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  const bool bypass = GetBypassState();
  double target = 0.0;
  double depth = m_intensity.Begin(target);
  for (int f = 0; f < frames; ++f) {
    depth = GainSmoother::Step(target, depth);
    // The stride is the full channel count, not n, so channels past MAX_CHANNELS are skipped and
    // stay unchanged.
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int k = 0; k < n; ++k) {
      // Read even under bypass, so the oscillators keep running and the modulation does not resume
      // from an old phase.
      const double v = m_lfos[k].Read();
      if (bypass) continue;
      const double x = frame[k];
      // With depth 0.5 and v 0.2 the gain is 0.5 + 0.1 = 0.6; with depth 0 the sample passes
      // unchanged.
      frame[k] = static_cast<float>(x * (1.0 - depth) + v * x * depth);
    }
  }
  m_intensity.End(target, depth);
}
