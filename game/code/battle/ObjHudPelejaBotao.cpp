// obj_hud_peleja_botao: a corner button of the battle HUD, kept on the
// view's top edge by placing it from the camera at every Draw. tipo 0 is the
// pause icon (it acts on nothing here), tipo 1 the feedback button, which a
// mouse click within 120 pixels of the point 100 below it opens; any other
// tipo is drawn where it stands.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBotaoPausa = 0, kBotaoFeedback = 1;
// How far in from the view's right edge each button stands.
constexpr double kBotaoPausaFromRight = 105, kBotaoFeedbackFromRight = 270;
constexpr double kBotaoHitBelow = 100, kBotaoHitRadius = 120;
constexpr double kBotaoClickCommand = 5, kBotaoPressed = 1;

QJBuiltin s_botaoHudInherited("event_inherited");
QJBuiltin s_botaoHudInCircle("point_in_circle");
QJBuiltin s_botaoHudDrawSelf("draw_self");
QJBuiltinVariable s_botaoHudMouseX("mouse_x");
QJBuiltinVariable s_botaoHudMouseY("mouse_y");

QJMemberName s_botaoHudTipo("tipo"), s_botaoHudX("x"), s_botaoHudY("y");
QJMemberName s_botaoHudCamX("cam_x"), s_botaoHudCamY("cam_y"), s_botaoHudXMeio("xMEIO"),
    s_botaoHudYMeio("yMEIO");
QJMemberName s_botaoHudSpriteInit("sprite_peleja_init");
QJMemberName s_botaoHudSpriteUpdate("sprite_peleja_update");
QJMemberName s_botaoHudCheck("comando_check");
QJMemberName s_botaoHudPlayer("player_interacted");
QJMemberName s_botaoHudStartQuibb("ridizado_start_quibb");

// Stands the button on the view's top edge, this far in from its right.
void BotaoHudPlace(CInstance* self, double fromRight) {
  SelfSet(self, s_botaoHudX, QJRValue(Global(s_botaoHudCamX).asReal() + Global(s_botaoHudXMeio).asReal() - fromRight));
  SelfSet(self, s_botaoHudY, QJRValue(Global(s_botaoHudCamY).asReal() - Global(s_botaoHudYMeio).asReal()));
}

bool BotaoHudClicked(CInstance* self, CInstance* other) {
  QJRValue player = Global(s_botaoHudPlayer), command(kBotaoClickCommand), mode(kBotaoPressed);
  if (!CallGlobal(self, other, s_botaoHudCheck, {&player, &command, &mode}).asBool()) return false;
  QJRValue mx = s_botaoHudMouseX.Get(self), my = s_botaoHudMouseY.Get(self), cx = SelfGet(self, s_botaoHudX),
           cy(SelfGet(self, s_botaoHudY).asReal() + kBotaoHitBelow), radius(kBotaoHitRadius);
  return Call(s_botaoHudInCircle, self, other, {&mx, &my, &cx, &cy, &radius}).asBool();
}

}  // namespace

void kzl_Object_obj_hud_peleja_botao_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_hud_peleja_botao_PreCreate_0", 1);
  QJRValue ignored;
  s_botaoHudInherited.Call(self, other, ignored, {});
  SelfSet(self, s_botaoHudTipo, QJRValue(kBotaoPausa));
}

void kzl_Object_obj_hud_peleja_botao_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_hud_peleja_botao_Create_0", 1);
  QJRValue sprite(Equal(SelfGet(self, s_botaoHudTipo), QJRValue(kBotaoPausa)) ? "spr_hud_pause" : "spr_hud_f");
  CallGlobal(self, other, s_botaoHudSpriteInit, {&sprite});
}

void kzl_Object_obj_hud_peleja_botao_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_hud_peleja_botao_Draw_0", 1);
  const QJRValue tipo = SelfGet(self, s_botaoHudTipo);
  if (Equal(tipo, QJRValue(kBotaoPausa))) {
    BotaoHudPlace(self, kBotaoPausaFromRight);
  } else if (Equal(tipo, QJRValue(kBotaoFeedback))) {
    frame.Line(6);
    BotaoHudPlace(self, kBotaoFeedbackFromRight);
    frame.Line(9);
    if (BotaoHudClicked(self, other)) CallGlobal(self, other, s_botaoHudStartQuibb);
  }
  frame.Line(14);
  CallGlobal(self, other, s_botaoHudSpriteUpdate);
  QJRValue ignored;
  s_botaoHudDrawSelf.Call(self, other, ignored, {});
}
