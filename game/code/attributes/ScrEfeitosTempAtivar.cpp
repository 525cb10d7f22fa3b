// scr_efeitos_temp_ativar: activating a temporary effect and the lists of
// active effects the battle HUD shows. efeitos_temp_ativos_bons and
// efeitos_temp_ativos_ruins hold, per local player 0 to 3, a day and a night
// list of obj_efeito_temp ids in activation order; an effect files itself
// under the good list when its type is 1. The instance then runs itself
// (ObjEfeitoTemp.cpp) and leaves the lists as it is destroyed.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr int kAtivarJogadores = 4;
constexpr double kAtivarTipoBom = 1;

QJBuiltin s_ativarStringDigits("string_digits");
QJBuiltin s_ativarReal("real");
QJBuiltin s_ativarCreateDepth("instance_create_depth");
QJBuiltin s_ativarDestroy("instance_destroy");

QJMemberName s_ativarBons("efeitos_temp_ativos_bons");
QJMemberName s_ativarRuins("efeitos_temp_ativos_ruins");
QJMemberName s_ativarLimparName("efeito_temp_limpar_todos");
QJMemberName s_ativarName("efeito_temp_ativar");
QJMemberName s_ativarPlayerGet("player_get_instancia");
QJMemberName s_ativarPeriodo("periodo_do_dia");
QJMemberName s_ativarPlayerInstance("player_instance");
QJMemberName s_ativarPersonagemId("personagem_id");
QJMemberName s_ativarPlayerN("player_n");
QJMemberName s_ativarEfeitoId("efeito_temp_id");
QJMemberName s_ativarTipo("tipo");
QJMemberName s_ativarDuracao("duracao");
QJMemberName s_ativarTimer("timer");

// The row's cells the activation copies, in its order: the instance's
// variable and the table getter that reads it (timer starts as duracao).
struct AtivarCampo {
  QJMemberName variable;
  QJMemberName getter;
};
AtivarCampo s_ativarCampos[] = {
    {QJMemberName("nome"), QJMemberName("conteudo_efeitos_temp_get_nome")},
    {QJMemberName("txt_descricao_id"), QJMemberName("conteudo_efeitos_temp_get_descricao_id")},
    {QJMemberName("carta_id"), QJMemberName("conteudo_efeitos_temp_get_relacao_carta_id")},
    {QJMemberName("raridade"), QJMemberName("conteudo_efeitos_temp_get_class_raridade")},
    {QJMemberName("tipo"), QJMemberName("conteudo_efeitos_temp_get_efeito_tipo")},
    {QJMemberName("duracao"), QJMemberName("conteudo_efeitos_temp_get_efeito_duracao")},
    {QJMemberName("valor_auxiliar_real_a"), QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_real_a")},
    {QJMemberName("valor_auxiliar_real_b"), QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_real_b")},
    {QJMemberName("valor_auxiliar_real_c"), QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_real_c")},
    {QJMemberName("valor_auxiliar_string_a"),
     QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_string_a")},
    {QJMemberName("valor_auxiliar_string_b"),
     QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_string_b")},
    {QJMemberName("valor_auxiliar_string_c"),
     QJMemberName("conteudo_efeitos_temp_get_valor_auxiliar_string_c")},
    {QJMemberName("spr_hud"), QJMemberName("conteudo_efeitos_temp_get_sprite_icone_hud")},
    {QJMemberName("spr_carta"), QJMemberName("conteudo_efeitos_temp_get_sprite_carta")},
};
// The behaviour functions, looked up with the new instance as self.
AtivarCampo s_ativarFuncoes[] = {
    {QJMemberName("funcao_inicial"), QJMemberName("conteudo_efeitos_temp_get_funcao_inicial")},
    {QJMemberName("funcao_update"), QJMemberName("conteudo_efeitos_temp_get_funcao_update")},
    {QJMemberName("funcao_final"), QJMemberName("conteudo_efeitos_temp_get_funcao_final")},
};

// Four players, each a fresh [day, night] pair of empty lists.
QJRValue AtivarListasVazias() {
  QJRValue players = QJNewArray(kAtivarJogadores);
  for (int player = 0; player < kAtivarJogadores; ++player) {
    QJRValue halves = QJNewArray(2);
    QJArraySet(halves, 0, QJNewArray(0));
    QJArraySet(halves, 1, QJNewArray(0));
    QJArraySet(players, player, halves);
  }
  return players;
}

}  // namespace

// efeito_temp_limpar_todos(): every player's four lists empty. The effects of
// an earlier battle are destroyed first, without their Destroy events: their
// characters are gone, and a persistent effect left alive would go on acting
// in the next battle where the HUD no longer shows it.
RValue& kzl_Script_efeito_temp_limpar_todos(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_Script_efeito_temp_limpar_todos", 1);
  QJRValue every(kEfeitoTempObject), noEvent(false);
  Call(s_ativarDestroy, self, other, {&every, &noEvent});
  frame.Line(2);
  SetGlobal(s_ativarBons, AtivarListasVazias());
  SetGlobal(s_ativarRuins, AtivarListasVazias());
  return ReturnUndefined(result);
}

// efeito_temp_ativar(efeito_temp_id, periodo, player): a new obj_efeito_temp
// for the row (a number, or an id text whose digits give it) and the
// player's character of that period, filed at the end of its list. Its
// functions run later, from its own Step.
RValue& kzl_Script_efeito_temp_ativar(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_efeito_temp_ativar", 1);
  QJRValue row(QJArgument(argc, args, 0));
  QJRValue periodo(QJArgument(argc, args, 1));
  QJRValue player(QJArgument(argc, args, 2));
  if (row.Kind() == VALUE_STRING) {
    QJRValue digits = Call(s_ativarStringDigits, self, other, {&row});
    row = Call(s_ativarReal, self, other, {&digits});
  }
  frame.Line(2);
  QJRValue zero(0.0), object(kEfeitoTempObject);
  const QJRValue id = Call(s_ativarCreateDepth, self, other, {&zero, &zero, &zero, &object});
  QJObjectBase* effect = LiveInstance(id);
  CInstance* instance = AsInstance(effect);
  frame.Line(3);
  QJMemberSet(effect, s_ativarPeriodo.Id(), periodo);
  const QJRValue character = CallGlobal(self, other, s_ativarPlayerGet, {&player, &periodo});
  QJMemberSet(effect, s_ativarPlayerInstance.Id(), character);
  QJMemberSet(effect, s_ativarPersonagemId.Id(), TargetVariable(character, s_ativarPersonagemId));
  QJMemberSet(effect, s_ativarPlayerN.Id(), player);
  QJMemberSet(effect, s_ativarEfeitoId.Id(), row);
  frame.Line(4);
  for (AtivarCampo& campo : s_ativarCampos)
    QJMemberSet(effect, campo.variable.Id(), CallGlobal(self, other, campo.getter, {&row}));
  QJMemberSet(effect, s_ativarTimer.Id(), QJMemberGet(effect, s_ativarDuracao.Id()));
  frame.Line(5);
  for (AtivarCampo& funcao : s_ativarFuncoes)
    QJMemberSet(effect, funcao.variable.Id(), CallGlobal(instance, self, funcao.getter, {&row}));
  frame.Line(6);
  const bool bom = Equal(QJMemberGet(effect, s_ativarTipo.Id()), QJRValue(kAtivarTipoBom));
  const QJRValue lists = Global(bom ? s_ativarBons : s_ativarRuins);
  const QJRValue halves(lists[player.asInt32()]);
  QJRValue list(halves[EfeitoTempMetade(periodo)]);
  QJArraySet(list, Length(list), id);
  return Return(result, id);
}

RValue& kzl_GlobalScript_scr_efeitos_temp_ativar(CInstance* self, CInstance* other, RValue& result, int,
                                                 RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_efeitos_temp_ativar", 1);
  QJRValue ignored;
  kzl_Script_efeito_temp_limpar_todos(self, other, ignored, 0, nullptr);
  BindGlobalFunction(self, s_ativarLimparName, kzl_Script_efeito_temp_limpar_todos);
  BindGlobalFunction(self, s_ativarName, kzl_Script_efeito_temp_ativar);
  return result;
}
