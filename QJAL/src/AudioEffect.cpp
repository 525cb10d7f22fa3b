#include "QJAL/src/AudioEffect.h"

#include <algorithm>
#include <cmath>

#include "QJAL/src/GainEffect.h"

std::atomic<int32_t> AudioEffect::handleSrc{0};

AudioEffect::AudioEffect() : m_handle(handleSrc.fetch_add(1)) {}

// A NaN ends as the minimum: one NaN gain would otherwise turn every later
// sample of the mix into NaN.
double AudioEffect::Clamp(double value, double low, double high) {
  if (std::isnan(value)) return low;
  return std::max(std::min(value, high), low);
}

void AudioEffect::SetBypassState(double value) {
  m_bypass.store(Clamp(value, 0.0, 1.0) != 0.0, std::memory_order_relaxed);
}

// The other kinds (bitcrusher, delay, filters, reverb, tremolo, EQ,
// compressor) join the factory as they are built; until then their types
// yield no effect, which callers already handle.
std::shared_ptr<AudioEffect> AudioEffect::Create(int32_t type, const double* params,
                                                 const QJAL_DeviceProps&) {
  switch (type) {
    case QJAL_EFFECT_GAIN:
      return std::make_shared<GainEffect>(params);
    default:
      return nullptr;
  }
}
