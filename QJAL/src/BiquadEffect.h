// The second-order filters (high-pass, low-pass, peaking, shelves): one
// biquad per channel for the first eight channels, with coefficients from
// the Audio EQ Cookbook that each kind designs.
//
// The game thread stores frequency, Q and gain and bumps a version; the
// render thread redesigns the coefficients when it sees a new version, so
// it never filters with half of an old set and half of a new one. State
// follows the dry signal while bypassed, so un-bypassing does not jump.
#pragma once

#include <atomic>
#include <cstdint>

#include "QJAL/src/AudioEffect.h"

class BiquadEffect : public AudioEffect {
 public:
  struct Coeffs {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;  // divided by a0
  };
  struct Design {
    double u;      // cos(w0)
    double alpha;  // sin(w0) / (2Q)
    double gain;   // linear
  };
  static constexpr double MIN_FREQ = 10.0;
  static constexpr double MAX_FREQ_SHARE = 0.45;  // of the sample rate

  // Under the mixer lock: takes the new rate and keeps the stored frequency
  // below 0.45 of it, where the designs stay stable.
  void DeviceUpdated(const QJAL_DeviceProps& props) override;
  void Process(float* samples, int channels, int frames) override;
  void UpdateParam(int index, double value) override;

  // Render side or under the mixer lock. A rate of 0 (no device) keeps the
  // coefficients already in use.
  void SetFs(int rate);
  void CalculateCoeffs();

  double GetFreq() const { return m_freq.load(std::memory_order_relaxed); }
  double GetQ() const { return m_q.load(std::memory_order_relaxed); }
  double GetGain() const { return m_gain.load(std::memory_order_relaxed); }
  int GetFs() const { return m_fs.load(std::memory_order_relaxed); }
  const Coeffs& GetCoeffs() const { return m_coeffs; }
  float GetLastInput(int channel) const { return m_x1[channel]; }

 protected:
  // hasGain: parameter 3 is a linear gain (peak and shelves).
  explicit BiquadEffect(bool hasGain) : m_hasGain(hasGain) {}
  // Called by each kind's constructor, once its design is reachable.
  void Init(const double* params, const QJAL_DeviceProps& props);
  void SetFreqParam(double hz);    // [10, 0.45 x rate]
  void SetQParam(double q);        // [1, 100]
  void SetGainParam(double gain);  // [0.000001, no upper limit]
  virtual Coeffs Calculate(const Design& design) const = 0;

 private:
  void Changed() { m_version.fetch_add(1, std::memory_order_release); }

  const bool m_hasGain;
  std::atomic<int32_t> m_fs{0};
  std::atomic<double> m_freq{MIN_FREQ};
  std::atomic<double> m_q{1.0};
  std::atomic<double> m_gain{1.0};
  std::atomic<uint32_t> m_version{0};
  // Render side.
  uint32_t m_seenVersion = 0;
  Coeffs m_coeffs;
  float m_x1[MAX_CHANNELS] = {};
  float m_x2[MAX_CHANNELS] = {};
  float m_y1[MAX_CHANNELS] = {};
  float m_y2[MAX_CHANNELS] = {};
};
