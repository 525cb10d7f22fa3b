/*
 * Samples a function over one cycle and reads it back between entries: phase 0.25 lands exactly on
 * entry 128.
 */
#include "QJAL/src/Wavetable.h"

void Wavetable::Init(double (*function)(double)) {
  for (int i = 0; i < len; ++i) m_table[i] = function(i * phaseInc);
  m_initialised = true;
}

double Wavetable::Read(double phase) const {
  const double position = phase * len;
  const int i = static_cast<int>(position);
  const double fraction = position - i;
  // Should position reach 512, the index wraps to entry 0 and its neighbour to entry 1.
  const double a = i < len ? m_table[i] : m_table[i - len];
  const double b = i < len - 1 ? m_table[i + 1] : m_table[i - (len - 1)];
  return a + (b - a) * fraction;
}
