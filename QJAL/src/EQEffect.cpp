/*
 * Runs the registered bands one after another in place on the caller's block, each fed by the
 * output of the one before, in index order. The input is copied to m_dry first, because the bands
 * overwrite it and a bypassed EQ has to put it back afterwards.
 */
#include "QJAL/src/EQEffect.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
// The dry copy is sized up front for blocks this long, so renders of the
// usual sizes allocate nothing.
constexpr int kReservedFrames = 4096;
}  // namespace

EQEffect::EQEffect(const double* params) {
  SetBypassState(params[0]);
  m_dry.ExpandToFit(MAX_CHANNELS, kReservedFrames);
}

void EQEffect::UpdateParam(int index, double value) {
  if (index == 0) SetBypassState(value);
}

void EQEffect::RegisterBand(int index, const std::shared_ptr<AudioEffect>& effect) {
  if (index < 0 || index >= NUM_BANDS) return;
  // The cast of an empty pointer is null too, so an empty effect gets past this test and clears
  // the band.
  if (dynamic_cast<EQEffect*>(effect.get())) return;
  m_bands[index] = effect;
}

void EQEffect::Process(float* samples, int channels, int frames) {
  const int n = std::min(channels, static_cast<int>(MAX_CHANNELS));
  if (n <= 0 || frames <= 0) return;
  m_dry.ExpandToFit(n, frames);
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(frames);
  std::memcpy(m_dry.GetData(), samples, sizeof(float) * count);
  for (const auto& band : m_bands) {
    // The locked pointer keeps the effect alive until its Process returns, even if its other
    // owners let go meanwhile.
    if (std::shared_ptr<AudioEffect> effect = band.lock()) effect->Process(samples, n, frames);
  }
  const float* dry = m_dry.GetData();
  for (int f = 0; f < frames; ++f) {
    if (!GetBypassState()) continue;
    std::memcpy(samples + static_cast<ptrdiff_t>(f) * n, dry + static_cast<ptrdiff_t>(f) * n,
                sizeof(float) * n);
  }
}
