// A gain stage. A change applies from the next frame with no ramp; every bus
// owns one.
#pragma once

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/GainSmoother.h"

class GainEffect : public AudioEffect {
 public:
  GainEffect();                               // gain 1, not bypassed
  explicit GainEffect(const double* params);  // [bypass, gain]

  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;
  void SetGain(double gain);
  double GetGain() const { return m_gain.GetTarget(); }

 private:
  GainSmoother m_gain;
};
