/*
 * Computes the biquad coefficients of a peaking band from its design values.
 */
#include "QJAL/src/PeakEQEffect.h"

#include <cmath>

PeakEQEffect::PeakEQEffect(const double* params, const QJAL_DeviceProps& props) : BiquadEffect(true) {
  Init(params, props);
}

BiquadEffect::Coeffs PeakEQEffect::Calculate(const Design& d) const {
  // At a gain of 1, A is 1 and numerator and denominator match, so the signal passes unchanged.
  const double A = std::sqrt(d.gain);
  const double a0 = 1.0 + d.alpha / A;
  return {(1.0 + d.alpha * A) / a0, -2.0 * d.u / a0, (1.0 - d.alpha * A) / a0, -2.0 * d.u / a0,
          (1.0 - d.alpha / A) / a0};
}
