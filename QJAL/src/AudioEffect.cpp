#include "QJAL/src/AudioEffect.h"

#include <algorithm>
#include <cmath>

#include "QJAL/src/BitcrusherEffect.h"
#include "QJAL/src/CompressorEffect.h"
#include "QJAL/src/DelayEffect.h"
#include "QJAL/src/EQEffect.h"
#include "QJAL/src/GainEffect.h"
#include "QJAL/src/HPF2Effect.h"
#include "QJAL/src/HiShelfEffect.h"
#include "QJAL/src/LPF2Effect.h"
#include "QJAL/src/LoShelfEffect.h"
#include "QJAL/src/PeakEQEffect.h"
#include "QJAL/src/Reverb1Effect.h"
#include "QJAL/src/TremoloEffect.h"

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

namespace {
// The longest parameter array of any kind (the compressor's).
constexpr int kMaxParams = 7;
constexpr double kNoParams[kMaxParams] = {};
}  // namespace

// The device matters to the kinds whose state depends on the rate or the
// channel count; a missing array reads as all zeros (the gain stage keeps
// its unit gain).
std::shared_ptr<AudioEffect> AudioEffect::Create(int32_t type, const double* params,
                                                 const QJAL_DeviceProps& props) {
  const double* p = params ? params : kNoParams;
  switch (type) {
    case QJAL_EFFECT_BITCRUSHER:
      return std::make_shared<BitcrusherEffect>(p);
    case QJAL_EFFECT_DELAY:
      return std::make_shared<DelayEffect>(p, props);
    case QJAL_EFFECT_GAIN:
      return std::make_shared<GainEffect>(params);
    case QJAL_EFFECT_HPF2:
      return std::make_shared<HPF2Effect>(p, props);
    case QJAL_EFFECT_LPF2:
      return std::make_shared<LPF2Effect>(p, props);
    case QJAL_EFFECT_REVERB1:
      return std::make_shared<Reverb1Effect>(p, props);
    case QJAL_EFFECT_TREMOLO:
      return std::make_shared<TremoloEffect>(p, props);
    case QJAL_EFFECT_PEAKEQ:
      return std::make_shared<PeakEQEffect>(p, props);
    case QJAL_EFFECT_HISHELF:
      return std::make_shared<HiShelfEffect>(p, props);
    case QJAL_EFFECT_LOSHELF:
      return std::make_shared<LoShelfEffect>(p, props);
    case QJAL_EFFECT_EQ:
      return std::make_shared<EQEffect>(p);
    case QJAL_EFFECT_COMPRESSOR:
      return std::make_shared<CompressorEffect>(p, props);
    default:
      return nullptr;
  }
}
