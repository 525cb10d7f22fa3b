// What the weapons' and projectiles' files share (not a script of the game):
// the object numbers they create and search, the runtime's tolerant number
// comparisons, reading and calling members of another instance, the
// projectile's damage hand-over and the projectiles' target search.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr double kArmaObject = 23;
inline constexpr double kArmaProjetilChinelo = 19;
inline constexpr double kArmaProjetilGarras = 20;
inline constexpr double kArmaProjetilTeste = 21;
inline constexpr double kArmaProjetilPeixeira = 22;
inline constexpr double kArmaInimigoObject = 96;
inline constexpr double kArmaNoone = -4;
inline constexpr double kArmaSpriteTeste = 166;

// a <= b, a < b and a > b as the game's scripts compare numbers: two numbers
// within the runtime's tolerance are equal.
bool ArmaAtMost(double a, double b);
inline bool ArmaBelow(double a, double b) { return !ArmaAtMost(b, a); }
inline bool ArmaAbove(double a, double b) { return !ArmaAtMost(a, b); }

// target.name of the instance a value names; undefined when it names no
// live instance.
QJRValue ArmaMember(const RValue& target, QJMemberName& name);
// target.name(arguments) with the target as self; undefined when it names
// no live instance.
QJRValue ArmaCallOn(const RValue& target, QJMemberName& name, std::initializer_list<RValue*> arguments = {});

// The projectile's damage hand-over: the weapon's funcao_dano_projetil,
// called with the weapon as self, for (weapon, enemy, projectile). A
// projectile whose weapon is gone destroys itself instead.
void ArmaProjetilDano(CInstance* projectile, const RValue& enemy);

// A projectile whose weapon or origin is gone destroys itself; true then.
bool ArmaProjetilOrfao(CInstance* projectile);

// The first enemy met by rings of growing radius around (x, y): from 30 by
// `step` up to half the view's diagonal. An enemy whose vida is at most 0
// is passed over (an open compartment keeps vida 0 for good), so the search
// widens on; noone when no living enemy is in reach. `rings`, when given,
// counts the circle queries made.
QJRValue ArmaProcurarAlvo(CInstance* self, CInstance* other, double x, double y, double step,
                          int* rings = nullptr);

}  // namespace game_code
