// A low-pass biquad: passes what lies below the cutoff.
#pragma once

#include "QJAL/src/BiquadEffect.h"

class LPF2Effect : public BiquadEffect {
 public:
  // [bypass, cutoff in Hz, Q]
  LPF2Effect(const double* params, const QJAL_DeviceProps& props);

  void SetCutoff(double hz) { SetFreqParam(hz); }
  void SetQ(double q) { SetQParam(q); }

 protected:
  Coeffs Calculate(const Design& d) const override;
};
