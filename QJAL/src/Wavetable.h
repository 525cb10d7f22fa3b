// One cycle of a waveform as 512 samples, read with linear interpolation at
// a phase in cycles.
#pragma once

class Wavetable {
 public:
  static constexpr int len = 512;
  static constexpr double phaseInc = 1.0 / len;

  // Fills entry i with function(i / 512), replacing an earlier table.
  void Init(double (*function)(double));
  bool IsInitialised() const { return m_initialised; }
  void DeInit() { m_initialised = false; }
  // phase in [0, 1); the last entry interpolates towards the first.
  double Read(double phase) const;

 private:
  // Inline storage: the oscillators' tables live for the whole process and
  // need no allocation hook that may be gone at exit.
  double m_table[len] = {};
  bool m_initialised = false;
};
