// A peaking band: multiplies the signal at its centre frequency by the gain,
// leaving frequencies far from it alone.
#pragma once

#include "QJAL/src/BiquadEffect.h"

class PeakEQEffect : public BiquadEffect {
 public:
  // [bypass, frequency in Hz, Q, linear gain]
  PeakEQEffect(const double* params, const QJAL_DeviceProps& props);

  void SetFreq(double hz) { SetFreqParam(hz); }
  void SetQ(double q) { SetQParam(q); }
  void SetGain(double gain) { SetGainParam(gain); }

 protected:
  Coeffs Calculate(const Design& d) const override;
};
