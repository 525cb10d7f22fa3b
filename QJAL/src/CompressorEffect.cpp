/*
 * Each frame goes through input gain, a peak search across the channels, the envelope in decibels,
 * then gain reduction and output gain. The setters clamp their values and leave them in atomics or
 * gain smoothers, and Process picks them up once at its start, so one block works with one set of
 * values. m_state carries the envelope from block to block, which keeps the reduction continuous
 * across calls.
 */
#include "QJAL/src/CompressorEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {
// Scales decibels to an exponent of e: 10^(x / 20) equals exp(x * ln 10 / 20), so -6 dB becomes
// exp(-0.691), about 0.501.
constexpr double kDbToNeper = std::numbers::ln10 / 20.0;
}  // namespace

CompressorEffect::CompressorEffect(const double* params, const QJAL_DeviceProps& props)
    : m_detector(props.sample_rate, DEFAULT_ATTACK, DEFAULT_RELEASE) {
  SetBypassState(params[0]);
  m_inputGain.Jump(Clamp(params[1], 0.0, DBL_MAX));
  SetThreshold(params[2]);
  SetRatio(params[3]);
  SetAttack(params[4]);
  SetRelease(params[5]);
  m_outputGain.Jump(Clamp(params[6], 0.0, DBL_MAX));
}

void CompressorEffect::DeviceUpdated(const QJAL_DeviceProps& props) {
  m_detector.SetFs(props.sample_rate);
  m_detector.Refresh();
}

void CompressorEffect::SetInputGain(double gain) { m_inputGain.SetTarget(Clamp(gain, 0.0, DBL_MAX)); }
void CompressorEffect::SetThreshold(double level) {
  // The floor of 0.001 is -60 dB and keeps the log10 in Process away from zero.
  m_threshold.store(Clamp(level, 0.001, 1.0), std::memory_order_relaxed);
}
void CompressorEffect::SetRatio(double ratio) {
  m_ratio.store(Clamp(ratio, 1.0, DBL_MAX), std::memory_order_relaxed);
}
void CompressorEffect::SetAttack(double seconds) {
  m_attack.store(Clamp(seconds, 0.001, 0.1), std::memory_order_relaxed);
}
void CompressorEffect::SetRelease(double seconds) {
  m_release.store(Clamp(seconds, 0.01, 1.0), std::memory_order_relaxed);
}
void CompressorEffect::SetOutputGain(double gain) { m_outputGain.SetTarget(Clamp(gain, 0.0, DBL_MAX)); }

void CompressorEffect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetInputGain(value);
      break;
    case 2:
      SetThreshold(value);
      break;
    case 3:
      SetRatio(value);
      break;
    case 4:
      SetAttack(value);
      break;
    case 5:
      SetRelease(value);
      break;
    case 6:
      SetOutputGain(value);
      break;
    default:
      break;
  }
}

void CompressorEffect::Process(float* samples, int channels, int frames) {
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  const bool bypass = GetBypassState();
  const double thresholdDb = 20.0 * std::log10(GetThreshold());
  const double ratio = GetRatio();
  m_detector.SetAtt(GetAttack());
  m_detector.SetRel(GetRelease());
  double inTarget = 0.0, outTarget = 0.0;
  double gi = m_inputGain.Begin(inTarget);
  double go = m_outputGain.Begin(outTarget);
  double v[MAX_CHANNELS];
  for (int f = 0; f < frames; ++f) {
    gi = GainSmoother::Step(inTarget, gi);
    // The stride is the full channel count, so channels beyond MAX_CHANNELS are stepped over and
    // keep their samples.
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    double peak = 0.0;
    for (int k = 0; k < n; ++k) {
      v[k] = frame[k] * gi;
      peak = std::max(peak, std::fabs(v[k]));
    }
    // -inf when silent; +inf or NaN from a non-finite sample, which would
    // leave the detector's state non-finite for good, so it counts as silence.
    const double over = 20.0 * std::log10(peak) - thresholdDb;
    m_state = m_detector.Process(std::isfinite(over) ? std::max(over, 0.0) : 0.0, m_state);
    // Input gain and envelope have advanced by now, so both are current when bypass ends; the
    // samples stay as they came in.
    if (bypass) continue;
    // 10^(dB / 20), through exp, which is cheaper than pow per frame.
    const double reduction = std::exp((m_state / ratio - m_state) * kDbToNeper);
    go = GainSmoother::Step(outTarget, go);
    for (int k = 0; k < n; ++k) frame[k] = static_cast<float>(v[k] * reduction * go);
  }
  m_inputGain.End(inTarget, gi);
  m_outputGain.End(outTarget, go);
}
