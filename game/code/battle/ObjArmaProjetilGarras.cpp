// obj_arma_projetil_garras: the claws, a child of the projectile parent.
// When its delay is over the swipe stays on its character: each step it
// takes the character's position and facing, points that way and is
// mirrored when it faces left (strictly between 90 and 270 degrees), at the
// scale of the texture size in use. It ends when its animation ends.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_garrasInherited("event_inherited");
QJBuiltin s_garrasDestroy("instance_destroy");
QJBuiltinVariable s_garrasDeltaTime("delta_time");

QJMemberName s_garrasId("id");
QJMemberName s_garrasX("x");
QJMemberName s_garrasY("y");
QJMemberName s_garrasDirection("direction");
QJMemberName s_garrasImageAngle("image_angle");
QJMemberName s_garrasImageSpeed("image_speed");
QJMemberName s_garrasImageIndex("image_index");
QJMemberName s_garrasYscale("image_yscale");
QJMemberName s_garrasDelay("delay");
QJMemberName s_garrasInicializou("inicializou");
QJMemberName s_garrasOrigem("instancia_origem");
QJMemberName s_garrasDirecaoOlhando("direcao_olhando");
QJMemberName s_garrasYscale1k("yscale_original_1k");
QJMemberName s_garrasYscale2k("yscale_original_2k");
QJMemberName s_garrasTextureSize("ram_texture_size");
QJMemberName s_garrasBase("funcao_iniciaizadora_base");
QJMemberName s_garrasIniciar("funcao_inicializadora_garra");

// funcao_inicializadora_garra(): facing as its character, animated from
// the first frame, its scales for the two texture sizes kept.
RValue& GarrasIniciar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_arma_projetil_garras funcao_inicializadora_garra", 1);
  SelfSet(self, s_garrasDirection, ArmaMember(SelfGet(self, s_garrasOrigem), s_garrasDirecaoOlhando));
  SelfSet(self, s_garrasImageSpeed, QJRValue(1.0));
  SelfSet(self, s_garrasImageIndex, QJRValue(0.0));
  const double yscale = SelfGet(self, s_garrasYscale).asReal();
  SelfSet(self, s_garrasYscale1k, QJRValue(yscale * 2));
  SelfSet(self, s_garrasYscale2k, QJRValue(yscale));
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_arma_projetil_garras_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_garras_Create_0", 1);
  QJRValue ignored;
  s_garrasInherited.Call(self, other, ignored);
  QJRValue method;
  QJSetScriptRef(&method, GarrasIniciar, AsObject(self));
  SelfSet(self, s_garrasIniciar, method);
}

void kzl_Object_obj_arma_projetil_garras_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_garras_Step_0", 1);
  if (ArmaProjetilOrfao(self)) return;
  const double delay = SelfGet(self, s_garrasDelay).asReal();
  if (ArmaAbove(delay, 0)) {
    SelfSet(self, s_garrasDelay, QJRValue(delay - s_garrasDeltaTime.Get(self).asReal()));
  } else if (!Truth(SelfGet(self, s_garrasInicializou))) {
    const QJRValue id = SelfGet(self, s_garrasId);
    ArmaCallOn(id, s_garrasBase);
    ArmaCallOn(id, s_garrasIniciar);
  }
  frame.Line(3);
  if (!Truth(SelfGet(self, s_garrasInicializou))) return;
  const QJRValue origin = SelfGet(self, s_garrasOrigem);
  SelfSet(self, s_garrasX, ArmaMember(origin, s_garrasX));
  SelfSet(self, s_garrasY, ArmaMember(origin, s_garrasY));
  const QJRValue facing = ArmaMember(origin, s_garrasDirecaoOlhando);
  SelfSet(self, s_garrasDirection, facing);
  SelfSet(self, s_garrasImageAngle, SelfGet(self, s_garrasDirection));
  const double direction = SelfGet(self, s_garrasDirection).asReal();
  const bool small = Equal(Global(s_garrasTextureSize), QJRValue(0.0));
  const double base = SelfGet(self, small ? s_garrasYscale1k : s_garrasYscale2k).asReal();
  const bool left = ArmaAbove(direction, 90) && ArmaBelow(direction, 270);
  SelfSet(self, s_garrasYscale, QJRValue(left ? -base : base));
}

void kzl_Object_obj_arma_projetil_garras_Other_7(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_garras_Other_7", 1);
  QJRValue ignored;
  s_garrasDestroy.Call(self, other, ignored);
}
