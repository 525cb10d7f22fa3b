/*
 * Adds reverberation to interleaved samples in place, with a separate bank of filters for each
 * channel. Setters clamp their value and store size and damp in atomics, and ApplyRoom carries
 * them to the combs at the start of a block, so the filters are not touched from the setting side.
 * DeviceUpdated builds or drops banks as the channel count changes, and Process runs only the
 * channels that have one.
 */
#include "QJAL/src/Reverb1Effect.h"

#include <algorithm>
#include <cstddef>

namespace {
constexpr float kRoomScale = 0.28f;
constexpr float kRoomOffset = 0.7f;
constexpr float kDampScale = 0.4f;
constexpr float kInputScale = 0.015f;
constexpr float kAllPassFeedback = 0.5f;
}  // namespace

Reverb1Effect::Reverb1Effect(const double* params, const QJAL_DeviceProps& props) {
  SetBypassState(params[0]);
  SetSize(params[1]);
  SetDamp(params[2]);
  m_mix.Reset(static_cast<float>(Clamp(params[3], 0.0, 1.0)));
  // The applied copies match the stored values before DeviceUpdated runs, so its ApplyRoom finds
  // no change and the new combs are set up from these copies.
  m_appliedRoom = m_room.load(std::memory_order_relaxed);
  m_appliedDamp = m_damp.load(std::memory_order_relaxed);
  DeviceUpdated(props);
}

void Reverb1Effect::SetSize(double size) {
  // Size 0.5 gives a feedback of 0.5 * 0.28 + 0.7 = 0.84. The upper end of 0.98 stays below 1, so
  // the tail dies away.
  const double room = Clamp(size, 0.0, 1.0) * kRoomScale + static_cast<double>(kRoomOffset);
  m_room.store(static_cast<float>(room), std::memory_order_relaxed);
}

void Reverb1Effect::SetDamp(double damp) {
  m_damp.store(static_cast<float>(Clamp(damp, 0.0, 1.0) * kDampScale), std::memory_order_relaxed);
}

void Reverb1Effect::SetMix(double mix) { m_mix.Set(static_cast<float>(Clamp(mix, 0.0, 1.0))); }

void Reverb1Effect::UpdateParam(int index, double value) {
  switch (index) {
    case 0:
      SetBypassState(value);
      break;
    case 1:
      SetSize(value);
      break;
    case 2:
      SetDamp(value);
      break;
    case 3:
      SetMix(value);
      break;
    // An unknown index is ignored.
    default:
      break;
  }
}

void Reverb1Effect::DeviceUpdated(const QJAL_DeviceProps& props) {
  // Runs while m_channels still has its old value: kept banks take pending settings, and the new
  // banks below read the same applied values.
  ApplyRoom();
  const int old = m_channels;
  // The filter arrays are sized for MAX_CHANNELS, so further channels get no reverb and pass
  // through unchanged.
  const int n = std::clamp(props.channels, 0, static_cast<int>(MAX_CHANNELS));
  // Of the two loops over k at most one runs. Going from 2 to 6 channels builds banks 2 to 5 and
  // leaves 0 and 1 alone; going back clears 2 to 5. Each bank is a run of COMBS entries, so comb 3
  // of channel 2 is at index 19.
  for (int k = old; k < n; ++k) {
    const bool odd = k % 2 != 0;
    for (int j = 0; j < COMBS; ++j) {
      LowPassFeedbackCombFilter& comb = m_combs[k * COMBS + j];
      comb = LowPassFeedbackCombFilter(odd ? LPFCF_ODDS[j] : LPFCF_EVENS[j]);
      comb.SetFeedback(m_appliedRoom);
      comb.SetDamp(m_appliedDamp);
    }
    for (int j = 0; j < ALLPASSES; ++j) {
      AllPassFilter& pass = m_allPasses[k * ALLPASSES + j];
      pass = AllPassFilter(odd ? APF_ODDS[j] : APF_EVENS[j]);
      pass.SetFeedback(kAllPassFeedback);
    }
  }
  for (int k = n; k < old; ++k) {
    for (int j = 0; j < COMBS; ++j) m_combs[k * COMBS + j] = LowPassFeedbackCombFilter();
    for (int j = 0; j < ALLPASSES; ++j) m_allPasses[k * ALLPASSES + j] = AllPassFilter();
  }
  m_channels = n;
}

void Reverb1Effect::ApplyRoom() {
  const float room = m_room.load(std::memory_order_relaxed);
  const float damp = m_damp.load(std::memory_order_relaxed);
  // Skips walking all combs in the usual block where nothing was changed.
  if (room == m_appliedRoom && damp == m_appliedDamp) return;
  m_appliedRoom = room;
  m_appliedDamp = damp;
  for (int i = 0; i < m_channels * COMBS; ++i) {
    m_combs[i].SetFeedback(room);
    m_combs[i].SetDamp(damp);
  }
}

void Reverb1Effect::Process(float* samples, int channels, int frames) {
  ApplyRoom();
  m_mix.Sync();
  const bool bypass = GetBypassState();
  // Only channels that have banks and that the buffer holds.
  const int n = std::min(m_channels, channels);
  // The mix advances once a frame, not once a channel, so all channels of a frame share one value.
  // It advances under bypass too, which keeps the ramp in step.
  for (int f = 0; f < frames; ++f) {
    // A bypassed reverb keeps running and outputs the dry signal.
    const float mix = bypass ? (m_mix.Next(), 0.0f) : m_mix.Next();
    // Widened before the multiplication so that a long buffer cannot overflow int.
    float* frame = samples + static_cast<ptrdiff_t>(f) * channels;
    for (int k = 0; k < n; ++k) {
      const float x = frame[k];
      const float in = x * kInputScale;
      LowPassFeedbackCombFilter* combs = m_combs + k * COMBS;
      float wet = 0.0f;
      for (int j = 0; j < COMBS; ++j) wet += combs[j].Process(in);
      AllPassFilter* passes = m_allPasses + k * ALLPASSES;
      for (int j = 0; j < ALLPASSES; ++j) wet = passes[j].Process(wet);
      // A linear crossfade: a mix of 0.25 gives a quarter of wet and three quarters of dry. The
      // input is scaled down only on the wet path, so the dry part keeps its level.
      frame[k] = wet * mix + x * (1.0f - mix);
    }
  }
}
