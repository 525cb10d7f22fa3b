/*
 * Derives the decay coefficients that the inline Process methods apply per sample.
 */
#include "QJAL/src/Envelope.h"

#include <cmath>

Envelope::Envelope(int rate, double time) : m_fs(rate) { SetTime(time); }

void Envelope::SetTime(double time) {
  const double samples = static_cast<double>(m_fs) * time;
  // The gap to the input shrinks to 1/e after the given time: 0.01 s at 48000 Hz is 480 samples, a
  // coefficient of about 0.9979.
  m_coeff = samples > 0.0 ? std::exp(-1.0 / samples) : 0.0;
}

AttRelEnvelope::AttRelEnvelope(int rate, double attack, double release)
    : m_attack(rate, attack), m_release(rate, release), m_attackTime(attack), m_releaseTime(release) {}

void AttRelEnvelope::SetFs(int rate) {
  m_attack.SetFs(rate);
  m_release.SetFs(rate);
}

void AttRelEnvelope::SetAtt(double time) {
  // The test ignores the rate, so after SetFs an unchanged time keeps the old coefficient until
  // Refresh.
  if (time == m_attackTime) return;
  m_attackTime = time;
  m_attack.SetTime(time);
}

void AttRelEnvelope::SetRel(double time) {
  if (time == m_releaseTime) return;
  m_releaseTime = time;
  m_release.SetTime(time);
}

void AttRelEnvelope::Refresh() {
  m_attack.SetTime(m_attackTime);
  m_release.SetTime(m_releaseTime);
}
