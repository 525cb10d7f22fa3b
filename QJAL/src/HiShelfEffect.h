// A high shelf: multiplies what lies above its frequency by the gain.
#pragma once

#include "QJAL/src/BiquadEffect.h"

class HiShelfEffect : public BiquadEffect {
 public:
  // [bypass, frequency in Hz, Q, linear gain]
  HiShelfEffect(const double* params, const QJAL_DeviceProps& props);

  void SetFreq(double hz) { SetFreqParam(hz); }
  void SetQ(double q) { SetQParam(q); }
  void SetGain(double gain) { SetGainParam(gain); }

 protected:
  Coeffs Calculate(const Design& d) const override;
};
