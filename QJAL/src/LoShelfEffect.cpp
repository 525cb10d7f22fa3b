/*
 * Low shelf: scales the low end by the gain and leaves the top alone.
 */
#include "QJAL/src/LoShelfEffect.h"

#include <cmath>

LoShelfEffect::LoShelfEffect(const double* params, const QJAL_DeviceProps& props) : BiquadEffect(true) {
  Init(params, props);
}

BiquadEffect::Coeffs LoShelfEffect::Calculate(const Design& d) const {
  // The low end is scaled by A squared, hence the root: gain 4 gives A = 2.
  const double A = std::sqrt(d.gain);
  const double k = 2.0 * std::sqrt(A) * d.alpha;
  const double a0 = (A + 1.0) + (A - 1.0) * d.u + k;
  return {A * ((A + 1.0) - (A - 1.0) * d.u + k) / a0, 2.0 * A * ((A - 1.0) - (A + 1.0) * d.u) / a0,
          A * ((A + 1.0) - (A - 1.0) * d.u - k) / a0, -2.0 * ((A - 1.0) + (A + 1.0) * d.u) / a0,
          ((A + 1.0) + (A - 1.0) * d.u - k) / a0};
}
