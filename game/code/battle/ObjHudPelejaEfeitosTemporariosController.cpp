// obj_hud_peleja_efeitos_temporarios_controller: the column of player 0's
// temporary effects of the period, right of the view's centre: the good ones
// in the order they started, then the bad ones. Each icon stands on its
// background with a pie of the time it has left (green for a good effect,
// red otherwise). The slots are taken from the list in every frame and each
// effect eases its own offset towards its slot, so a new icon slides down
// from the top and the icons below an ended one slide up.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kEfeitosHudDistancia = 150;
// The column's top from the view's centre.
constexpr double kEfeitosHudDx = 1114, kEfeitosHudDy = -308;
constexpr double kEfeitosHudGood = 1;
constexpr double kEfeitosHudGoodInk = 3774599, kEfeitosHudBadInk = 4274122;
constexpr double kEfeitosHudRadius = 60, kEfeitosHudAlpha = 1;
// The time, in seconds, over which an offset closes all but a thousandth of its way.
constexpr double kEfeitosHudEase = 1;

QJBuiltin s_efeitosHudUnion("array_union");

QJMemberName s_efeitosHudDistancia("distancia_entre_efeitos");
QJMemberName s_efeitosHudFundo("sprite_fundo");
QJMemberName s_efeitosHudX("x"), s_efeitosHudY("y"), s_efeitosHudCamX("cam_x"), s_efeitosHudCamY("cam_y");
QJMemberName s_efeitosHudBons("efeitos_temp_ativos_bons"), s_efeitosHudRuins("efeitos_temp_ativos_ruins");
QJMemberName s_efeitosHudPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_efeitosHudSpriteCreate("sprite_peleja_create");
QJMemberName s_efeitosHudDrawInit("draw_sprite_peleja_init");
QJMemberName s_efeitosHudDrawSprite("draw_sprite_peleja");
QJMemberName s_efeitosHudSprites("texture_size_get_sprites");
QJMemberName s_efeitosHudLerp("lerp_delta_time");
QJMemberName s_efeitosHudPie("draw_pie");
QJMemberName s_efeitosHudSprHud("spr_hud"), s_efeitosHudOffset("y_draw_offset"), s_efeitosHudTipo("tipo"),
    s_efeitosHudTimer("timer"), s_efeitosHudDuracao("duracao");

// Player 0's list of the period's half (0 by day, 1 otherwise).
QJRValue EfeitosHudList(const QJRValue& lists, int half) { return QJRValue(QJRValue(lists[0])[half]); }

}  // namespace

void kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Create_0", 1);
  SelfSet(self, s_efeitosHudDistancia, QJRValue(kEfeitosHudDistancia));
  frame.Line(2);
  CallGlobal(self, other, s_efeitosHudDrawInit);
  frame.Line(3);
  QJRValue fundo("spr_hud_fundo_cooldown");
  SelfSet(self, s_efeitosHudFundo, CallGlobal(self, other, s_efeitosHudSpriteCreate, {&fundo}));
}

void kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_hud_peleja_efeitos_temporarios_controller_Draw_0", 1);
  const int half = Equal(CallGlobal(self, other, s_efeitosHudPeriodo), QJRValue("Dia")) ? 0 : 1;
  frame.Line(2);
  QJRValue bons = EfeitosHudList(Global(s_efeitosHudBons), half),
           ruins = EfeitosHudList(Global(s_efeitosHudRuins), half);
  const QJRValue list = Call(s_efeitosHudUnion, self, other, {&bons, &ruins});
  frame.Line(3);
  const double x = Global(s_efeitosHudCamX).asReal() + kEfeitosHudDx;
  const double y = Global(s_efeitosHudCamY).asReal() + kEfeitosHudDy;
  SelfSet(self, s_efeitosHudX, QJRValue(x));
  SelfSet(self, s_efeitosHudY, QJRValue(y));
  frame.Line(5);
  double slot = 0;
  for (int i = 0; i < Length(list); ++i) {
    const QJRValue effect(list[i]);
    frame.Line(7);
    QJRValue sprites = TargetVariable(effect, s_efeitosHudSprHud);
    QJRValue icon = CallGlobal(self, other, s_efeitosHudSprites, {&sprites});
    frame.Line(8);
    QJRValue offset = TargetVariable(effect, s_efeitosHudOffset), target(slot), ease(kEfeitosHudEase);
    SetTargetVariable(effect, s_efeitosHudOffset, CallGlobal(self, other, s_efeitosHudLerp, {&offset, &target, &ease}));
    slot += SelfGet(self, s_efeitosHudDistancia).asReal();
    frame.Line(10);
    QJRValue atX(x), atY(y + TargetVariable(effect, s_efeitosHudOffset).asReal());
    QJRValue ink(Equal(TargetVariable(effect, s_efeitosHudTipo), QJRValue(kEfeitosHudGood)) ? kEfeitosHudGoodInk
                                                                                          : kEfeitosHudBadInk);
    frame.Line(12);
    QJRValue fundo = SelfGet(self, s_efeitosHudFundo), subimage(0.0);
    CallGlobal(self, other, s_efeitosHudDrawSprite, {&fundo, &subimage, &atX, &atY});
    frame.Line(13);
    QJRValue timer = TargetVariable(effect, s_efeitosHudTimer), duracao = TargetVariable(effect, s_efeitosHudDuracao),
             radius(kEfeitosHudRadius), alpha(kEfeitosHudAlpha);
    CallGlobal(self, other, s_efeitosHudPie, {&atX, &atY, &timer, &duracao, &ink, &radius, &alpha});
    frame.Line(14);
    CallGlobal(self, other, s_efeitosHudDrawSprite, {&icon, &subimage, &atX, &atY});
  }
}
