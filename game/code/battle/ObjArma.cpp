// obj_arma: one equipped weapon, a timer with no sprite. Its Create gives
// the defaults arma_equipar then overwrites from the row; each step of its
// own period (outside planning and pauses, while its character is not a
// spinning top) the reload counts down by the character's final speed-up,
// and when it passes below 0 the reload is added back (an overshoot carries
// into the next reload) and the attack function runs, at most once a step.
// Its Destroy takes it out of both of its player's lists.
//
// The object is persistent, so weapons step on after a battle in rooms
// where their character is gone: a weapon without its character does
// nothing.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltinVariable s_objArmaDeltaTime("delta_time");

QJMemberName s_objArmaPlanejamento("in_planejamento");
QJMemberName s_objArmaPausa("in_pause_any");
QJMemberName s_objArmaPeriodoAgora("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_objArmaAceleracao("atributo_get_valor_final_de_recarga_arma_aceleracao");
QJMemberName s_objArmaMochila("mochila_equipados_armas");
QJMemberName s_objArmaPeriodo("periodo_do_dia");
QJMemberName s_objArmaPlayerInstance("player_instance");
QJMemberName s_objArmaPlayerN("player_n");
QJMemberName s_objArmaVirarPiao("virar_piao");
QJMemberName s_objArmaCooldown("cooldown_ataque");
QJMemberName s_objArmaRecarga("atributos_recarga");
QJMemberName s_objArmaAtaque("funcao_ataque");
QJMemberName s_objArmaDano("funcao_dano_projetil");

RValue& ObjArmaAtaquePadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Ataque padrão: Nenhuma ação definida!");
  return ReturnUndefined(result);
}

RValue& ObjArmaDanoPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Dano padrão: Nenhuma ação definida!");
  return ReturnUndefined(result);
}

QJRValue ObjArmaUmTextoVazio() {
  QJRValue list = QJNewArray(1);
  QJArraySet(list, 0, QJRValue(""));
  return list;
}

}  // namespace

void kzl_Object_obj_arma_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_arma_Create_0", 1);
  QJObjectBase* weapon = AsObject(self);
  const QJRValue no(false), empty(""), zero(0.0);
  const struct {
    const char* name;
    QJRValue value;
  } defaults[] = {
      {"arma_id", QJRValue("AR000")},   {"nome", empty},
      {"arma_nivel_max", no},           {"arma_nivel_max_arma_orginal_id", empty},
      {"atributos_dano", zero},         {"atributos_recarga", zero},
      {"atributos_projeteis", zero},    {"atributos_velocidade_projeteis", zero},
      {"atributos_area", zero},         {"atributos_duracao", zero},
      {"atributos_critico", zero},      {"desbloqueio_inicial", no},
      {"desbloqueio_mini_chefe", no},   {"desbloqueio_mini_chefe_id", ObjArmaUmTextoVazio()},
      {"desbloqueio_cartomante", no},   {"desbloqueio_comp_quebravel", no},
      {"desbloqueio_manha", no},        {"class_raridade", empty},
      {"class", ObjArmaUmTextoVazio()}, {"relacao_carta_id", empty},
      {"spr_carta", EquipNoSprites()},  {"spr_planejamento", EquipNoSprites()},
      {"spr_ataque", EquipNoSprites()}, {"periodo_do_dia", empty},
      {"personagem_id", empty},         {"player_instance", QJRValue(kArmaNoone)},
      {"cooldown_ataque", zero},        {"player_n", zero},
  };
  for (const auto& field : defaults) QJMemberSet(weapon, QJMemberName(field.name).Id(), field.value);
  frame.Line(30);
  QJRValue ataque, dano;
  QJSetScriptRef(&ataque, ObjArmaAtaquePadrao, weapon);
  QJSetScriptRef(&dano, ObjArmaDanoPadrao, weapon);
  QJMemberSet(weapon, s_objArmaAtaque.Id(), ataque);
  QJMemberSet(weapon, s_objArmaDano.Id(), dano);
}

void kzl_Object_obj_arma_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_Step_0", 1);
  if (Truth(Global(s_objArmaPlanejamento)) || Truth(Global(s_objArmaPausa))) return;
  frame.Line(2);
  if (!Equal(SelfGet(self, s_objArmaPeriodo), CallGlobal(self, other, s_objArmaPeriodoAgora))) return;
  frame.Line(3);
  QJRValue character = SelfGet(self, s_objArmaPlayerInstance);
  QJObjectBase* owner = LiveInstance(character);
  if (owner == nullptr) return;
  if (Truth(QJMemberGet(owner, s_objArmaVirarPiao.Id()))) return;
  frame.Line(4);
  const double speedUp = CallGlobal(self, other, s_objArmaAceleracao, {&character}).asReal();
  double cooldown =
      SelfGet(self, s_objArmaCooldown).asReal() - s_objArmaDeltaTime.Get(self).asReal() * speedUp;
  SelfSet(self, s_objArmaCooldown, QJRValue(cooldown));
  frame.Line(5);
  if (!ArmaBelow(cooldown, 0)) return;
  cooldown += SelfGet(self, s_objArmaRecarga).asReal() * kBattleMicroseconds;
  SelfSet(self, s_objArmaCooldown, QJRValue(cooldown));
  QJRValue attack = SelfGet(self, s_objArmaAtaque), id = EquipId(self), ignored;
  RValue* arguments[] = {&id};
  QJKZL_CallMethod(self, self, ignored, 1, &attack, arguments);
}

void kzl_Object_obj_arma_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_arma_Destroy_0", 1);
  const QJRValue id = EquipId(self);
  const int player = SelfGet(self, s_objArmaPlayerN).asInt32();
  for (int half : {0, 1}) EquipBackpackRemove(self, other, s_objArmaMochila, player, half, id);
}
