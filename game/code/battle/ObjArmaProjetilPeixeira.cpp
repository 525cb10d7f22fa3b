// obj_arma_projetil_peixeira: the knife, a child of the projectile parent.
// While it waits it is parked a hundred view sizes away. When its delay is
// over it appears at its character's drawn position, sized by its reach,
// looks for the first living enemy within half the view's diagonal (and
// leaves at once when there is none), points at it, and strikes it once
// when its animation reaches frame 3, wherever the enemy then is. It ends
// when its animation ends.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Rings of the target search grow by this many pixels.
constexpr double kPeixeiraPassoBusca = 10;
// The reach (area) that draws the knife at its sprite's own size.
constexpr double kPeixeiraAreaEscala = 1232;
// Parked this many view sizes away while waiting.
constexpr double kPeixeiraEstacionada = 100;
// The frame at which it strikes.
constexpr double kPeixeiraQuadroGolpe = 3;

QJBuiltin s_peixeiraInherited("event_inherited");
QJBuiltin s_peixeiraDestroy("instance_destroy");
QJBuiltin s_peixeiraPointDirection("point_direction");
QJBuiltinVariable s_peixeiraDeltaTime("delta_time");

QJMemberName s_peixeiraId("id");
QJMemberName s_peixeiraX("x");
QJMemberName s_peixeiraY("y");
QJMemberName s_peixeiraXscale("image_xscale");
QJMemberName s_peixeiraYscale("image_yscale");
QJMemberName s_peixeiraImageAngle("image_angle");
QJMemberName s_peixeiraImageSpeed("image_speed");
QJMemberName s_peixeiraImageIndex("image_index");
QJMemberName s_peixeiraCamX("cam_x");
QJMemberName s_peixeiraCamY("cam_y");
QJMemberName s_peixeiraXMax("xMAX");
QJMemberName s_peixeiraYMax("yMAX");
QJMemberName s_peixeiraDelay("delay");
QJMemberName s_peixeiraArea("area");
QJMemberName s_peixeiraInicializou("inicializou");
QJMemberName s_peixeiraAlvo("alvo");
QJMemberName s_peixeiraDeiDano("dei_dano");
QJMemberName s_peixeiraYscale1k("yscale_original_1k");
QJMemberName s_peixeiraYscale2k("yscale_original_2k");
QJMemberName s_peixeiraBase("funcao_iniciaizadora_base");
QJMemberName s_peixeiraIniciar("funcao_inicializadora_peixeira");
QJMemberName s_peixeiraXVisual("x_visual");
QJMemberName s_peixeiraYVisual("y_visual");

// funcao_inicializadora_peixeira(): its size from the reach, its target,
// pointing at it (mirrored from 180 to 270 degrees), or gone without one.
RValue& PeixeiraIniciar(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_arma_projetil_peixeira funcao_inicializadora_peixeira", 1);
  QJRValue remap[] = {SelfGet(self, s_peixeiraArea), QJRValue(0.0), QJRValue(kPeixeiraAreaEscala),
                      QJRValue(0.0), QJRValue(1.0)};
  RValue* arguments[] = {&remap[0], &remap[1], &remap[2], &remap[3], &remap[4]};
  QJRValue scale;
  kzl_Script_math_remap(self, other, scale, 5, arguments);
  SelfSet(self, s_peixeiraXscale, scale);
  SelfSet(self, s_peixeiraYscale, scale);
  frame.Line(2);
  QJRValue x = SelfGet(self, s_peixeiraX), y = SelfGet(self, s_peixeiraY);
  const QJRValue alvo = ArmaProcurarAlvo(self, other, x.asReal(), y.asReal(), kPeixeiraPassoBusca);
  SelfSet(self, s_peixeiraAlvo, alvo);
  frame.Line(3);
  if (Equal(alvo, QJRValue(kArmaNoone))) {
    QJRValue ignored;
    s_peixeiraDestroy.Call(self, other, ignored);
    return ReturnUndefined(result);
  }
  frame.Line(4);
  QJRValue tx = ArmaCallOn(alvo, s_peixeiraXVisual), ty = ArmaCallOn(alvo, s_peixeiraYVisual);
  SelfSet(self, s_peixeiraImageAngle, Call(s_peixeiraPointDirection, self, other, {&x, &y, &tx, &ty}));
  const double angle = SelfGet(self, s_peixeiraImageAngle).asReal();
  if (ArmaAtMost(180, angle) && ArmaAtMost(angle, 270))
    SelfSet(self, s_peixeiraYscale, QJRValue(-SelfGet(self, s_peixeiraYscale).asReal()));
  frame.Line(5);
  SelfSet(self, s_peixeiraImageSpeed, QJRValue(1.0));
  SelfSet(self, s_peixeiraImageIndex, QJRValue(0.0));
  const double yscale = SelfGet(self, s_peixeiraYscale).asReal();
  SelfSet(self, s_peixeiraYscale1k, QJRValue(yscale * 2));
  SelfSet(self, s_peixeiraYscale2k, QJRValue(yscale));
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_arma_projetil_peixeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_peixeira_Create_0", 1);
  QJRValue ignored;
  s_peixeiraInherited.Call(self, other, ignored);
  SelfSet(self, s_peixeiraDeiDano, QJRValue(false));
  SelfSet(self, s_peixeiraAlvo, QJRValue(kArmaNoone));
  QJRValue method;
  QJSetScriptRef(&method, PeixeiraIniciar, AsObject(self));
  SelfSet(self, s_peixeiraIniciar, method);
}

void kzl_Object_obj_arma_projetil_peixeira_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_peixeira_Step_0", 1);
  if (ArmaProjetilOrfao(self)) return;
  const double delay = SelfGet(self, s_peixeiraDelay).asReal();
  if (ArmaAbove(delay, 0)) {
    SelfSet(self, s_peixeiraDelay, QJRValue(delay - s_peixeiraDeltaTime.Get(self).asReal()));
    SelfSet(
        self, s_peixeiraX,
        QJRValue(Global(s_peixeiraCamX).asReal() - Global(s_peixeiraXMax).asReal() * kPeixeiraEstacionada));
    SelfSet(
        self, s_peixeiraY,
        QJRValue(Global(s_peixeiraCamY).asReal() - Global(s_peixeiraYMax).asReal() * kPeixeiraEstacionada));
  } else if (!Truth(SelfGet(self, s_peixeiraInicializou))) {
    const QJRValue id = SelfGet(self, s_peixeiraId);
    ArmaCallOn(id, s_peixeiraBase);
    ArmaCallOn(id, s_peixeiraIniciar);
    if (InstanceGone(id)) return;
  }
  frame.Line(3);
  if (!Truth(SelfGet(self, s_peixeiraInicializou)) || Truth(SelfGet(self, s_peixeiraDeiDano))) return;
  if (!ArmaAtMost(kPeixeiraQuadroGolpe, SelfGet(self, s_peixeiraImageIndex).asReal())) return;
  const QJRValue alvo = SelfGet(self, s_peixeiraAlvo);
  if (!InstanceGone(alvo)) ArmaProjetilDano(self, alvo);
  SelfSet(self, s_peixeiraDeiDano, QJRValue(true));
}

void kzl_Object_obj_arma_projetil_peixeira_Other_7(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_peixeira_Other_7", 1);
  QJRValue ignored;
  s_peixeiraDestroy.Call(self, other, ignored);
}

void kzl_Object_obj_arma_projetil_peixeira_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_peixeira_Draw_0", 1);
  QJRValue ignored;
  s_peixeiraInherited.Call(self, other, ignored);
}
