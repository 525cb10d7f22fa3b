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

namespace {

struct State {
  float* x1;
  float* x2;
  float* y1;
  float* y2;
};

// Runs channels [first, first + N) of the buffer. The recursion through y1
// is one long chain of dependent operations per channel; running a stereo
// pair in one loop lets the two chains overlap.
template <int N>
void Filter(const BiquadEffect::Coeffs& c, const State& s, float* samples, int first, int channels,
            int frames, bool bypass) {
  float x1[N], x2[N], y1[N], y2[N];
  for (int k = 0; k < N; ++k) {
    x1[k] = s.x1[first + k];
    x2[k] = s.x2[first + k];
    y1[k] = s.y1[first + k];
    y2[k] = s.y2[first + k];
  }
  float* frame = samples + first;
  for (int f = 0; f < frames; ++f, frame += channels) {
    for (int k = 0; k < N; ++k) {
      const float x = frame[k];
      const double y = x * c.b0 + x1[k] * c.b1 + x2[k] * c.b2 + y1[k] * (-c.a1) + y2[k] * (-c.a2);
      x2[k] = x1[k];
      x1[k] = x;
      y2[k] = y1[k];
      y1[k] = static_cast<float>(y);
      if (!bypass) frame[k] = y1[k];
    }
  }
  for (int k = 0; k < N; ++k) {
    s.x1[first + k] = x1[k];
    s.x2[first + k] = x2[k];
    s.y1[first + k] = y1[k];
    s.y2[first + k] = y2[k];
  }
}

}  // namespace

void BiquadEffect::Process(float* samples, int channels, int frames) {
  if (m_version.load(std::memory_order_acquire) != m_seenVersion) CalculateCoeffs();
  // An empty block may come with no storage at all (an EQ's empty dry copy):
  // there is nothing to filter, and no channel offset may be applied to it.
  if (frames <= 0 || samples == nullptr) return;
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  const bool bypass = GetBypassState();
  const State state{m_x1, m_x2, m_y1, m_y2};
  int k = 0;
  for (; k + 2 <= n; k += 2) Filter<2>(m_coeffs, state, samples, k, channels, frames, bypass);
  if (k < n) Filter<1>(m_coeffs, state, samples, k, channels, frames, bypass);
}
