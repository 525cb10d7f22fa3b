// obj_peleja_contador_pontos_de_bencao: the battle HUD's plaque of blessing
// points, placed from the camera at every Draw below the period clock, near
// the view's left edge. It shows player 0's points only, as a short number
// fitted into the plaque beside the blessing icon.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The plaque's place from the view's top-left corner.
constexpr double kContadorInsetX = 250, kContadorInsetY = 514;
// The icon and the text are offset from the plaque's own point, so moving the plaque carries both
// along. With the view's corner at (0, 0) the plaque is drawn at (250, 514), the icon at (155,
// 559) and the text box at (285, 519).
constexpr double kContadorIconDx = -95, kContadorIconDy = 45;
constexpr double kContadorTextDx = 35, kContadorTextDy = 5;
constexpr double kContadorTextW = 300, kContadorTextH = 75;
constexpr double kContadorFont = 4, kContadorCentre = 1, kContadorInk = 13626879;
constexpr double kContadorOutline = 16777215, kContadorOutlineWidth = 0;

QJMemberName s_contadorX("x"), s_contadorY("y");
QJMemberName s_contadorCamX("cam_x"), s_contadorCamY("cam_y"), s_contadorXMeio("xMEIO"),
    s_contadorYMeio("yMEIO");
QJMemberName s_contadorPlaca("sprite_placa"), s_contadorBencao("sprite_bencao");
QJMemberName s_contadorPontos("pontos_de_bencao");
QJMemberName s_contadorSpriteCreate("sprite_peleja_create");
QJMemberName s_contadorDrawInit("draw_sprite_peleja_init");
QJMemberName s_contadorDrawSprite("draw_sprite_peleja");
QJMemberName s_contadorSetText("draw_set_text");
QJMemberName s_contadorEncurtado("numero_encurtado");
QJMemberName s_contadorTextOutline("draw_text_stretched_with_outline");

}  // namespace

void kzl_Object_obj_peleja_contador_pontos_de_bencao_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_peleja_contador_pontos_de_bencao_Create_0", 1);
  QJRValue placa("spr_hud_placa_bencao"), bencao("spr_peleja_bencao_001");
  // Both sprites are made once here and kept on the instance. Draw only reads them back, so this
  // event has to run before the first Draw.
  SelfSet(self, s_contadorPlaca, CallGlobal(self, other, s_contadorSpriteCreate, {&placa}));
  SelfSet(self, s_contadorBencao, CallGlobal(self, other, s_contadorSpriteCreate, {&bencao}));
  frame.Line(3);
  CallGlobal(self, other, s_contadorDrawInit);
}

void kzl_Object_obj_peleja_contador_pontos_de_bencao_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_peleja_contador_pontos_de_bencao_Draw_0", 1);
  // The camera position less xMEIO gives the view's left edge, and the inset is added to that.
  // With cam_x at 1000 and xMEIO at 960, the edge is 40 and x is 290.
  const double x = Global(s_contadorCamX).asReal() - Global(s_contadorXMeio).asReal() + kContadorInsetX;
  const double y = Global(s_contadorCamY).asReal() - Global(s_contadorYMeio).asReal() + kContadorInsetY;
  // The instance's own position is moved too, so it stays with the view; the calls below use the
  // local x and y.
  SelfSet(self, s_contadorX, QJRValue(x));
  SelfSet(self, s_contadorY, QJRValue(y));
  frame.Line(3);
  QJRValue placa = SelfGet(self, s_contadorPlaca), bencao = SelfGet(self, s_contadorBencao), subimage(0.0),
           atX(x), atY(y), iconX(x + kContadorIconDx), iconY(y + kContadorIconDy);
  // The plaque goes first so that the icon, drawn after it, lies on top.
  CallGlobal(self, other, s_contadorDrawSprite, {&placa, &subimage, &atX, &atY});
  CallGlobal(self, other, s_contadorDrawSprite, {&bencao, &subimage, &iconX, &iconY});
  frame.Line(5);
  QJRValue font(kContadorFont), centre(kContadorCentre), ink(kContadorInk);
  // The text call below carries no font or ink, so both are set before it. The same centre value
  // serves as second and third argument.
  CallGlobal(self, other, s_contadorSetText, {&font, &centre, &centre, &ink});
  frame.Line(6);
  // The global is read as an array with one entry per player, so entry 0 must exist by the time
  // this draws.
  QJRValue points(Global(s_contadorPontos)[0]);
  QJRValue text = CallGlobal(self, other, s_contadorEncurtado, {&points}), textX(x + kContadorTextDx),
           textY(y + kContadorTextDy), w(kContadorTextW), h(kContadorTextH), outline(kContadorOutline),
           width(kContadorOutlineWidth);
  // The shortened number goes in with a box of 300 by 75; the outline colour is passed along with
  // a width of 0.
  CallGlobal(self, other, s_contadorTextOutline, {&textX, &textY, &text, &w, &h, &outline, &width});
}
