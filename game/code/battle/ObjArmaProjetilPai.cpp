// obj_arma_projetil_pai: the parent of the weapons' projectiles. A projectile
// waits its delay out of sight, then initialises at its origin's drawn
// position, scaled by its area and animated; from then on every enemy it
// touches goes to its weapon's damage function, each step they overlap.
// Once a second it leaves if it is out of the view (never while waiting).
// Its own Step, which its kinds replace, ends it when its lifetime is over.
// A projectile whose weapon or origin is gone destroys itself.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_pai_GameSpeed("game_get_speed");
QJBuiltin s_paiDestroy("instance_destroy");
QJBuiltin s_paiDrawSelf("draw_self");
QJBuiltinVariable s_paiDeltaTime("delta_time");
QJBuiltinVariable s_paiCurrentTime("current_time");

QJMemberName s_paiId("id");
QJMemberName s_paiX("x");
QJMemberName s_paiY("y");
QJMemberName s_paiXscale("image_xscale");
QJMemberName s_paiYscale("image_yscale");
QJMemberName s_paiImageSpeed("image_speed");
QJMemberName s_paiCamX("cam_x");
QJMemberName s_paiCamY("cam_y");
QJMemberName s_paiXMax("xMAX");
QJMemberName s_paiYMax("yMAX");
QJMemberName s_paiDelay("delay");
QJMemberName s_paiOrigem("instancia_origem");
QJMemberName s_paiArma("instancia_arma");
QJMemberName s_paiInicializou("inicializou");
QJMemberName s_paiArea("area");
QJMemberName s_paiDuracao("duracao");
QJMemberName s_paiInitialTime("initial_time");
QJMemberName s_paiVelocidade("velocidade_por_segundo");
QJMemberName s_paiBase("funcao_iniciaizadora_base");
QJMemberName s_paiXVisual("x_visual");
QJMemberName s_paiYVisual("y_visual");
QJMemberName s_paiInView("is_instance_in_view");

double PaiReal(CInstance* self, QJMemberName& name) { return SelfGet(self, name).asReal(); }

// funcao_iniciaizadora_base(): at the origin's drawn position, scaled by
// area, animated, its lifetime started.
RValue& PaiIniciar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_arma_projetil_pai funcao_iniciaizadora_base", 1);
  const QJRValue origin = SelfGet(self, s_paiOrigem);
  SelfSet(self, s_paiX, ArmaCallOn(origin, s_paiXVisual));
  SelfSet(self, s_paiY, ArmaCallOn(origin, s_paiYVisual));
  SelfSet(self, s_paiInicializou, QJRValue(true));
  frame.Line(3);
  const double area = PaiReal(self, s_paiArea);
  SelfSet(self, s_paiXscale, QJRValue(PaiReal(self, s_paiXscale) * area));
  SelfSet(self, s_paiYscale, QJRValue(PaiReal(self, s_paiYscale) * area));
  SelfSet(self, s_paiImageSpeed, QJRValue(1.0));
  SelfSet(self, s_paiInitialTime, s_paiCurrentTime.Get(self));
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_arma_projetil_pai_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_pai_Create_0", 1);
  QJRValue zero(0.0);
  SetAlarm(self, 0, Call(s_pai_GameSpeed, self, other, {&zero}).asReal());
  SelfSet(self, s_paiDelay, zero);
  SelfSet(self, s_paiOrigem, QJRValue(kArmaNoone));
  SelfSet(self, s_paiInicializou, QJRValue(false));
  SelfSet(self, s_paiArea, zero);
  SelfSet(self, s_paiDuracao, zero);
  SelfSet(self, s_paiInitialTime, zero);
  SelfSet(self, s_paiArma, QJRValue(kArmaNoone));
  SelfSet(self, s_paiVelocidade, zero);
  SelfSet(self, s_paiImageSpeed, zero);
  QJRValue base;
  QJSetScriptRef(&base, PaiIniciar, AsObject(self));
  SelfSet(self, s_paiBase, base);
}

void kzl_Object_obj_arma_projetil_pai_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_pai_Step_0", 1);
  if (ArmaProjetilOrfao(self)) return;
  const double delay = PaiReal(self, s_paiDelay);
  if (ArmaAbove(delay, 0)) {
    SelfSet(self, s_paiDelay, QJRValue(delay - s_paiDeltaTime.Get(self).asReal()));
    SelfSet(self, s_paiX, QJRValue(Global(s_paiCamX).asReal() - Global(s_paiXMax).asReal()));
    SelfSet(self, s_paiY, QJRValue(Global(s_paiCamY).asReal() - Global(s_paiYMax).asReal()));
  } else if (!Truth(SelfGet(self, s_paiInicializou))) {
    ArmaCallOn(SelfGet(self, s_paiId), s_paiBase);
  }
  frame.Line(3);
  if (!Truth(SelfGet(self, s_paiInicializou))) return;
  const double lived = (s_paiCurrentTime.Get(self).asReal() - PaiReal(self, s_paiInitialTime)) / 1000;
  if (ArmaAbove(lived, PaiReal(self, s_paiDuracao))) {
    QJRValue ignored;
    s_paiDestroy.Call(self, other, ignored);
  }
}

void kzl_Object_obj_arma_projetil_pai_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_pai_Alarm_0", 1);
  if (!Truth(CallGlobal(self, other, s_paiInView)) && ArmaAtMost(PaiReal(self, s_paiDelay), 0)) {
    QJRValue ignored;
    s_paiDestroy.Call(self, other, ignored);
  }
  frame.Line(2);
  QJRValue zero(0.0);
  SetAlarm(self, 0, Call(s_pai_GameSpeed, self, other, {&zero}).asReal());
}

// Every step of overlap hands the enemy (other) to the weapon's damage
// function; a waiting projectile harms nothing.
void kzl_Object_obj_arma_projetil_pai_Collision_96(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_pai_Collision_96", 1);
  if (!Truth(SelfGet(self, s_paiInicializou))) return;
  ArmaProjetilDano(self, QJMemberGet(AsObject(other), s_paiId.Id()));
}

void kzl_Object_obj_arma_projetil_pai_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_pai_Draw_0", 1);
  if (!Truth(SelfGet(self, s_paiInicializou))) return;
  QJRValue ignored;
  kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
  s_paiDrawSelf.Call(self, other, ignored);
}
