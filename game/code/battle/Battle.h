// What the battle's files share (not a script of the game): the room and
// object numbers the battle code names, the instance an id stands for, and
// the player's scripts that other files call directly.
#pragma once

#include "Files/Code/GameCodeApi.h"

#define BATTLE_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// scr_player_movimento
BATTLE_SCRIPT(kzl_Script_player_movimento);
BATTLE_SCRIPT(kzl_Script_player_movimento_check_parede);

namespace game_code {

inline constexpr double kBattleRoom = 3;
inline constexpr double kBattleNoone = -4;
inline constexpr double kBattleMarkerObject = 50;
inline constexpr double kBattleCampCharacterObject = 136;
inline constexpr double kBattleCharacterObject = 137;
// Microseconds in a second: delta_time's unit against rates per second.
inline constexpr double kBattleMicroseconds = 1000000;

// The instance (or first instance of an object) a number names, or null.
QJObjectBase* BattleInstance(CInstance* self, CInstance* other, const RValue& target);

// A member of the calling instance, and its truth.
inline QJRValue SelfGet(CInstance* self, QJMemberName& name) {
  return QJMemberGet(AsObject(self), name.Id());
}
inline void SelfSet(CInstance* self, QJMemberName& name, const RValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
// A flag read as the game's if reads it: undefined is false.
inline bool Truth(const RValue& value) { return value.Kind() != VALUE_UNDEFINED && QJRValue(value).asBool(); }

}  // namespace game_code

namespace game_code {

// Turns the sprite to face the motion (member moved true and moving
// sideways), so a character at rest keeps the side it last faced.
void FaceMotion(CInstance* self, QJMemberName& moved);

// Shows the set for this step: spr_parado at rest, spr_andando up to half
// vel (pixels per second), spr_correndo above. speed is per step, so a
// moving character walks at ordinary frame times.
void ShowMotionSet(CInstance* self, CInstance* other, bool moved, double vel);

}  // namespace game_code
