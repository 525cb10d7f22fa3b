// obj_coletando_auxiliar: a collected item on its way to the player. It
// first springs away (its speed starts backwards), then speeds up towards
// the character's drawn position on a curve 20 degrees off the straight
// line, under a speed cap that grows with the distance; within 2000 px it
// is carried along with the character, within 500 px it shrinks, and on
// arrival it runs its pickup function with its own id and goes. While the
// game is paused it stands still: its speed is set aside and given back.
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kVooArranque = -20;       // pixels a step at 60 steps a second
constexpr double kVooDesvio = 20;          // degrees off the straight line
constexpr double kVooPerto = 2000;         // carried along and the higher cap below this
constexpr double kVooEncolhe = 500;        // shrinks below this
constexpr double kVooAceleracao = 0.0001;  // speed gained per microsecond of the step
constexpr double kVooMargem = 30;          // arrival margin in pixels

QJBuiltin s_vooGameSpeed("game_get_speed");
QJBuiltin s_vooDirection("point_direction");
QJBuiltin s_vooDistance("point_distance");
QJBuiltin s_vooDestroy("instance_destroy");
QJBuiltinVariable s_vooDeltaTime("delta_time");

QJMemberName s_vooId("id");
QJMemberName s_vooX("x");
QJMemberName s_vooY("y");
QJMemberName s_vooSpeed("speed");
QJMemberName s_vooDirectionVar("direction");
QJMemberName s_vooHspeed("hspeed");
QJMemberName s_vooVspeed("vspeed");
QJMemberName s_vooXscale("image_xscale");
QJMemberName s_vooYscale("image_yscale");
QJMemberName s_vooTextureSize("texture_size_atual");
QJMemberName s_vooPause("in_pause_any");
QJMemberName s_vooPlayers("instance_players");
QJMemberName s_vooPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_vooXVisual("x_visual");
QJMemberName s_vooYVisual("y_visual");
QJMemberName s_vooSpriteUpdate("sprite_peleja_update");
QJMemberName s_vooPlayer("player_que_coletou");
QJMemberName s_vooFuncao("funcao_coleta");
// The speed set aside while paused; undefined when none is.
QJMemberName s_vooEmPausa("velocidade_em_pausa");

RValue& VooNaoDefinido(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Não definido!");
  return ReturnUndefined(result);
}

// Paused: true while the game is, with the speed held at 0 and given back
// on the first step after.
bool VooPausado(CInstance* self) {
  const QJRValue held = SelfGet(self, s_vooEmPausa);
  if (Truth(Global(s_vooPause))) {
    if (held.Kind() == VALUE_UNDEFINED) {
      SelfSet(self, s_vooEmPausa, SelfGet(self, s_vooSpeed));
      SelfSet(self, s_vooSpeed, QJRValue(0.0));
    }
    return true;
  }
  if (held.Kind() != VALUE_UNDEFINED) {
    SelfSet(self, s_vooSpeed, held);
    SelfSet(self, s_vooEmPausa, QJRValue());
  }
  return false;
}

}  // namespace

void kzl_Object_obj_coletando_auxiliar_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletando_auxiliar_Create_0", 1);
  SelfSet(self, s_vooPlayer, QJRValue(-1.0));
  SelfSet(self, s_vooFuncao, EfeitoTempMethod(VooNaoDefinido));
  QJRValue zero(0.0);
  const double speed = Call(s_vooGameSpeed, self, other, {&zero}).asReal();
  SelfSet(self, s_vooSpeed, QJRValue(kVooArranque * (speed / 60)));
  SelfSet(self, s_vooEmPausa, QJRValue());
}

void kzl_Object_obj_coletando_auxiliar_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletando_auxiliar_Step_0", 1);
  if (VooPausado(self)) return;
  frame.Line(2);
  const int column = Equal(CallGlobal(self, other, s_vooPeriodo), QJRValue("Dia")) ? 0 : 1;
  const QJRValue pair(Global(s_vooPlayers)[SelfGet(self, s_vooPlayer).asInt32()]);
  const QJRValue target(pair[column]);
  QJRValue px = CallInstanceMethod(target, s_vooXVisual), py = CallInstanceMethod(target, s_vooYVisual);
  QJRValue x = SelfGet(self, s_vooX), y = SelfGet(self, s_vooY);
  frame.Line(4);
  const float toward = static_cast<float>(Call(s_vooDirection, self, other, {&x, &y, &px, &py}).asReal());
  const double dir = static_cast<double>(toward + static_cast<float>(kVooDesvio));
  const QJRValue d = Call(s_vooDistance, self, other, {&x, &y, &px, &py});
  const double dt = s_vooDeltaTime.Get(self).asReal();
  double cap = 0;
  if (d < kVooPerto) {
    SelfSet(self, s_vooX, x + TargetVariable(target, s_vooHspeed));
    SelfSet(self, s_vooY, y + TargetVariable(target, s_vooVspeed));
    cap = dt * ((1000 + d.asReal() / 2) / kBattleMicroseconds);
    if (d < kVooEncolhe) {
      const double k = Equal(SelfGet(self, s_vooTextureSize), QJRValue(0.0)) ? 2 : 1;
      const QJRValue scale(d.asReal() / kVooEncolhe * k);
      SelfSet(self, s_vooXscale, scale);
      SelfSet(self, s_vooYscale, scale);
    }
  } else {
    cap = dt * ((500 + d.asReal() / 2) / kBattleMicroseconds);
  }
  frame.Line(7);
  SelfSet(self, s_vooDirectionVar, QJRValue(dir));
  const double speed = std::min(SelfGet(self, s_vooSpeed).asReal() + kVooAceleracao * dt, cap);
  SelfSet(self, s_vooSpeed, QJRValue(speed));
  frame.Line(8);
  if (d < TargetVariable(target, s_vooSpeed) + QJRValue(speed) + QJRValue(kVooMargem)) {
    QJRValue funcao = SelfGet(self, s_vooFuncao), id = SelfGet(self, s_vooId);
    RValue* arguments[] = {&id};
    QJRValue ignored;
    QJKZL_CallMethod(self, other, ignored, 1, &funcao, arguments);
    s_vooDestroy.Call(self, other, ignored);
  }
  frame.Line(9);
  CallGlobal(self, other, s_vooSpriteUpdate);
}
