// An echo: each channel reads its delay line `time` seconds back, feeds the
// delayed sample back into the line and mixes it with the dry signal.
#pragma once

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/DelayLine.h"
#include "QJAL/src/ParamRamp.h"

class DelayEffect : public AudioEffect {
 public:
  static constexpr float MAX_SECONDS = 5.0f;

  // [bypass, time, feedback, mix]
  DelayEffect(const double* params, const QJAL_DeviceProps& props);

  // Under the mixer lock: resizes the line for the device, which silences it.
  void DeviceUpdated(const QJAL_DeviceProps& props) override;
  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  void SetTime(double seconds);    // [0, 5], ramped
  void SetFeedback(double share);  // [0, 1], ramped
  void SetMix(double mix);         // wet share [0, 1], ramped
  const DelayLine& GetLine() const { return m_line; }
  float GetFeedback() const { return m_feedback.GetTarget(); }

 private:
  // Frames from `first` on while no parameter glides; answers how many it
  // processed (at least one).
  int ProcessSteady(float* samples, int channels, int lineChannels, int first, int count, bool bypass);

  ParamRamp m_time;
  ParamRamp m_feedback;
  ParamRamp m_mix;
  DelayLine m_line;
};
