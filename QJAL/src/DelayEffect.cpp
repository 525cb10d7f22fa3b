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

namespace {
// Frames a steady stretch handles at a time: its reads, mixes and writes in
// three passes over a few hundred bytes of stack.
constexpr int kRunFrames = 64;
}  // namespace

void DelayEffect::Process(float* samples, int channels, int frames) {
  const bool bypass = GetBypassState();
  // Channels the line has no room for (a buffer wider than the device it
  // was sized for) pass through.
  const int n = std::min(channels, m_line.GetNumChannels());
  m_time.Sync();
  m_feedback.Sync();
  m_mix.Sync();
  int f = 0;
  while (f < frames) {
    if (m_time.IsSteady() && m_feedback.IsSteady() && m_mix.IsSteady()) {
      f += ProcessSteady(samples, channels, n, f, frames - f, bypass);
      continue;
    }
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
    ++f;
  }
}

// No glide running: one tap for every frame, so the line is read for a run
// of frames, the run mixed, and its feedback written back, each in a pass of
// its own. Interleaving line writes with reads of the caller's block made
// the speed hang on where the two blocks lay against each other (a store
// and a later load 4 KiB apart look alike to the processor and the load
// waits), which changed from one allocation to the next. Same arithmetic,
// same order per sample as the frame-by-frame path.
int DelayEffect::ProcessSteady(float* samples, int channels, int lineChannels, int first, int count,
                               bool bypass) {
  const float feedback = m_feedback.GetCurrent();
  const float wet = bypass ? 0.0f : m_mix.GetCurrent();
  const DelayLine::Tap tap = m_line.TapFor(m_time.GetCurrent());
  const int run = std::min({count, kRunFrames, m_line.RunLength(tap)});
  float delayed[kRunFrames];
  float fed[kRunFrames];
  for (int k = 0; k < lineChannels; ++k) {
    m_line.ReadRun(k, tap, run, delayed);
    float* sample = samples + static_cast<ptrdiff_t>(first) * channels + k;
    for (int i = 0; i < run; ++i, sample += channels) {
      const float x = *sample;
      fed[i] = delayed[i] * feedback + x;
      *sample = delayed[i] * wet + x * (1.0f - wet);
    }
    m_line.WriteRun(k, fed, run);
  }
  return run;
}
