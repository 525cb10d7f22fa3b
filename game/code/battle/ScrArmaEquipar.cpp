// scr_arma_equipar: each player's two starting weapons and equipping a
// weapon. arma_equipar(content id, period, player, force) refuses with -4
// when the player has no free weapon slot (unless forced), else makes an
// obj_arma, binds it to the player's character of the period, copies its
// row into it, looks up its attack and damage functions and appends it to
// the player's day list ("Dia") or night list (any other period). Its
// file-level script gives the starting weapons their start values (the save
// file, loaded later at boot, overwrites them) and binds the functions.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/content/ContentTables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr int kArmaEqPlayers = 4;
// The row's columns that name its attack and damage functions.
constexpr int kArmaEqColunaAtaque = 23, kArmaEqColunaDano = 24;

QJBuiltin s_armaEqCreateDepth("instance_create_depth");

QJMemberName s_armaEqSlots("mochila_get_n_armas_slots");
QJMemberName s_armaEqMochila("mochila_equipados_armas");
QJMemberName s_armaEqGetInstancia("player_get_instancia");
QJMemberName s_armaEqSaveGame("save_game");
QJMemberName s_armaEqSavingAtual("saving_atual");
QJMemberName s_armaEqInicialHumano("arma_inicial_humano");
QJMemberName s_armaEqInicialAnimal("arma_inicial_animal");
QJMemberName s_armaEqPeriodo("periodo_do_dia");
QJMemberName s_armaEqPlayerInstance("player_instance");
QJMemberName s_armaEqPersonagemId("personagem_id");
QJMemberName s_armaEqPlayerN("player_n");
QJMemberName s_armaEqArmaId("arma_id");
QJMemberName s_armaEqAtaque("funcao_ataque");
QJMemberName s_armaEqDano("funcao_dano_projetil");
QJMemberName s_armaEqGetAtaque("conteudo_armas_get_funcao_ataque");
QJMemberName s_armaEqGetDano("conteudo_armas_get_funcao_dano_projetil");
QJMemberName s_armaEqEquiparName("arma_equipar");
QJMemberName s_armaEqHumanoSetName("arma_inicial_humano_set");
QJMemberName s_armaEqAnimalSetName("arma_inicial_animal_set");

ContentTable s_armaEqTabela("conteudo_armas");

// The weapon's variables copied from its row, in this order, each by its
// getter (the class getter called without its second argument: the row's
// classes without the rarity).
struct ArmaEqCopied {
  QJMemberName variable;
  QJMemberName getter;
};
#define ARMA_EQ(variable, getter) \
  { QJMemberName(variable), QJMemberName("conteudo_armas_get_" getter) }
ArmaEqCopied s_armaEqCopied[] = {
    ARMA_EQ("nome", "nome"),
    ARMA_EQ("arma_nivel_max", "is_nivel_max"),
    ARMA_EQ("arma_nivel_max_arma_orginal_id", "nivel_max_original_id"),
    ARMA_EQ("atributos_dano", "atributos_dano"),
    ARMA_EQ("atributos_recarga", "atributos_recarga"),
    ARMA_EQ("atributos_projeteis", "atributos_projeteis"),
    ARMA_EQ("atributos_velocidade_projeteis", "atributos_velocidade_projeteis"),
    ARMA_EQ("atributos_area", "atributos_area"),
    ARMA_EQ("atributos_duracao", "atributos_duracao"),
    ARMA_EQ("atributos_critico", "atributos_critico"),
    ARMA_EQ("desbloqueio_inicial", "desbloqueio_inicial"),
    ARMA_EQ("desbloqueio_mini_chefe", "desbloqueio_mini_chefe"),
    ARMA_EQ("desbloqueio_mini_chefe_id", "desbloqueio_mini_chefe_id"),
    ARMA_EQ("desbloqueio_cartomante", "desbloqueio_cartomante"),
    ARMA_EQ("desbloqueio_comp_quebravel", "desbloqueio_comp_quebravel"),
    ARMA_EQ("desbloqueio_manha", "desbloqueio_manha"),
    ARMA_EQ("class_raridade", "class_raridade"),
    ARMA_EQ("class", "class"),
    ARMA_EQ("relacao_carta_id", "relacao_carta_id"),
    ARMA_EQ("spr_carta", "sprite_carta"),
    ARMA_EQ("spr_planejamento", "sprite_planejamento"),
    ARMA_EQ("spr_ataque", "sprite_ataque"),
};
#undef ARMA_EQ

// A function looked up for the row, written on the weapon in its scope. An
// id the function table lacks keeps the Create's default (which says that
// no action is defined) and is named once in the debug output.
void ArmaEqFuncao(CInstance* self, CInstance* weapon, QJMemberName& variable, QJMemberName& getter,
                  const QJRValue& row, int column, const char* kind) {
  QJRValue id(row);
  const QJRValue function = CallGlobal(weapon, self, getter, {&id});
  if (function.Kind() != VALUE_UNDEFINED) {
    SelfSet(weapon, variable, function);
    return;
  }
  RValue* arguments[] = {&id};
  const QJRValue name = ContentCell(s_armaEqTabela, column, weapon, self, 1, arguments);
  DebugLine(weapon, self,
            std::string("arma ") + Text(weapon, self, row) + ": função de " + kind + " '" +
                Text(weapon, self, name) + "' desconhecida; fica a padrão");
}

// entry `player` of a starting-weapon array set, then the whole save written.
RValue& ArmaEqInicialSet(QJMemberName& global, CInstance* self, CInstance* other, RValue& result, int argc,
                         RValue** args) {
  QJRValue weapons = Global(global);
  QJArraySet(weapons, QJRValue(QJArgument(argc, args, 0)).asInt32(), QJRValue(QJArgument(argc, args, 1)));
  SetGlobal(global, weapons);
  QJRValue file = Global(s_armaEqSavingAtual);
  CallGlobal(self, other, s_armaEqSaveGame, {&file});
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_Script_arma_inicial_humano_set(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_arma_inicial_humano_set", 1);
  return ArmaEqInicialSet(s_armaEqInicialHumano, self, other, result, argc, args);
}

RValue& kzl_Script_arma_inicial_animal_set(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_arma_inicial_animal_set", 1);
  return ArmaEqInicialSet(s_armaEqInicialAnimal, self, other, result, argc, args);
}

RValue& kzl_Script_arma_equipar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_arma_equipar", 1);
  const bool forced = EquipForced(QJArgument(argc, args, 3));
  QJRValue player(QJArgument(argc, args, 2));
  frame.Line(2);
  if (ArmaAtMost(CallGlobal(self, other, s_armaEqSlots, {&player}).asReal(), 0) && !forced)
    return Return(result, QJRValue(kArmaNoone));
  frame.Line(3);
  QJRValue row = EquipRow(self, other, QJArgument(argc, args, 0));
  frame.Line(4);
  QJRValue x(0.0), y(0.0), depth(0.0), object(kArmaObject);
  const QJRValue id = Call(s_armaEqCreateDepth, self, other, {&x, &y, &depth, &object});
  QJObjectBase* weapon = LiveInstance(id);
  if (weapon == nullptr) return Return(result, id);
  CInstance* scope = AsInstance(weapon);

  frame.Line(5);
  QJRValue periodo(QJArgument(argc, args, 1));
  QJMemberSet(weapon, s_armaEqPeriodo.Id(), periodo);
  const QJRValue character = CallGlobal(self, other, s_armaEqGetInstancia, {&player, &periodo});
  QJMemberSet(weapon, s_armaEqPlayerInstance.Id(), character);
  QJMemberSet(weapon, s_armaEqPersonagemId.Id(), EquipMember(character, s_armaEqPersonagemId));
  QJMemberSet(weapon, s_armaEqPlayerN.Id(), player);
  QJMemberSet(weapon, s_armaEqArmaId.Id(), row);
  for (ArmaEqCopied& copied : s_armaEqCopied)
    QJMemberSet(weapon, copied.variable.Id(), CallGlobal(self, other, copied.getter, {&row}));

  frame.Line(6);
  ArmaEqFuncao(self, scope, s_armaEqAtaque, s_armaEqGetAtaque, row, kArmaEqColunaAtaque, "ataque");
  ArmaEqFuncao(self, scope, s_armaEqDano, s_armaEqGetDano, row, kArmaEqColunaDano, "dano");

  frame.Line(7);
  EquipBackpackAppend(s_armaEqMochila, player.asInt32(), EquipMetadeDe(periodo), id);
  return Return(result, id);
}

RValue& kzl_GlobalScript_scr_arma_equipar(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_arma_equipar", 1);
  QJRValue humano = NewArray(self, other, kArmaEqPlayers), animal = NewArray(self, other, kArmaEqPlayers);
  for (int i = 0; i < kArmaEqPlayers; ++i) {
    QJArraySet(humano, i, QJRValue("AR000"));
    QJArraySet(animal, i, QJRValue("AR001"));
  }
  SetGlobal(s_armaEqInicialHumano, humano);
  SetGlobal(s_armaEqInicialAnimal, animal);
  frame.Line(3);
  BindGlobalFunction(self, s_armaEqHumanoSetName, kzl_Script_arma_inicial_humano_set);
  BindGlobalFunction(self, s_armaEqAnimalSetName, kzl_Script_arma_inicial_animal_set);
  BindGlobalFunction(self, s_armaEqEquiparName, kzl_Script_arma_equipar);
  return result;
}
