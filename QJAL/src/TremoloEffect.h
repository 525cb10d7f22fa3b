// Amplitude modulation: each of the first eight channels has an oscillator
// whose value swings the gain between 1 - intensity and 1. Odd channels run
// `offset` of a cycle ahead of even ones (0.5 gives opposite phases).
#pragma once

#include <atomic>
#include <cstdint>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/GainSmoother.h"
#include "QJAL/src/WavetableLFO.h"

class TremoloEffect : public AudioEffect {
 public:
  // [bypass, rate, intensity, offset, shape]
  TremoloEffect(const double* params, const QJAL_DeviceProps& props);

  // Under the mixer lock: new rate for every oscillator, phases realigned.
  void DeviceUpdated(const QJAL_DeviceProps& props) override;
  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  void SetRate(double hz);          // [0, 20]
  void SetIntensity(double share);  // [0, 1], smoothed
  void SetOffset(double cycles);    // [0, 1], odd channels only
  void SetShape(double shape);      // truncated, [0, 4]
  // Under the mixer lock: every oscillator back to oscillator 0's phase plus
  // its own offset.
  void Sync();
  int GetShape() const { return m_shape.load(std::memory_order_relaxed); }
  const WavetableLFO& GetOscillator(int channel) const { return m_lfos[channel]; }

 private:
  // Render side (or under the mixer lock): brings the oscillators to the
  // values the game thread stored.
  void ApplyParams();

  GainSmoother m_intensity;
  WavetableLFO m_lfos[MAX_CHANNELS];
  std::atomic<double> m_rate{0.0};
  std::atomic<double> m_offset{0.0};
  std::atomic<int32_t> m_shape{0};
  double m_appliedRate = -1.0;
  double m_appliedOffset = 0.0;
  int32_t m_appliedShape = -1;
};
