#include "game/code/content/BenzedeiraValor.h"

#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

constexpr int kBenzedeiraPrimeiraEntrada = 4;  // the cell of level 1

}  // namespace

QJRValue BenzedeiraValorNoNivel(const RValue& row, int level, const QJRValue& fallback) {
  const QJRValue cells(row);
  if (level < 1) return fallback;
  // The top level's cell is read first, so a level past the row raises at
  // once instead of being counted down from (the loop below never starts
  // from a cell past the end, even where errors are suppressed).
  const int64_t top = int64_t(kBenzedeiraPrimeiraEntrada) + level - 1;
  if (top >= Length(cells)) {
    (void)cells[top > INT32_MAX ? INT32_MAX : int(top)];
    return fallback;
  }
  const QJRValue semValor(kBenzedeiraSemValor);
  for (int cell = int(top); cell >= kBenzedeiraPrimeiraEntrada; --cell) {
    const QJRValue entry(cells[cell]);
    const QJRValue value(entry[1]);
    if (!Equal(value, semValor)) return value;
  }
  return fallback;
}

}  // namespace game_code
