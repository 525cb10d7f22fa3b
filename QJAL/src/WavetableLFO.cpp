/*
 * Steps a phase through one of the shared tables, one increment per Read. SetFreq and SetFs both
 * recompute that increment, so they can be called in either order, while SetPhase and
 * SetPhaseOffset move the phase and wrap it into [0, 1), the range Wavetable::Read expects.
 */
#include "QJAL/src/WavetableLFO.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double FallingRamp(double x) { return 1.0 - x; }
double RisingRamp(double x) { return x; }
// Starts a quarter cycle early, so x = 0 gives 0 and x = 0.5 gives 1.
double SineFromZero(double x) {
  return (std::sin(2.0 * std::numbers::pi * x - std::numbers::pi / 2.0) + 1.0) * 0.5;
}
double Square(double x) { return x < 0.5 ? 0.0 : 1.0; }
double Triangle(double x) { return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x; }

double Wrap(double phase) {
  phase -= std::floor(phase);
  // A tiny negative phase rounds up to exactly 1.
  return phase >= 1.0 ? 0.0 : phase;
}

}  // namespace

const Wavetable* WavetableLFO::Tables() {
  static const auto* tables = [] {
    static Wavetable built[WavetableLFO::maxShape + 1];
    // The order here defines the shape numbers, and there must be maxShape + 1 entries.
    double (*const shapes[])(double) = {FallingRamp, RisingRamp, SineFromZero, Square, Triangle};
    for (int i = 0; i <= WavetableLFO::maxShape; ++i) built[i].Init(shapes[i]);
    return built;
  }();
  return tables;
}

// m_phaseInc starts at 0, so the phase stands still until SetFreq or SetFs computes it.
WavetableLFO::WavetableLFO() : m_tables(Tables()) {}

double WavetableLFO::Read() {
  const Wavetable& table = m_tables[m_shape];
  if (!table.IsInitialised()) return 1.0;
  const double value = table.Read(m_phase);
  m_phase += m_phaseInc;
  while (m_phase >= 1.0) m_phase -= 1.0;
  return value;
}

void WavetableLFO::SetFreq(double hz) {
  // std::clamp would let a NaN through, and the phase would then become NaN too.
  m_freq = std::isnan(hz) ? minFreq : std::clamp(hz, minFreq, maxFreq);
  UpdatePhaseInc();
}

void WavetableLFO::SetFs(int rate) {
  m_fs = std::max(rate, 0);
  UpdatePhaseInc();
}

void WavetableLFO::UpdatePhaseInc() { m_phaseInc = m_fs > 0 ? m_freq / m_fs : 0.0; }

void WavetableLFO::SetPhase(double phase, bool withOffset) {
  if (withOffset) phase += m_phaseOffset;
  m_phase = Wrap(phase);
}

void WavetableLFO::SetPhaseOffset(double offset) {
  // Adds only the difference, keeping the progress made so far: phase 0.9 with the offset going
  // from 0.1 to 0.35 gives 1.15, wrapped to 0.15.
  m_phase = Wrap(m_phase + (offset - m_phaseOffset));
  m_phaseOffset = offset;
}

void WavetableLFO::SetShape(int shape) { m_shape = std::clamp(shape, minShape, maxShape); }
