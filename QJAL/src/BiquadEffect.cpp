#include "QJAL/src/BiquadEffect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {
// 2 pi rounded to single precision, as the designs were tuned with.
constexpr double kTwoPi = 6.2831854820251465;
}  // namespace

void BiquadEffect::Init(const double* params, const QJAL_DeviceProps& props) {
  m_fs.store(std::max(props.sample_rate, 0), std::memory_order_relaxed);
  SetBypassState(params[0]);
  SetFreqParam(params[1]);
  SetQParam(params[2]);
  if (m_hasGain) SetGainParam(params[3]);
  CalculateCoeffs();
}

void BiquadEffect::SetFreqParam(double hz) {
  const double top = MAX_FREQ_SHARE * GetFs();
  m_freq.store(std::max(std::isnan(hz) ? MIN_FREQ : std::min(hz, top), MIN_FREQ), std::memory_order_relaxed);
  Changed();
}

void BiquadEffect::SetQParam(double q) {
  m_q.store(Clamp(q, 1.0, 100.0), std::memory_order_relaxed);
  Changed();
}

void BiquadEffect::SetGainParam(double gain) {
  m_gain.store(Clamp(gain, 0.000001, DBL_MAX), std::memory_order_relaxed);
  Changed();
}

void BiquadEffect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetFreqParam(value);
      break;
    case 2:
      SetQParam(value);
      break;
    case 3:
      if (m_hasGain) SetGainParam(value);
      break;
    default:
      break;
  }
}

void BiquadEffect::DeviceUpdated(const QJAL_DeviceProps& props) { SetFs(props.sample_rate); }

void BiquadEffect::SetFs(int rate) {
  m_fs.store(std::max(rate, 0), std::memory_order_relaxed);
  if (rate > 0) SetFreqParam(GetFreq());
  CalculateCoeffs();
}

void BiquadEffect::CalculateCoeffs() {
  m_seenVersion = m_version.load(std::memory_order_acquire);
  const int fs = GetFs();
  if (fs <= 0) return;
  const double w0 = kTwoPi * GetFreq() / fs;
  const Design design{std::cos(w0), std::sin(w0) / (2.0 * GetQ()), GetGain()};
  m_coeffs = Calculate(design);
}

void BiquadEffect::Process(float* samples, int channels, int frames) {
  if (m_version.load(std::memory_order_acquire) != m_seenVersion) CalculateCoeffs();
  const Coeffs c = m_coeffs;
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  const bool bypass = GetBypassState();
  for (int k = 0; k < n; ++k) {
    float x1 = m_x1[k], x2 = m_x2[k], y1 = m_y1[k], y2 = m_y2[k];
    float* sample = samples + k;
    for (int f = 0; f < frames; ++f, sample += channels) {
      const float x = *sample;
      const double y = x * c.b0 + x1 * c.b1 + x2 * c.b2 + y1 * (-c.a1) + y2 * (-c.a2);
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = static_cast<float>(y);
      if (!bypass) *sample = y1;
    }
    m_x1[k] = x1;
    m_x2[k] = x2;
    m_y1[k] = y1;
    m_y2[k] = y2;
  }
}
