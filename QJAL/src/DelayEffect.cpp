#include "QJAL/src/DelayEffect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

DelayEffect::DelayEffect(const double* params, const QJAL_DeviceProps& props) {
  SetBypassState(params[0]);
  m_time.Reset(static_cast<float>(Clamp(params[1], 0.0, MAX_SECONDS)));
  m_feedback.Reset(static_cast<float>(Clamp(params[2], 0.0, 1.0)));
  m_mix.Reset(static_cast<float>(Clamp(params[3], 0.0, 1.0)));
  DeviceUpdated(props);
}

void DelayEffect::DeviceUpdated(const QJAL_DeviceProps& props) {
  const int rate = std::max(props.sample_rate, 0);
  // One frame more than the longest delay, so 5 s still reads a stored
  // sample; a rate of 0 leaves a single frame.
  const int64_t frames = static_cast<int64_t>(static_cast<float>(rate) * MAX_SECONDS) + 1;
  m_line.ExpandToFit(props.channels, static_cast<int>(std::min<int64_t>(frames, INT32_MAX)));
  m_line.SetFs(rate);
}

void DelayEffect::SetTime(double seconds) {
  m_time.Set(static_cast<float>(Clamp(seconds, 0.0, MAX_SECONDS)));
}
void DelayEffect::SetFeedback(double share) { m_feedback.Set(static_cast<float>(Clamp(share, 0.0, 1.0))); }
void DelayEffect::SetMix(double mix) { m_mix.Set(static_cast<float>(Clamp(mix, 0.0, 1.0))); }

void DelayEffect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetTime(value);
      break;
    case 2:
      SetFeedback(value);
      break;
    case 3:
      SetMix(value);
      break;
    default:
      break;
  }
}

void DelayEffect::Process(float* samples, int channels, int frames) {
  const bool bypass = GetBypassState();
  // Channels the line has no room for (a buffer wider than the device it
  // was sized for) pass through.
  const int n = std::min(channels, m_line.GetNumChannels());
  m_time.Sync();
  m_feedback.Sync();
  m_mix.Sync();
  for (int f = 0; f < frames; ++f) {
    const float time = m_time.Next();
    const float feedback = m_feedback.Next();
    const float mix = m_mix.Next();
    const float wet = bypass ? 0.0f : mix;
    const DelayLine::Tap tap = m_line.TapFor(time);
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int k = 0; k < n; ++k) {
      const float x = frame[k];
      const float delayed = m_line.Read(k, tap);
      m_line.Write(k, delayed * feedback + x);
      frame[k] = delayed * wet + x * (1.0f - wet);
    }
  }
}
