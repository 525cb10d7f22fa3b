// scr_modificador_equipar: equipping a modifier. modificador_equipar(content
// id, period, player, force) refuses with -4 a good modifier (tipo 1) when
// the player has no free good slot and a bad one (tipo -1) when there is no
// free bad slot, unless forced; any other tipo is not checked. Otherwise it
// makes an obj_modificador, copies the row into it, takes its four
// functions from the row, runs the initial and then the turn-change
// function, and only then appends it to the good or bad backpack list (any
// other tipo to none). Its file-level script binds it.
//
// The four functions are all in place before the first one runs: the
// scalable rule calls the modifier's own final function to take back its
// previous entry, so with the row's final function already set, running it
// as both the initial and the turn-change function leaves one entry.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_modEqCreateDepth("instance_create_depth");

QJMemberName s_modEqTipoGetter("conteudo_modificadores_get_efeito_tipo");
QJMemberName s_modEqBonsSlots("mochila_get_n_mod_bons_slots");
QJMemberName s_modEqRuinsSlots("mochila_get_n_mod_ruins_slots");
QJMemberName s_modEqBons("mochila_equipados_mod_bons");
QJMemberName s_modEqRuins("mochila_equipados_mod_ruins");
QJMemberName s_modEqPlayerGet("player_get_instancia");
QJMemberName s_modEqPeriodo("periodo_do_dia");
QJMemberName s_modEqPlayerInstance("player_instance");
QJMemberName s_modEqPlayerN("player_n");
QJMemberName s_modEqPersonagemId("personagem_id");
QJMemberName s_modEqModificadorId("modificador_id");
QJMemberName s_modEqTipo("tipo");
QJMemberName s_modEqInicial("funcao_inicial");
QJMemberName s_modEqTrocaTurno("funcao_troca_turno");
QJMemberName s_modEqEquiparName("modificador_equipar");

constexpr double kModEqBom = 1;
constexpr double kModEqRuim = -1;

// A variable set from the row by its getter (conteudo_modificadores_get_*).
struct ModEqCopied {
  QJMemberName variable;
  QJMemberName getter;
};
#define MOD_EQ_COPIED(variable, getter) \
  { QJMemberName(variable), QJMemberName("conteudo_modificadores_get_" getter) }
// The row's values, in this order, after tipo.
ModEqCopied s_modEqValues[] = {
    MOD_EQ_COPIED("valor_numerico_a", "efeito_valor_numerico_a"),
    MOD_EQ_COPIED("valor_numerico_b", "efeito_valor_numerico_b"),
    MOD_EQ_COPIED("valor_numerico_c", "efeito_valor_numerico_c"),
    MOD_EQ_COPIED("valor_string_a", "efeito_valor_string_a"),
    MOD_EQ_COPIED("valor_string_b", "efeito_valor_string_b"),
    MOD_EQ_COPIED("valor_string_c", "efeito_valor_string_c"),
    MOD_EQ_COPIED("raridade", "class_raridade"),
    MOD_EQ_COPIED("spr_carta", "sprite_carta"),
    MOD_EQ_COPIED("spr_planejamento", "sprite_para_planejamento"),
};
ModEqCopied s_modEqNome = MOD_EQ_COPIED("nome", "nome");
// The four functions, taken in this order.
ModEqCopied s_modEqFunctions[] = {
    MOD_EQ_COPIED("funcao_inicial", "funcao_inicial"),
    MOD_EQ_COPIED("funcao_troca_turno", "funcao_troca_turno"),
    MOD_EQ_COPIED("funcao_update", "funcao_update"),
    MOD_EQ_COPIED("funcao_final", "funcao_final"),
};
#undef MOD_EQ_COPIED

// Whether the player's slots of tipo's kind are full (another tipo never is).
bool ModEqFull(CInstance* self, CInstance* other, double tipo, QJRValue& player) {
  if (tipo == kModEqBom) return CallGlobal(self, other, s_modEqBonsSlots, {&player}).asReal() <= 0;
  if (tipo == kModEqRuim) return CallGlobal(self, other, s_modEqRuinsSlots, {&player}).asReal() <= 0;
  return false;
}

}  // namespace

RValue& kzl_Script_modificador_equipar(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_modificador_equipar", 1);
  const bool forced = EquipForced(QJArgument(argc, args, 3));
  QJRValue row = EquipRow(self, other, QJArgument(argc, args, 0));
  QJRValue player(QJArgument(argc, args, 2));
  const QJRValue tipo = CallGlobal(self, other, s_modEqTipoGetter, {&row});
  frame.Line(4);
  const double kind = tipo.Kind() == VALUE_UNDEFINED ? 0 : tipo.asReal();
  if (!forced && ModEqFull(self, other, kind, player)) return Return(result, QJRValue(kEquipNoone));

  frame.Line(5);
  QJRValue x(0.0), y(0.0), depth(0.0), object(kEquipModificadorObject);
  const QJRValue id = Call(s_modEqCreateDepth, self, other, {&x, &y, &depth, &object});
  QJObjectBase* modifier = LiveInstance(id);
  if (modifier == nullptr) return Return(result, id);
  CInstance* scope = AsInstance(modifier);

  frame.Line(6);
  QJRValue periodo(QJArgument(argc, args, 1));
  QJMemberSet(modifier, s_modEqPeriodo.Id(), periodo);
  const QJRValue character = CallGlobal(self, other, s_modEqPlayerGet, {&player, &periodo});
  QJMemberSet(modifier, s_modEqPlayerInstance.Id(), character);
  QJMemberSet(modifier, s_modEqPlayerN.Id(), player);
  QJMemberSet(modifier, s_modEqPersonagemId.Id(), EquipMember(character, s_modEqPersonagemId));
  QJMemberSet(modifier, s_modEqModificadorId.Id(), row);
  QJMemberSet(modifier, s_modEqNome.variable.Id(), CallGlobal(self, other, s_modEqNome.getter, {&row}));
  QJMemberSet(modifier, s_modEqTipo.Id(), tipo);
  for (ModEqCopied& copied : s_modEqValues)
    QJMemberSet(modifier, copied.variable.Id(), CallGlobal(self, other, copied.getter, {&row}));

  frame.Line(7);
  for (ModEqCopied& function : s_modEqFunctions)
    QJMemberSet(modifier, function.variable.Id(), CallGlobal(scope, self, function.getter, {&row}));
  EquipCallOwn(self, id, s_modEqInicial);
  frame.Line(8);
  EquipCallOwn(self, id, s_modEqTrocaTurno);

  frame.Line(9);
  const int half = EquipMetadeDe(periodo);
  if (kind == kModEqBom) EquipBackpackAppend(s_modEqBons, player.asInt32(), half, id);
  if (kind == kModEqRuim) EquipBackpackAppend(s_modEqRuins, player.asInt32(), half, id);
  return Return(result, id);
}

RValue& kzl_GlobalScript_scr_modificador_equipar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_modificador_equipar", 1);
  BindGlobalFunction(self, s_modEqEquiparName, kzl_Script_modificador_equipar);
  return result;
}
