// A peak compressor with a hard knee. One detector for all channels follows
// the level above the threshold in decibels through an attack/release
// envelope; a level of L dB above the threshold is brought down to L / ratio.
#pragma once

#include <atomic>

#include "QJAL/src/AudioEffect.h"
#include "QJAL/src/Envelope.h"
#include "QJAL/src/GainSmoother.h"

class CompressorEffect : public AudioEffect {
 public:
  static constexpr double DEFAULT_ATTACK = 0.05;
  static constexpr double DEFAULT_RELEASE = 0.25;

  // [bypass, input gain, threshold, ratio, attack, release, output gain]
  CompressorEffect(const double* params, const QJAL_DeviceProps& props);

  // Under the mixer lock: the detector takes the new rate at once.
  void DeviceUpdated(const QJAL_DeviceProps& props) override;
  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  void SetInputGain(double gain);   // linear, smoothed
  void SetThreshold(double level);  // linear amplitude [0.001, 1]
  void SetRatio(double ratio);      // [1, no upper limit]
  void SetAttack(double seconds);   // [0.001, 0.1]
  void SetRelease(double seconds);  // [0.01, 1]
  void SetOutputGain(double gain);  // linear, smoothed
  double GetThreshold() const { return m_threshold.load(std::memory_order_relaxed); }
  double GetRatio() const { return m_ratio.load(std::memory_order_relaxed); }
  double GetAttack() const { return m_attack.load(std::memory_order_relaxed); }
  double GetRelease() const { return m_release.load(std::memory_order_relaxed); }
  // Render side: the detector's level above the threshold, in dB.
  double GetEnvelopeState() const { return m_state; }

 private:
  GainSmoother m_inputGain;
  std::atomic<double> m_threshold{1.0};
  std::atomic<double> m_ratio{1.0};
  std::atomic<double> m_attack{DEFAULT_ATTACK};
  std::atomic<double> m_release{DEFAULT_RELEASE};
  GainSmoother m_outputGain;
  double m_state = 0.0;
  AttRelEnvelope m_detector;
};
