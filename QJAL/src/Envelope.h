// One-pole envelope followers for level detectors: Envelope glides a state
// towards its input with a time constant; AttRelEnvelope uses one time
// constant while the input rises and another while it falls.
#pragma once

#include <cstdint>

class Envelope {
 public:
  Envelope(int rate, double time);

  void SetFs(int rate) { m_fs = rate; }  // takes effect at the next SetTime
  // A rate or time of 0 or less follows the input at once.
  void SetTime(double time);
  double Process(double input, double state) const { return input + (state - input) * m_coeff; }
  double GetCoeff() const { return m_coeff; }

 private:
  double m_coeff = 0.0;
  int32_t m_fs;
};

class AttRelEnvelope {
 public:
  AttRelEnvelope(int rate, double attack, double release);

  void SetFs(int rate);  // stores the rate; coefficients follow at Refresh
  // Recompute a coefficient only when its time changed.
  void SetAtt(double time);
  void SetRel(double time);
  // Both coefficients again from the stored times (after SetFs).
  void Refresh();
  double Process(double input, double state) const {
    return input > state ? m_attack.Process(input, state) : m_release.Process(input, state);
  }
  const Envelope& GetAttack() const { return m_attack; }
  const Envelope& GetRelease() const { return m_release; }

 private:
  Envelope m_attack;
  Envelope m_release;
  double m_attackTime;
  double m_releaseTime;
};
