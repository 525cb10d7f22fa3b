// scr_inimigos_funcoes: the enemies' behaviours by the id their content row
// names, and the lookup the content getter resolves a row's id with. One
// behaviour so far, "INIMIGO_MELEE": walk straight at the nearest battle
// character, faster each turn, and hurt it for as long as it is close.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Closer than this (pixels, between positions) the enemy stops and hurts.
constexpr double kMeleeReach = 175;
// Walking speed gained each turn, pixels per second.
constexpr double kMeleeSpeedPerTurn = 40;
// The second argument of a character's vida_sofrer_dano that enemies pass.
constexpr double kMeleeDamageOrigin = 1;

QJBuiltin s_meleeNearest("instance_nearest");
QJBuiltin s_meleeMoveTowards("move_towards_point");
QJBuiltin s_meleeMapCreate("ds_map_create");
QJBuiltin s_meleeMapSet("ds_map_set");
QJBuiltin s_meleeMapFind("ds_map_find_value");
QJBuiltinVariable s_meleeDeltaTime("delta_time");

QJMemberName s_meleeX("x");
QJMemberName s_meleeY("y");
QJMemberName s_meleeSpeed("speed");
QJMemberName s_meleeVelocidade("atributo_velocidade_movimento");
QJMemberName s_meleeDps("atributo_dano_por_segundo_melee");
QJMemberName s_meleeTurno("linha_do_tempo_turno_atual");
QJMemberName s_meleeSofrerDano("vida_sofrer_dano");
QJMemberName s_meleeMap("inimigo_funcoes_comportamento");
QJMemberName s_meleeLookup("inimigo_get_funcao_comportamento");

// The melee behaviour on one enemy, run with it as self.
void MeleeStep(CInstance* self, CInstance* other) {
  QJRValue x = SelfGet(self, s_meleeX), y = SelfGet(self, s_meleeY), characters(kBattleCharacterObject);
  const QJRValue nearest = Call(s_meleeNearest, self, other, {&x, &y, &characters});
  QJObjectBase* target = BattleInstance(self, other, nearest);
  // With no character in play there is nothing to walk at.
  if (target == nullptr) {
    SelfSet(self, s_meleeSpeed, QJRValue(0.0));
    return;
  }
  QJRValue tx = QJMemberGet(target, s_meleeX.Id()), ty = QJMemberGet(target, s_meleeY.Id());
  const double dx = tx.asReal() - x.asReal(), dy = ty.asReal() - y.asReal();
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double dt = s_meleeDeltaTime.Get(self).asReal();
  if (distance > kMeleeReach && !Equal(QJRValue(distance), QJRValue(kMeleeReach))) {
    QJRValue v(
        (SelfGet(self, s_meleeVelocidade).asReal() + Global(s_meleeTurno).asReal() * kMeleeSpeedPerTurn) /
        kBattleMicroseconds * dt);
    QJRValue ignored;
    s_meleeMoveTowards.Call(self, other, ignored, {&tx, &ty, &v});
    return;
  }
  SelfSet(self, s_meleeSpeed, QJRValue(0.0));
  QJRValue dano(SelfGet(self, s_meleeDps).asReal() / kBattleMicroseconds * dt), origin(kMeleeDamageOrigin);
  QJRValue method = QJMemberGet(target, s_meleeSofrerDano.Id());
  RValue* arguments[] = {&dano, &origin};
  QJRValue ignored;
  QJKZL_CallMethod(AsInstance(target), self, ignored, 2, &method, arguments);
}

// "INIMIGO_MELEE"(inimigo): works on the enemy it is given, not on self.
RValue& InimigoMelee(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("INIMIGO_MELEE", 1);
  const QJRValue inimigo(QJArgument(argc, args, 0));
  WithInstances(self, other, inimigo, [](CInstance* enemy, CInstance* caller) { MeleeStep(enemy, caller); });
  return ReturnUndefined(result);
}

}  // namespace

// inimigo_get_funcao_comportamento(id): the behaviour stored under id,
// undefined for an id the table lacks.
RValue& kzl_Script_inimigo_get_funcao_comportamento(CInstance* self, CInstance* other, RValue& result,
                                                    int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_inimigo_get_funcao_comportamento", 1);
  QJRValue map = Global(s_meleeMap), id(QJArgument(argc, args, 0));
  return Return(result, Call(s_meleeMapFind, self, other, {&map, &id}));
}

RValue& kzl_GlobalScript_scr_inimigos_funcoes(CInstance* self, CInstance* other, RValue& result, int,
                                              RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_inimigos_funcoes", 1);
  QJRValue map = Call(s_meleeMapCreate, self, other);
  SetGlobal(s_meleeMap, map);
  QJRValue key("INIMIGO_MELEE"), behaviour;
  QJSetScriptRef(&behaviour, InimigoMelee, nullptr);
  QJRValue ignored;
  s_meleeMapSet.Call(self, other, ignored, {&map, &key, &behaviour});
  frame.Line(3);
  BindGlobalFunction(self, s_meleeLookup, kzl_Script_inimigo_get_funcao_comportamento);
  return result;
}
