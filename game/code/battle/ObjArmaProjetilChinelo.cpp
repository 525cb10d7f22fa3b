// obj_arma_projetil_chinelo: the flip-flop, a child of the projectile
// parent. When its delay is over it flies off towards the first living
// enemy found around its origin (a random direction when there is none) and
// keeps flying at its speed per second, passing through enemies (its damage
// function turns it once, on its first hit), until the parent's once-a-second
// test finds it out of the view. It spins clockwise as it is drawn.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Rings of the target search grow by this many pixels.
constexpr double kChineloPassoBusca = 30;
// Degrees turned per drawn frame, and the angle past which it starts over.
constexpr double kChineloGiro = 16, kChineloGiroFim = -360;

QJBuiltin s_chineloInherited("event_inherited");
QJBuiltin s_chineloPointDirection("point_direction");
QJBuiltin s_chineloIrandom("irandom");
QJBuiltinVariable s_chineloDeltaTime("delta_time");

QJMemberName s_chineloId("id");
QJMemberName s_chineloX("x");
QJMemberName s_chineloY("y");
QJMemberName s_chineloDirection("direction");
QJMemberName s_chineloSpeed("speed");
QJMemberName s_chineloImageAngle("image_angle");
QJMemberName s_chineloDelay("delay");
QJMemberName s_chineloInicializou("inicializou");
QJMemberName s_chineloVelocidade("velocidade_por_segundo");
QJMemberName s_chineloAlvo("alvo");
QJMemberName s_chineloRicocheteei("ja_ricocheteei");
QJMemberName s_chineloBase("funcao_iniciaizadora_base");
QJMemberName s_chineloIniciar("funcao_iniciaizadora_chinelo");
QJMemberName s_chineloXVisual("x_visual");
QJMemberName s_chineloYVisual("y_visual");

// funcao_iniciaizadora_chinelo(): the target search, then the direction of
// flight.
RValue& ChineloIniciar(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_arma_projetil_chinelo funcao_iniciaizadora_chinelo", 1);
  QJRValue x = SelfGet(self, s_chineloX), y = SelfGet(self, s_chineloY);
  const QJRValue alvo = ArmaProcurarAlvo(self, other, x.asReal(), y.asReal(), kChineloPassoBusca);
  SelfSet(self, s_chineloAlvo, alvo);
  frame.Line(2);
  if (!Equal(alvo, QJRValue(kArmaNoone))) {
    QJRValue tx = ArmaCallOn(alvo, s_chineloXVisual), ty = ArmaCallOn(alvo, s_chineloYVisual);
    SelfSet(self, s_chineloDirection, Call(s_chineloPointDirection, self, other, {&x, &y, &tx, &ty}));
  } else {
    QJRValue full(360.0);
    SelfSet(self, s_chineloDirection, Call(s_chineloIrandom, self, other, {&full}));
  }
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_arma_projetil_chinelo_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_chinelo_Create_0", 1);
  QJRValue ignored;
  s_chineloInherited.Call(self, other, ignored);
  QJRValue method;
  QJSetScriptRef(&method, ChineloIniciar, AsObject(self));
  SelfSet(self, s_chineloIniciar, method);
  SelfSet(self, s_chineloAlvo, QJRValue(kArmaNoone));
  SelfSet(self, s_chineloRicocheteei, QJRValue(false));
}

void kzl_Object_obj_arma_projetil_chinelo_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_chinelo_Step_0", 1);
  if (ArmaProjetilOrfao(self)) return;
  const double delay = SelfGet(self, s_chineloDelay).asReal();
  const double dt = s_chineloDeltaTime.Get(self).asReal();
  if (ArmaAbove(delay, 0)) {
    SelfSet(self, s_chineloDelay, QJRValue(delay - dt));
  } else if (!Truth(SelfGet(self, s_chineloInicializou))) {
    const QJRValue id = SelfGet(self, s_chineloId);
    ArmaCallOn(id, s_chineloBase);
    ArmaCallOn(id, s_chineloIniciar);
  }
  frame.Line(3);
  if (Truth(SelfGet(self, s_chineloInicializou)))
    SelfSet(self, s_chineloSpeed,
            QJRValue(SelfGet(self, s_chineloVelocidade).asReal() * dt / kBattleMicroseconds));
}

void kzl_Object_obj_arma_projetil_chinelo_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_projetil_chinelo_Draw_0", 1);
  QJRValue ignored;
  s_chineloInherited.Call(self, other, ignored);
  frame.Line(2);
  const double angle = SelfGet(self, s_chineloImageAngle).asReal();
  SelfSet(self, s_chineloImageAngle,
          QJRValue(ArmaBelow(angle, kChineloGiroFim) ? 0.0 : angle - kChineloGiro));
}
