// A Freeverb-style reverberator run separately on each of the first eight
// channels: eight damped combs in parallel, then four all-passes in series.
// Odd channels use slightly longer delays, which decorrelates a stereo pair.
// The delay lengths are fixed in samples, whatever the sample rate.
#pragma once

#include <atomic>
#include <cstdint>

#include "QJAL/src/AllPassFilter.h"
#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/LowPassFeedbackCombFilter.h"
#include "QJAL/src/ParamRamp.h"

class Reverb1Effect : public AudioEffect {
 public:
  static constexpr int COMBS = 8;      // per channel
  static constexpr int ALLPASSES = 4;  // per channel
  static constexpr int32_t LPFCF_EVENS[COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int32_t LPFCF_ODDS[COMBS] = {1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640};
  static constexpr int32_t APF_EVENS[ALLPASSES] = {556, 441, 341, 225};
  static constexpr int32_t APF_ODDS[ALLPASSES] = {579, 464, 364, 248};

  // [bypass, size, damp, mix]
  Reverb1Effect(const double* params, const QJAL_DeviceProps& props);

  // Under the mixer lock: builds silent banks for channels the device gained
  // and frees those of channels it lost; the others keep their tails.
  void DeviceUpdated(const QJAL_DeviceProps& props) override;
  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  void SetSize(double size);  // [0, 1]: comb feedback 0.7 to 0.98
  void SetDamp(double damp);  // [0, 1]: damp1 0 to 0.4
  void SetMix(double mix);    // wet share [0, 1], ramped
  int GetChannelCount() const { return m_channels; }
  const LowPassFeedbackCombFilter& GetComb(int index) const { return m_combs[index]; }
  const AllPassFilter& GetAllPass(int index) const { return m_allPasses[index]; }

 private:
  // Render side or under the mixer lock: hands stored size and damp to the
  // combs when they changed.
  void ApplyRoom();

  LowPassFeedbackCombFilter m_combs[MAX_CHANNELS * COMBS];
  AllPassFilter m_allPasses[MAX_CHANNELS * ALLPASSES];
  ParamRamp m_mix;
  std::atomic<float> m_room{0.7f};
  std::atomic<float> m_damp{0.0f};
  int32_t m_channels = 0;
  float m_appliedRoom = 0.7f;
  float m_appliedDamp = 0.0f;
};
