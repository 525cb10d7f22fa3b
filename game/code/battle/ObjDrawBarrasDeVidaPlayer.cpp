// obj_draw_barras_de_vida_player: the health bars, drawn in the room under
// each local player's character of the period and, smaller, under each
// enemy. A bar is a frame in the period's ink with a fill inset in it whose
// width and colour (red to green) follow the health fraction; nothing clamps
// the fraction, so a fill above full runs past its frame. A player whose
// character of the period is missing ends the whole Draw there, enemies'
// bars included. Compartments are enemies to the walk but get no bar.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kBarrasInkDay = 987415, kBarrasInkOther = 13626879;
constexpr double kBarrasEmpty = 4274122, kBarrasFull = 3774599;
constexpr double kBarrasEnemyObject = 96, kBarrasCompartmentObject = 64;
// The fill spans this many pixels at full health, from 100 left of the origin.
constexpr double kBarrasFillWidth = 200, kBarrasFillLeft = 100;

// A bar's frame, from the carrier's origin, and its fill's top and bottom.
struct BarrasShape {
  double halfWidth, frameTop, frameBottom, fillTop, fillBottom;
};
constexpr BarrasShape kBarrasPlayer = {105, 55, 85, 60, 80};
constexpr BarrasShape kBarrasEnemy = {102, 52, 62, 54, 60};

QJBuiltin s_barrasSetColour("draw_set_colour");
QJBuiltin s_barrasRectangle("draw_rectangle");
QJBuiltin s_barrasMerge("merge_colour");
QJBuiltin s_barrasExists("instance_exists");

QJMemberName s_barrasPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_barrasJogadores("multiplayer_n_jogadores");
QJMemberName s_barrasGetInstancia("player_get_instancia");
QJMemberName s_barrasPorcentagem("vida_get_porcetagem");
QJMemberName s_barrasX("x"), s_barrasY("y"), s_barrasObjectIndex("object_index");

void BarrasColour(CInstance* self, CInstance* other, const RValue& colour) {
  QJRValue ignored, value(colour);
  s_barrasSetColour.Call(self, other, ignored, {&value});
}

void BarrasRectangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
  QJRValue ignored, left(x1), top(y1), right(x2), bottom(y2), outline(false);
  s_barrasRectangle.Call(self, other, ignored, {&left, &top, &right, &bottom, &outline});
}

// The frame and the fill of one bar under the carrier, whose own
// vida_get_porcetagem gives the fraction.
void BarrasDraw(CInstance* self, CInstance* other, CInstance* carrier, const BarrasShape& shape,
                const RValue& ink) {
  const double x = SelfGet(carrier, s_barrasX).asReal(), y = SelfGet(carrier, s_barrasY).asReal();
  BarrasColour(self, other, ink);
  BarrasRectangle(self, other, x - shape.halfWidth, y + shape.frameTop, x + shape.halfWidth, y + shape.frameBottom);
  QJRValue method = SelfGet(carrier, s_barrasPorcentagem), fraction;
  QJKZL_CallMethod(carrier, carrier, fraction, 0, &method, nullptr);
  QJRValue empty(kBarrasEmpty), full(kBarrasFull), fill;
  s_barrasMerge.Call(self, other, fill, {&empty, &full, &fraction});
  BarrasColour(self, other, fill);
  const double left = x - kBarrasFillLeft;
  BarrasRectangle(self, other, left, y + shape.fillTop, left + kBarrasFillWidth * fraction.asReal(),
                  y + shape.fillBottom);
}

}  // namespace

void kzl_Object_obj_draw_barras_de_vida_player_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_draw_barras_de_vida_player_Draw_0", 1);
  QJRValue periodo = CallGlobal(self, other, s_barrasPeriodo);
  const QJRValue ink(Equal(periodo, QJRValue("Dia")) ? kBarrasInkDay : kBarrasInkOther);
  frame.Line(3);
  for (int i = 0; i < Global(s_barrasJogadores).asReal(); ++i) {
    QJRValue player(static_cast<double>(i));
    QJRValue character = CallGlobal(self, other, s_barrasGetInstancia, {&player, &periodo});
    if (!Call(s_barrasExists, self, other, {&character}).asBool()) return;
    frame.Line(6);
    BarrasDraw(self, other, AsInstance(LiveInstance(character)), kBarrasPlayer, ink);
  }
  frame.Line(12);
  WithInstances(self, other, QJRValue(kBarrasEnemyObject), [&](CInstance* enemy, CInstance* caller) {
    if (Equal(SelfGet(enemy, s_barrasObjectIndex), QJRValue(kBarrasCompartmentObject))) return;
    BarrasDraw(enemy, caller, enemy, kBarrasEnemy, ink);
  });
}
