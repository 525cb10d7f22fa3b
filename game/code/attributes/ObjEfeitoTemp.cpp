// obj_efeito_temp: one active temporary effect. The activation fills it
// from its row; it starts (its initial function, once) and acts (its update
// function, every step) only in the battle room during its own period, and
// its timer counts down only during that period, in any room, so an effect
// bought in planning waits for its half of the day. Destroyed, it leaves its
// player's four active lists and runs its final function. Persistent: it
// lives from the planning room into the battle.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJBuiltin s_etDestroy("instance_destroy");
QJBuiltinVariable s_etRoom("room");
QJBuiltinVariable s_etDeltaTime("delta_time");

QJMemberName s_etPause("in_pause_any");
QJMemberName s_etBons("efeitos_temp_ativos_bons");
QJMemberName s_etRuins("efeitos_temp_ativos_ruins");
QJMemberName s_etId("id");
QJMemberName s_etInicializou("inicializou");
QJMemberName s_etPeriodo("periodo_do_dia");
QJMemberName s_etPlayerN("player_n");
QJMemberName s_etTimer("timer");
QJMemberName s_etFuncaoInicial("funcao_inicial");
QJMemberName s_etFuncaoUpdate("funcao_update");
QJMemberName s_etFuncaoFinal("funcao_final");

RValue& EfeitoTempNada(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

// The defaults every effect has before the activation fills it.
struct EfeitoTempPadrao {
  QJMemberName name;
  enum { kTexto, kNumero, kSprites, kFuncao, kNinguem, kFalso } kind;
};
EfeitoTempPadrao s_etPadroes[] = {
    {QJMemberName("inicializou"), EfeitoTempPadrao::kFalso},
    {QJMemberName("efeito_temp_id"), EfeitoTempPadrao::kTexto},
    {QJMemberName("nome"), EfeitoTempPadrao::kTexto},
    {QJMemberName("txt_descricao_id"), EfeitoTempPadrao::kTexto},
    {QJMemberName("player_instance"), EfeitoTempPadrao::kNinguem},
    {QJMemberName("personagem_id"), EfeitoTempPadrao::kTexto},
    {QJMemberName("periodo_do_dia"), EfeitoTempPadrao::kTexto},
    {QJMemberName("player_n"), EfeitoTempPadrao::kNumero},
    {QJMemberName("carta_id"), EfeitoTempPadrao::kTexto},
    {QJMemberName("raridade"), EfeitoTempPadrao::kTexto},
    {QJMemberName("tipo"), EfeitoTempPadrao::kNumero},
    {QJMemberName("duracao"), EfeitoTempPadrao::kNumero},
    {QJMemberName("timer"), EfeitoTempPadrao::kNumero},
    {QJMemberName("valor_auxiliar_real_a"), EfeitoTempPadrao::kNumero},
    {QJMemberName("valor_auxiliar_real_b"), EfeitoTempPadrao::kNumero},
    {QJMemberName("valor_auxiliar_real_c"), EfeitoTempPadrao::kNumero},
    {QJMemberName("valor_auxiliar_string_a"), EfeitoTempPadrao::kTexto},
    {QJMemberName("valor_auxiliar_string_b"), EfeitoTempPadrao::kTexto},
    {QJMemberName("valor_auxiliar_string_c"), EfeitoTempPadrao::kTexto},
    {QJMemberName("funcao_inicial"), EfeitoTempPadrao::kFuncao},
    {QJMemberName("funcao_update"), EfeitoTempPadrao::kFuncao},
    {QJMemberName("funcao_final"), EfeitoTempPadrao::kFuncao},
    {QJMemberName("spr_hud"), EfeitoTempPadrao::kSprites},
    {QJMemberName("spr_carta"), EfeitoTempPadrao::kSprites},
    {QJMemberName("y_draw_offset"), EfeitoTempPadrao::kNumero},
};

QJRValue EfeitoTempValorPadrao(const EfeitoTempPadrao& padrao) {
  switch (padrao.kind) {
    case EfeitoTempPadrao::kTexto:
      return QJRValue("");
    case EfeitoTempPadrao::kNumero:
      return QJRValue(0.0);
    case EfeitoTempPadrao::kNinguem:
      return QJRValue(kEfeitoTempNoone);
    case EfeitoTempPadrao::kFalso:
      return QJRValue(false);
    case EfeitoTempPadrao::kFuncao:
      return EfeitoTempMethod(EfeitoTempNada);
    case EfeitoTempPadrao::kSprites: {
      QJRValue pair = QJNewArray(2);
      QJArraySet(pair, 0, QJRValue(-1.0));
      QJArraySet(pair, 1, QJRValue(-2.0));
      return pair;
    }
  }
  return QJRValue();
}

// The effect's own period is the current one; asked anew at each test, as
// a function may change the period.
bool EfeitoTempNoSeuPeriodo(CInstance* self, CInstance* other) {
  return Equal(SelfGet(self, s_etPeriodo), EfeitoTempPeriodoAgora(self, other));
}

bool EfeitoTempAtua(CInstance* self, CInstance* other) {
  return Equal(s_etRoom.Get(self), QJRValue(kEfeitoTempBattleRoom)) && EfeitoTempNoSeuPeriodo(self, other);
}

// funcao(id), with the effect as self.
void EfeitoTempChamar(CInstance* self, CInstance* other, QJMemberName& funcao) {
  QJRValue method = SelfGet(self, funcao);
  QJRValue id = SelfGet(self, s_etId);
  RValue* arguments[] = {&id};
  QJRValue ignored;
  QJKZL_CallMethod(self, other, ignored, 1, &method, arguments);
}

}  // namespace

void kzl_Object_obj_efeito_temp_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_efeito_temp_Create_0", 1);
  for (EfeitoTempPadrao& padrao : s_etPadroes) SelfSet(self, padrao.name, EfeitoTempValorPadrao(padrao));
}

void kzl_Object_obj_efeito_temp_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_efeito_temp_Step_0", 1);
  if (Truth(Global(s_etPause))) return;
  frame.Line(2);
  if (!Truth(SelfGet(self, s_etInicializou)) && EfeitoTempAtua(self, other)) {
    EfeitoTempChamar(self, other, s_etFuncaoInicial);
    SelfSet(self, s_etInicializou, QJRValue(true));
  }
  frame.Line(3);
  if (Truth(SelfGet(self, s_etInicializou)) && EfeitoTempAtua(self, other))
    EfeitoTempChamar(self, other, s_etFuncaoUpdate);
  frame.Line(4);
  if (!EfeitoTempNoSeuPeriodo(self, other)) return;
  const QJRValue timer = SelfGet(self, s_etTimer) - s_etDeltaTime.Get(self);
  SelfSet(self, s_etTimer, timer);
  if (timer.asReal() < 0) {
    QJRValue ignored;
    s_etDestroy.Call(self, other, ignored);
  }
}

void kzl_Object_obj_efeito_temp_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_efeito_temp_Destroy_0", 1);
  DebugLine(self, other, "DESLIGANDO");
  frame.Line(2);
  QJRValue id = SelfGet(self, s_etId);
  const int player = SelfGet(self, s_etPlayerN).asInt32();
  for (QJMemberName* lists : {&s_etBons, &s_etRuins}) {
    const QJRValue halves(Global(*lists)[player]);
    for (int half = 0; half < 2; ++half) {
      QJRValue list(halves[half]);
      RValue* arguments[] = {&list, &id};
      QJRValue ignored;
      kzl_Script_array_remove(self, other, ignored, 2, arguments);
    }
  }
  frame.Line(3);
  EfeitoTempChamar(self, other, s_etFuncaoFinal);
}
