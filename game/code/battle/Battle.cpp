// The battle's shared helpers (not a script of the game); see Battle.h.
#include "game/code/battle/Battle.h"

#include <cmath>

#include "Files/Code/InstanceTarget.h"
#include "game/code/presentation/Presentation.h"

namespace {

// Battle code shares these helpers to turn a numeric id into an instance and to keep a character's
// sprite in step with its motion. FaceMotion changes only the sign of image_xscale, while
// ShowMotionSet picks a sprite set and hands it to the sprite script.
QJMemberName s_battleHspeed("hspeed");
QJMemberName s_battleXscale("image_xscale");
QJMemberName s_battleSpeed("speed");
QJMemberName s_battleParado("spr_parado");
QJMemberName s_battleAndando("spr_andando");
QJMemberName s_battleCorrendo("spr_correndo");

}  // namespace

namespace game_code {

QJObjectBase* BattleInstance(CInstance* self, CInstance* other, const RValue& target) {
  // Other kinds, undefined included, give null here, before the conversion to a real.
  if (target.Kind() != VALUE_REAL && target.Kind() != VALUE_INT32 && target.Kind() != VALUE_INT64 &&
      target.Kind() != VALUE_REF)
    return nullptr;
  // The range is tested before the cast to int, which is undefined for NaN or values out of range;
  // kBattleNoone (-4) gives null.
  const double number = QJRValue(target).asReal();
  // Only the instance or object a number names: self, other and all are
  // never what a battle id means.
  if (!std::isfinite(number) || number < 0 || number > 2147483647.0) return nullptr;
  return InstanceTarget_Find(self, other, static_cast<int>(number));
}

void FaceMotion(CInstance* self, QJMemberName& moved) {
  if (!Truth(SelfGet(self, moved))) return;
  const double hspeed = SelfGet(self, s_battleHspeed).asReal();
  const double xscale = SelfGet(self, s_battleXscale).asReal();
  // Negating keeps the scale's size: hspeed -2 with xscale 1.5 gives -1.5. Zero hspeed changes
  // nothing.
  if ((hspeed > 0 && xscale < 0) || (hspeed < 0 && xscale > 0))
    SelfSet(self, s_battleXscale, QJRValue(-xscale));
}

void ShowMotionSet(CInstance* self, CInstance* other, bool moved, double vel) {
  // With vel 300 the limit is 150, so a speed of 4 picks spr_andando.
  QJMemberName& name = !moved                                             ? s_battleParado
                       : SelfGet(self, s_battleSpeed).asReal() <= vel / 2 ? s_battleAndando
                                                                          : s_battleCorrendo;
  QJRValue set = SelfGet(self, name);
  RValue* arguments[] = {&set};
  QJRValue ignored;
  kzl_Script_sprite_peleja_set_sprite(self, other, ignored, 1, arguments);
}

}  // namespace game_code
