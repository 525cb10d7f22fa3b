// Lowers the resolution and the rate of a signal: each frame's samples are
// quantised to `resolution` bits and held for `factor` frames, then mixed
// with the dry signal.
#pragma once

#include <atomic>
#include <cstdint>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/GainSmoother.h"
#include "QJAL/src/ParamRamp.h"

class BitcrusherEffect : public AudioEffect {
 public:
  // [bypass, gain, factor, resolution, mix]
  explicit BitcrusherEffect(const double* params);

  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  void SetGain(double gain);        // before crushing, smoothed
  void SetFactor(double frames);    // [1, 100], truncated
  void SetResolution(double bits);  // [2, 16], truncated
  void SetMix(double mix);          // wet share [0, 1], ramped
  int32_t GetFactor() const { return m_factor.load(std::memory_order_relaxed); }
  int32_t GetResolution() const { return m_resolution.load(std::memory_order_relaxed); }

 private:
  GainSmoother m_gain;
  std::atomic<int32_t> m_factor{1};
  std::atomic<int32_t> m_resolution{16};
  ParamRamp m_mix;
  // Render side.
  double m_held[MAX_CHANNELS] = {};
  int32_t m_hold = 0;
};
