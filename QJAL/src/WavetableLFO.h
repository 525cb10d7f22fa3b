// A low-frequency oscillator over five shared tables (falling ramp, rising
// ramp, sine, square, triangle), each in [0, 1]. It advances one step per
// read; a phase offset lets oscillators of one effect run apart by a fixed
// share of a cycle.
#pragma once

#include <cstdint>

#include "QJAL/src/Wavetable.h"

class WavetableLFO {
 public:
  static constexpr double minFreq = 0.0;
  static constexpr double maxFreq = 20.0;
  static constexpr int minShape = 0;
  static constexpr int maxShape = 4;

  WavetableLFO();

  // The value at the current phase, then one step on.
  double Read();
  void SetFreq(double hz);  // clamped to [minFreq, maxFreq]
  void SetFs(int rate);     // a rate of 0 or less holds the phase still
  void UpdatePhaseInc();
  // Keeps the fractional part; withOffset adds this oscillator's offset first.
  void SetPhase(double phase, bool withOffset);
  double GetPhase() const { return m_phase; }
  // Shifts the phase by the change of offset.
  void SetPhaseOffset(double offset);
  double GetPhaseOffset() const { return m_phaseOffset; }
  void SetShape(int shape);  // clamped to [minShape, maxShape]
  int GetShape() const { return m_shape; }
  double GetFreq() const { return m_freq; }
  double GetPhaseInc() const { return m_phaseInc; }

 private:
  static const Wavetable* Tables();  // built once per process

  int32_t m_fs = 48000;
  int32_t m_shape = 0;
  double m_freq = 1.0;
  double m_phase = 0.0;
  double m_phaseInc = 0.0;
  double m_phaseOffset = 0.0;
  const Wavetable* m_tables;
};
