// The value a healer attribute row gives at a level (not a script of the
// game; the healer's readers share it). A row is [level, can upgrade, title
// id, description id, [cost, value] of level 1, ..., of level 5]: the entry
// of level L is cell 3 + L. A value of -314 means the level has none of its
// own and the level below stands for it.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr double kBenzedeiraSemValor = -314;

// Element 1 of the first entry from level `level` down to level 1 whose value
// is not -314; fallback when every one is -314 or the level is below 1. A
// level past the row's last entry, an entry that is no array or a row that is
// no array raise the runtime's index error.
QJRValue BenzedeiraValorNoNivel(const RValue& row, int level, const QJRValue& fallback);

}  // namespace game_code
