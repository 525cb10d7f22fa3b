// obj_player_peleja: a player's character in the battle room, one by day and
// one by night. It moves by the shared movement rule at its final speed,
// shows the idle, walking or running set, heals by its final healing per
// second up to its final maximum, and takes hits reduced by its armour; the
// first character whose health runs out ends the battle. Outside the battle
// room it neither steps nor draws. Weapons, enemies, pickups and the camera
// reach it through the methods its Create binds.
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPelejaPlayerVisualRise = 70;
constexpr double kPelejaPlayerTint = 0.8;
constexpr double kPelejaPlayerWhite = 16777215;
constexpr double kPelejaPlayerRed = 4274122;
// The damage callers pass to kill a character outright.
constexpr double kPelejaPlayerKill = -314159.265359;
constexpr double kPelejaPlayerFont = 0;
constexpr double kPelejaPlayerReadout = 10;

QJBuiltin s_ppEventInherited("event_inherited");
QJBuiltin s_ppMergeColor("merge_color");
QJBuiltin s_ppDrawSelf("draw_self");
QJBuiltin s_ppSetFont("draw_set_font");
QJBuiltin s_ppDrawText("draw_text");
QJBuiltin s_ppStringFormat("string_format");
QJBuiltinVariable s_ppRoom("room");
QJBuiltinVariable s_ppDeltaTime("delta_time");

QJMemberName s_ppId("id");
QJMemberName s_ppX("x");
QJMemberName s_ppY("y");
QJMemberName s_ppSpeed("speed");
QJMemberName s_ppHspeed("hspeed");
QJMemberName s_ppImageAlpha("image_alpha");
QJMemberName s_ppImageBlend("image_blend");
QJMemberName s_ppImageXscale("image_xscale");
QJMemberName s_ppPause("in_pause_any");
QJMemberName s_ppPlayerN("player_n");
QJMemberName s_ppPeriodo("periodo_do_dia");
QJMemberName s_ppVida("vida");
QJMemberName s_ppVidaBase("vida_base");
QJMemberName s_ppVirarPiao("virar_piao");
QJMemberName s_ppPiaoInst("piao_inst");
QJMemberName s_ppAnimaMoveu("anima_moveu");
QJMemberName s_ppDirecaoOlhando("direcao_olhando");
QJMemberName s_ppCorDano("var_de_controle_cor_dano");
QJMemberName s_ppSprParado("spr_parado");
QJMemberName s_ppSprAndando("spr_andando");
QJMemberName s_ppSprCorrendo("spr_correndo");
QJMemberName s_ppSprMaskDano("spr_mask_dano");
QJMemberName s_ppSprMaskMovimento("spr_mask_movimento");
QJMemberName s_ppXVisual("x_visual");
QJMemberName s_ppYVisual("y_visual");
QJMemberName s_ppVidaAdd("vida_add");
QJMemberName s_ppVidaPorcetagem("vida_get_porcetagem");
QJMemberName s_ppVidaSofrerDano("vida_sofrer_dano");
QJMemberName s_ppPelejaEnd("peleja_end");
QJMemberName s_ppFinalSpeed("atributo_get_valor_final_de_velocidade_de_movimento");
QJMemberName s_ppFinalHealing("atributo_get_valor_final_cura");
QJMemberName s_ppFinalMaximum("atributo_get_valor_final_vida_maxima");
QJMemberName s_ppFinalArmour("atributo_get_valor_final_armadura");

// The character's final value of an attribute, asked with its id.
double FinalValue(CInstance* self, CInstance* other, QJMemberName& getter) {
  QJRValue id = SelfGet(self, s_ppId);
  return CallGlobal(self, other, getter, {&id}).asReal();
}

bool InBattleRoom(CInstance* self) { return Equal(s_ppRoom.Get(self), QJRValue(kBattleRoom)); }

RValue& PelejaXVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_player_peleja x_visual", 1);
  return Return(result, SelfGet(self, s_ppX));
}

RValue& PelejaYVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_player_peleja y_visual", 1);
  return Return(result, SelfGet(self, s_ppY) - QJRValue(kPelejaPlayerVisualRise));
}

// vida_add(valor): health up (or down, with no death check) to at most the
// final maximum, so a lowered maximum also pulls health down.
RValue& PelejaVidaAdd(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("obj_player_peleja vida_add", 1);
  const double raised = SelfGet(self, s_ppVida).asReal() + QJRValue(QJArgument(argc, args, 0)).asReal();
  SelfSet(self, s_ppVida, QJRValue(std::min(raised, FinalValue(self, other, s_ppFinalMaximum))));
  return ReturnUndefined(result);
}

RValue& PelejaVidaPorcetagem(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_player_peleja vida_get_porcetagem", 1);
  return Return(result,
                QJRValue(SelfGet(self, s_ppVida).asReal() / FinalValue(self, other, s_ppFinalMaximum)));
}

// vida_sofrer_dano(dano, origem): a spinning character takes nothing;
// otherwise the hit, less its armour's share, tints the next frame red, and
// health at 0 (or the kill value) ends the battle.
RValue& PelejaVidaSofrerDano(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("obj_player_peleja vida_sofrer_dano", 1);
  if (Truth(SelfGet(self, s_ppVirarPiao))) return ReturnUndefined(result);
  SelfSet(self, s_ppCorDano, QJRValue(kPelejaPlayerTint));
  frame.Line(3);
  const QJRValue dano(QJArgument(argc, args, 0));
  const double armour = FinalValue(self, other, s_ppFinalArmour);
  const double taken = dano.asReal() - dano.asReal() * armour;
  const double vida = SelfGet(self, s_ppVida).asReal() - taken;
  SelfSet(self, s_ppVida, QJRValue(vida));
  frame.Line(6);
  if (vida <= 0 || Equal(dano, QJRValue(kPelejaPlayerKill))) {
    SelfSet(self, s_ppVida, QJRValue(0.0));
    QJRValue origem = ArgumentOr(argc, args, 1, QJRValue(1.0));
    CallGlobal(self, other, s_ppPelejaEnd, {&origem});
  }
  return ReturnUndefined(result);
}

void BindMethod(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, AsObject(self));
  SelfSet(self, name, method);
}

// The character's defaults, before its row is applied.
struct PelejaDefault {
  QJMemberName name;
  double number;
};
PelejaDefault s_ppNumberDefaults[] = {
    {QJMemberName("atributos_benzedeira"), 0},
    {QJMemberName("vida_base"), 0},
    {QJMemberName("cura_base"), 0},
    {QJMemberName("armadura_base"), 0},
    {QJMemberName("velocidade_base"), 0},
    {QJMemberName("recarga_ataque_mult_bonus_personagem"), 1},
    {QJMemberName("dano_mult_bonus_personagem"), 1},
    {QJMemberName("velocidade_projeteis_mult_bonus_personagem"), 1},
    {QJMemberName("duracao_armas_mult_bonus_personagem"), 1},
    {QJMemberName("area_ataques_mult_bonus_personagem"), 1},
    {QJMemberName("numero_projeteis_bonus_personagem"), 0},
    {QJMemberName("chance_critico_bonus_personagem"), 0},
    {QJMemberName("area_de_coleta_mult_bonus_personagem"), 0},
    {QJMemberName("pontos_de_bencao_mult_bonus_personagem"), 1},
};
QJMemberName s_ppPersonagemId("personagem_id");
QJMemberName s_ppNome("nome");

}  // namespace

void kzl_Object_obj_player_peleja_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_peleja_Create_0", 1);
  QJRValue ignored;
  s_ppEventInherited.Call(self, other, ignored);
  frame.Line(2);
  SelfSet(self, s_ppPlayerN, QJRValue(0.0));
  SelfSet(self, s_ppPeriodo, QJRValue("Dia"));
  SelfSet(self, s_ppPersonagemId, QJRValue(""));
  SelfSet(self, s_ppNome, QJRValue(""));
  for (PelejaDefault& value : s_ppNumberDefaults) SelfSet(self, value.name, QJRValue(value.number));
  SelfSet(self, s_ppVirarPiao, QJRValue(false));
  SelfSet(self, s_ppPiaoInst, QJRValue(kBattleNoone));
  for (QJMemberName* set :
       {&s_ppSprParado, &s_ppSprAndando, &s_ppSprCorrendo, &s_ppSprMaskDano, &s_ppSprMaskMovimento})
    SelfSet(self, *set, NewArray(self, other, 0));
  SelfSet(self, s_ppAnimaMoveu, QJRValue(false));
  SelfSet(self, s_ppDirecaoOlhando, QJRValue(0.0));
  SelfSet(self, s_ppVida, SelfGet(self, s_ppVidaBase));
  SelfSet(self, s_ppCorDano, QJRValue(0.0));
  frame.Line(3);
  BindMethod(self, s_ppXVisual, PelejaXVisual);
  BindMethod(self, s_ppYVisual, PelejaYVisual);
  BindMethod(self, s_ppVidaAdd, PelejaVidaAdd);
  BindMethod(self, s_ppVidaPorcetagem, PelejaVidaPorcetagem);
  BindMethod(self, s_ppVidaSofrerDano, PelejaVidaSofrerDano);
}

void kzl_Object_obj_player_peleja_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_peleja_Step_0", 1);
  if (!InBattleRoom(self)) return;
  // Paused, the character stands: the runner's motion would otherwise carry
  // it on, through walls, for the whole pause. Its direction is kept.
  if (Truth(Global(s_ppPause))) {
    SelfSet(self, s_ppSpeed, QJRValue(0.0));
    return;
  }
  frame.Line(2);
  const double vel = FinalValue(self, other, s_ppFinalSpeed);
  frame.Line(3);
  QJRValue player = SelfGet(self, s_ppPlayerN), velocity(vel);
  RValue* arguments[] = {&player, &velocity};
  QJRValue moved;
  kzl_Script_player_movimento(self, other, moved, 2, arguments);
  SelfSet(self, s_ppAnimaMoveu, moved);
  frame.Line(4);
  SelfSet(self, s_ppImageAlpha, QJRValue(Truth(SelfGet(self, s_ppVirarPiao)) ? 0.0 : 1.0));
  frame.Line(5);
  ShowMotionSet(self, other, Truth(moved), vel);
  frame.Line(6);
  QJRValue healing(FinalValue(self, other, s_ppFinalHealing) / kBattleMicroseconds *
                   s_ppDeltaTime.Get(self).asReal());
  RValue* healingArguments[] = {&healing};
  QJRValue ignored;
  PelejaVidaAdd(self, other, ignored, 1, healingArguments);
}

void kzl_Object_obj_player_peleja_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_player_peleja_Draw_0", 1);
  if (!InBattleRoom(self)) return;
  frame.Line(2);
  QJRValue white(kPelejaPlayerWhite), red(kPelejaPlayerRed), tint = SelfGet(self, s_ppCorDano);
  SelfSet(self, s_ppImageBlend, Call(s_ppMergeColor, self, other, {&white, &red, &tint}));
  SelfSet(self, s_ppCorDano, QJRValue(0.0));
  frame.Line(3);
  FaceMotion(self, s_ppAnimaMoveu);
  frame.Line(4);
  QJRValue ignored;
  kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
  s_ppDrawSelf.Call(self, other, ignored);
  frame.Line(5);
  QJRValue font(kPelejaPlayerFont), speed = SelfGet(self, s_ppSpeed), total(2.0), decimals(10.0),
                                    place(kPelejaPlayerReadout);
  s_ppSetFont.Call(self, other, ignored, {&font});
  QJRValue text = Call(s_ppStringFormat, self, other, {&speed, &total, &decimals});
  s_ppDrawText.Call(self, other, ignored, {&place, &place, &text});
}
