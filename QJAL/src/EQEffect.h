// An equaliser that chains up to eight filter effects made separately. It
// does not own its bands: they belong to the mixer's effect map, and a band
// whose effect is gone is skipped. A bypassed EQ still runs its bands, so
// their state stays current, and outputs its input.
#pragma once

#include <memory>

#include "QJAL/src/AudioBuffer.h"
#include "QJAL/src/AudioEffect.h"

class EQEffect : public AudioEffect {
 public:
  static constexpr int NUM_BANDS = 8;

  explicit EQEffect(const double* params);  // [bypass]

  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  // Under the mixer lock. An empty effect empties the band; an index
  // outside 0-7 or an EQ as a band (a chain that could reach itself)
  // changes nothing.
  void RegisterBand(int index, const std::shared_ptr<AudioEffect>& effect);
  std::shared_ptr<AudioEffect> GetBand(int index) const { return m_bands[index].lock(); }

 private:
  std::weak_ptr<AudioEffect> m_bands[NUM_BANDS];
  AudioBuffer m_dry;
};
