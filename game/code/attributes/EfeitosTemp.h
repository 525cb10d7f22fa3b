// What the temporary effects' files share (not a script of the game): the
// object numbers the effect code names, the period rule their writers use,
// and calling a method an instance holds.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr double kEfeitoTempObject = 89;
inline constexpr double kAuxCachacaObject = 26;
inline constexpr double kAuxPesCurupiraObject = 27;
inline constexpr double kMamonaObject = 58;
inline constexpr double kPiaoFumacaObject = 59;
inline constexpr double kPiaoObject = 60;
inline constexpr double kInimigoObject = 96;
inline constexpr double kEfeitoTempBattleRoom = 3;
inline constexpr double kEfeitoTempNoone = -4;

// 0 for "Dia", 1 for any other period: the effects' own test, which files
// an effect made for "Planejamento" under the night. The stores' readers
// use the opposite one (AtributoMetadeDe); both agree on "Dia" and "Noite".
int EfeitoTempMetade(const RValue& periodo);

// An unbound method value of a compiled function: called, it runs with the
// caller's self.
QJRValue EfeitoTempMethod(PFUNC_QJC function);

// target.method(arguments), run with the instance target names as self (a
// method bound to something else runs with that). A target that names no
// instance raises the runtime's script error.
QJRValue CallInstanceMethod(const RValue& target, QJMemberName& method,
                            std::initializer_list<RValue*> arguments = {});

// The period the timeline says it is now.
QJRValue EfeitoTempPeriodoAgora(CInstance* self, CInstance* other);

}  // namespace game_code
