/*
 * Low-pass section with unity gain at 0 Hz and none at half the sample rate.
 */
#include "QJAL/src/LPF2Effect.h"

LPF2Effect::LPF2Effect(const double* params, const QJAL_DeviceProps& props) : BiquadEffect(false) {
  Init(params, props);
}

BiquadEffect::Coeffs LPF2Effect::Calculate(const Design& d) const {
  const double a0 = 1.0 + d.alpha;
  const double b0 = (1.0 - d.u) / 2.0;
  return {b0 / a0, (1.0 - d.u) / a0, b0 / a0, -2.0 * d.u / a0, (1.0 - d.alpha) / a0};
}
