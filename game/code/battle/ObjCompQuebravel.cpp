// obj_comp_quebravel: a breakable compartment of the battle ground, a child
// of obj_inimigo so that weapons, projectiles and effects meet it as they
// meet enemies, through the same methods. Its rarity comes from a roll at
// creation, and with it the list of collectibles it can hold; the first hit
// of any kind (damage, knock-back, bleeding, a projectile, the spinning
// top) opens it and drops one of them. Once open it stays open.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kCompLendario = 0.05, kCompEpico = 0.1, kCompRaro = 0.25, kCompMaior = 0.15;

QJBuiltin s_compRandomRange("random_range");
QJBuiltin s_compDrawSelf("draw_self");

QJMemberName s_compId("id");
QJMemberName s_compBboxLeft("bbox_left");
QJMemberName s_compBboxRight("bbox_right");
QJMemberName s_compBboxTop("bbox_top");
QJMemberName s_compBboxBottom("bbox_bottom");
QJMemberName s_compDepthAdd("depth_add_instance");
QJMemberName s_compGetNome("conteudo_comp_quebraveis_get_nome");
QJMemberName s_compGetRaridade("conteudo_comp_quebraveis_get_raridade");
QJMemberName s_compGetFechado("conteudo_comp_quebraveis_get_sprite_fechado");
QJMemberName s_compGetAbrindo("conteudo_comp_quebraveis_get_sprite_abrindo");
QJMemberName s_compGetAberto("conteudo_comp_quebraveis_get_sprite_aberto");
QJMemberName s_compDefMeus("def_meus_coletaveis_quebravel");
QJMemberName s_compQuebrar("quebrar_compartimento");
QJMemberName s_compSpriteInit("sprite_peleja_init");
QJMemberName s_compSetSprite("sprite_peleja_set_sprite");
QJMemberName s_compSpriteUpdate("sprite_peleja_update");

QJMemberName s_compChance("chance_raridade");
QJMemberName s_compChanceLendario("chance_lendario");
QJMemberName s_compChanceEpico("chance_epico");
QJMemberName s_compChanceRaro("chance_raro");
QJMemberName s_compChanceMaior("chance_raridade_maior");
QJMemberName s_compRow("id_comp_quebravel");
QJMemberName s_compNome("nome");
QJMemberName s_compRaridade("raridade");
QJMemberName s_compAberto("compartimento_aberto");
QJMemberName s_compAbrindo("estou_abrindo");
QJMemberName s_compMeus("meus_coletaveis");
QJMemberName s_compSpriteAbrindo("sprite_abrindo");
QJMemberName s_compSpriteFechado("sprite_fechado");
QJMemberName s_compSpriteAberto("sprite_aberto");
QJMemberName s_compCongelar("efeito_congelar");
QJMemberName s_compVida("vida");
QJMemberName s_compXVisual("x_visual");
QJMemberName s_compYVisual("y_visual");
QJMemberName s_compVidaAdd("vida_add");
QJMemberName s_compVidaPorcetagem("vida_get_porcetagem");
QJMemberName s_compVidaSofrerDano("vida_sofrer_dano");
QJMemberName s_compAfastarStart("afastar_start");
QJMemberName s_compSangrarStart("sangrar_start");

// Every kind of hit: the compartment opens the first time only.
void CompQuebrar(CInstance* self, CInstance* other) {
  SelfSet(self, s_compVida, QJRValue(0.0));
  if (Truth(SelfGet(self, s_compAberto))) return;
  SelfSet(self, s_compAberto, QJRValue(true));
  QJRValue lista = SelfGet(self, s_compMeus);
  CallGlobal(self, other, s_compQuebrar, {&lista});
}

double CompReal(CInstance* self, QJMemberName& name) { return SelfGet(self, name).asReal(); }

RValue& CompXVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue((CompReal(self, s_compBboxLeft) + CompReal(self, s_compBboxRight)) / 2));
}

RValue& CompYVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue((CompReal(self, s_compBboxTop) + CompReal(self, s_compBboxBottom)) / 2));
}

RValue& CompVidaAdd(CInstance*, CInstance*, RValue& result, int, RValue**) { return ReturnUndefined(result); }

RValue& CompVidaPorcetagem(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(0.0));
}

// vida_sofrer_dano(dano, fonte): opens the compartment; never counts as
// damage taken.
RValue& CompVidaSofrerDano(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_comp_quebravel vida_sofrer_dano", 1);
  CompQuebrar(self, other);
  return Return(result, QJRValue(false));
}

// afastar_start and sangrar_start: a knock-back or a bleeding opens it too.
RValue& CompAbrir(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_comp_quebravel abrir", 1);
  CompQuebrar(self, other);
  return ReturnUndefined(result);
}

void CompBind(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, AsObject(self));
  SelfSet(self, name, method);
}

// The content row of a roll: 3 up to 0.05, 2 up to 0.1, 1 up to 0.25, else 0.
double CompRowOf(const QJRValue& roll) {
  if (roll <= kCompLendario) return 3;
  if (roll <= kCompEpico) return 2;
  if (roll <= kCompRaro) return 1;
  return 0;
}

}  // namespace

void kzl_Object_obj_comp_quebravel_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Create_0", 1);
  QJRValue id = SelfGet(self, s_compId);
  CallGlobal(self, other, s_compDepthAdd, {&id});
  frame.Line(2);
  QJRValue low(0.0), high(1.0);
  const QJRValue roll = Call(s_compRandomRange, self, other, {&low, &high});
  SelfSet(self, s_compChance, roll);
  SelfSet(self, s_compChanceLendario, QJRValue(kCompLendario));
  SelfSet(self, s_compChanceEpico, QJRValue(kCompEpico));
  SelfSet(self, s_compChanceRaro, QJRValue(kCompRaro));
  SelfSet(self, s_compChanceMaior, QJRValue(kCompMaior));
  frame.Line(3);
  QJRValue row(CompRowOf(roll));
  SelfSet(self, s_compRow, row);
  SelfSet(self, s_compNome, CallGlobal(self, other, s_compGetNome, {&row}));
  QJRValue raridade = CallGlobal(self, other, s_compGetRaridade, {&row});
  SelfSet(self, s_compRaridade, raridade);
  SelfSet(self, s_compAberto, QJRValue(false));
  SelfSet(self, s_compAbrindo, QJRValue(false));
  frame.Line(6);
  QJRValue chance = SelfGet(self, s_compChanceMaior);
  SelfSet(self, s_compMeus, CallGlobal(self, other, s_compDefMeus, {&raridade, &chance}));
  frame.Line(7);
  SelfSet(self, s_compSpriteAbrindo, CallGlobal(self, other, s_compGetAbrindo, {&row}));
  SelfSet(self, s_compSpriteFechado, CallGlobal(self, other, s_compGetFechado, {&row}));
  SelfSet(self, s_compSpriteAberto, CallGlobal(self, other, s_compGetAberto, {&row}));
  QJRValue fechado = SelfGet(self, s_compSpriteFechado);
  CallGlobal(self, other, s_compSpriteInit, {&fechado});
  frame.Line(8);
  SelfSet(self, s_compCongelar, NewArray(self, other, 2));
  SelfSet(self, s_compVida, QJRValue(1.0));
  frame.Line(9);
  CompBind(self, s_compXVisual, CompXVisual);
  CompBind(self, s_compYVisual, CompYVisual);
  CompBind(self, s_compVidaAdd, CompVidaAdd);
  CompBind(self, s_compVidaPorcetagem, CompVidaPorcetagem);
  CompBind(self, s_compVidaSofrerDano, CompVidaSofrerDano);
  CompBind(self, s_compAfastarStart, CompAbrir);
  CompBind(self, s_compSangrarStart, CompAbrir);
}

// Empty on purpose: the enemy's Step it would inherit reads what a
// compartment never sets.
void kzl_Object_obj_comp_quebravel_Step_0(CInstance*, CInstance*) {}

// The spinning top.
void kzl_Object_obj_comp_quebravel_Collision_60(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Collision_60", 1);
  CompQuebrar(self, other);
}

// Any projectile (the projectile parent is object 31).
void kzl_Object_obj_comp_quebravel_Collision_31(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Collision_31", 1);
  CompQuebrar(self, other);
}

// Animation end: the opening ends on the open sprite.
void kzl_Object_obj_comp_quebravel_Other_7(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Other_7", 1);
  if (!Truth(SelfGet(self, s_compAbrindo))) return;
  QJRValue aberto = SelfGet(self, s_compSpriteAberto);
  CallGlobal(self, other, s_compSetSprite, {&aberto});
  SelfSet(self, s_compAbrindo, QJRValue(false));
}

void kzl_Object_obj_comp_quebravel_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_comp_quebravel_Draw_0", 1);
  CallGlobal(self, other, s_compSpriteUpdate);
  Call(s_compDrawSelf, self, other);
}
