// obj_player_acampamento: the character that walks the camp between battles.
// It moves by the shared movement rule at half as fast again as its base
// speed (ten times it in room 4, the speed-test room), with fixed sprites and
// no health; it steps and draws in whatever room it is in.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kCampBaseSpeed = 500;
// This factor and the fast room's replace each other and are never multiplied together: a base of
// 500 gives 750 in ordinary rooms and 5000 in room 4.
constexpr double kCampSpeedFactor = 1.5;
constexpr double kCampFastRoom = 4;
constexpr double kCampFastFactor = 10;
constexpr double kCampVisualRise = 80;

QJBuiltin s_campDrawSelf("draw_self");
QJBuiltinVariable s_campRoom("room");

QJMemberName s_campX("x");
QJMemberName s_campY("y");
QJMemberName s_campSpeed("speed");
QJMemberName s_campPause("in_pause_any");
QJMemberName s_campPlayerN("player_n");
QJMemberName s_campPersonagemId("personagem_id");
QJMemberName s_campVelocidadeBase("velocidade_base");
QJMemberName s_campAnimaMoveu("anima_moveu");
QJMemberName s_campDirecaoOlhando("direcao_olhando");
QJMemberName s_campSprParado("spr_parado");
QJMemberName s_campXVisual("x_visual");
QJMemberName s_campYVisual("y_visual");
QJMemberName s_campVirarPiao("virar_piao");

// Each set [day pair, night pair] of sprite indices: the camp has no night
// art.
struct CampSet {
  QJMemberName name;
  double sprite1k;
  double sprite2k;
};
// The idle set and both mask sets share sprites 84 and 85, so a change to the idle art has to be
// considered for the masks as well.
CampSet s_campSets[] = {
    {QJMemberName("spr_parado"), 84, 85},         {QJMemberName("spr_andando"), 80, 81},
    {QJMemberName("spr_correndo"), 82, 83},       {QJMemberName("spr_mask_dano"), 84, 85},
    {QJMemberName("spr_mask_movimento"), 84, 85},
};

// Builds the nested array for one set, day at index 0 and night at index 1. For spr_andando the
// result is [[80, 81], [-1, -1]]. Each call makes new arrays, so neither two sets nor two
// characters share one.
QJRValue CampSprites(CInstance* self, CInstance* other, const CampSet& set) {
  QJRValue day = NewArray(self, other, 2), night = NewArray(self, other, 2), both = NewArray(self, other, 2);
  QJArraySet(day, 0, QJRValue(set.sprite1k));
  QJArraySet(day, 1, QJRValue(set.sprite2k));
  // An index of -1 is the runner's value for no sprite, which keeps the night pair the same length
  // as the day pair.
  QJArraySet(night, 0, QJRValue(-1.0));
  QJArraySet(night, 1, QJRValue(-1.0));
  QJArraySet(both, 0, day);
  QJArraySet(both, 1, night);
  return both;
}

RValue& CampXVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_player_acampamento x_visual", 1);
  return Return(result, SelfGet(self, s_campX));
}

// Vertical positions grow downwards, so subtracting raises the point: a character at y 600 answers
// 520. The value is worked out at each call and follows the character as it moves.
RValue& CampYVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_player_acampamento y_visual", 1);
  return Return(result, SelfGet(self, s_campY) - QJRValue(kCampVisualRise));
}

}  // namespace

void kzl_Object_obj_player_acampamento_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_acampamento_Create_0", 1);
  SelfSet(self, s_campPlayerN, QJRValue(0.0));
  SelfSet(self, s_campPersonagemId, QJRValue(""));
  SelfSet(self, s_campVelocidadeBase, QJRValue(kCampBaseSpeed));
  // Draw hands this field to FaceMotion, so it needs a value even before the first Step has stored
  // one.
  SelfSet(self, s_campAnimaMoveu, QJRValue(false));
  SelfSet(self, s_campDirecaoOlhando, QJRValue(0.0));
  // The sets must be stored before the sprite setup below, which is given spr_parado as read back
  // from the instance.
  for (CampSet& set : s_campSets) SelfSet(self, set.name, CampSprites(self, other, set));
  frame.Line(2);
  QJRValue parado = SelfGet(self, s_campSprParado);
  RValue* arguments[] = {&parado};
  QJRValue ignored;
  kzl_Script_sprite_peleja_init(self, other, ignored, 1, arguments);
  frame.Line(3);
  QJRValue xMethod, yMethod;
  // Binding to this instance makes the method read this character's x and y, whichever object
  // calls it.
  QJSetScriptRef(&xMethod, CampXVisual, AsObject(self));
  QJSetScriptRef(&yMethod, CampYVisual, AsObject(self));
  SelfSet(self, s_campXVisual, xMethod);
  SelfSet(self, s_campYVisual, yMethod);
  SelfSet(self, s_campVirarPiao, QJRValue(false));
}

void kzl_Object_obj_player_acampamento_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_acampamento_Step_0", 1);
  // Paused, the character stands rather than drift on the runner's motion.
  if (Truth(Global(s_campPause))) {
    // Returning here also leaves anima_moveu at its last value, so Draw goes on using the result
    // of the last unpaused step.
    SelfSet(self, s_campSpeed, QJRValue(0.0));
    return;
  }
  frame.Line(2);
  // The speed is read from the instance at each step, so a change to velocidade_base takes effect
  // on the next one.
  const double base = SelfGet(self, s_campVelocidadeBase).asReal();
  const bool fastRoom = Equal(s_campRoom.Get(self), QJRValue(kCampFastRoom));
  const double vel = base * (fastRoom ? kCampFastFactor : kCampSpeedFactor);
  frame.Line(3);
  QJRValue player = SelfGet(self, s_campPlayerN), velocity(vel);
  RValue* arguments[] = {&player, &velocity};
  QJRValue moved;
  // The movement rule reports through moved whether the character moved. That answer is kept for
  // Draw and also picks the sprite set below, so this call has to come before both.
  kzl_Script_player_movimento(self, other, moved, 2, arguments);
  SelfSet(self, s_campAnimaMoveu, moved);
  frame.Line(4);
  ShowMotionSet(self, other, Truth(moved), vel);
}

void kzl_Object_obj_player_acampamento_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_acampamento_Draw_0", 1);
  // Facing and sprite are brought up to date before draw_self, which draws the instance with
  // whatever sprite and scale it holds at that moment.
  FaceMotion(self, s_campAnimaMoveu);
  frame.Line(2);
  QJRValue ignored;
  kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
  s_campDrawSelf.Call(self, other, ignored);
}
