// obj_ui_cronometro_dia_noite: the battle's period clock. Its Draw advances
// the time of the current day or night (so the clock runs only while it is
// drawn, and stands still in planning and in a pause), ends the period once
// its share of a day and night has passed, and draws the turning dial with
// the turn counter near the view's top-left corner. Ending a period leads
// to planning, or from turn 8 on out of the battle.
#include <algorithm>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The room after a battle, and the turn whose period end leads there.
constexpr double kCronometroAfterBattleRoom = 10;
constexpr double kCronometroLastTurn = 8;
// The dial's place from the view's top-left corner, and the counter's
// place and box from the dial's.
constexpr double kCronometroInset = 250;
constexpr double kCronometroCounterDx = -10, kCronometroCounterDy = 85;
constexpr double kCronometroCounterW = 350, kCronometroCounterH = 100;
constexpr double kCronometroFont = 4, kCronometroCentre = 1, kCronometroInk = 987415;
constexpr char kCronometroTurns[] = "30";

QJBuiltin s_cronometroRoomGoto("room_goto");
QJBuiltinVariable s_cronometroDeltaTime("delta_time");

QJMemberName s_cronometroTime("cronometro_time_atual");
QJMemberName s_cronometroDuracao("cronometro_duracao_dia_e_noite");
QJMemberName s_cronometroProporcao("cronometro_proporcao");
QJMemberName s_cronometroTurno("linha_do_tempo_turno_atual");
QJMemberName s_cronometroPlanejamento("in_planejamento");
QJMemberName s_cronometroPause("in_pause_any");
QJMemberName s_cronometroPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_cronometroPlanejamentoStart("planejamento_start");
QJMemberName s_cronometroSpriteCreate("sprite_peleja_create");
QJMemberName s_cronometroDrawInit("draw_sprite_peleja_init");
QJMemberName s_cronometroDrawSprite("draw_sprite_peleja");
QJMemberName s_cronometroSetText("draw_set_text");
QJMemberName s_cronometroTextStretched("draw_text_stretched");
QJMemberName s_cronometroCorpo("sprite_corpo");
QJMemberName s_cronometroRelogio("sprite_relogio");
QJMemberName s_cronometroX("x");
QJMemberName s_cronometroY("y");
QJMemberName s_cronometroCamX("cam_x");
QJMemberName s_cronometroCamY("cam_y");
QJMemberName s_cronometroXMeio("xMEIO");
QJMemberName s_cronometroYMeio("yMEIO");

// a > b by the runtime's comparison: equal within its tolerance is not more.
bool CronometroMore(double a, double b) { return a > b && !Equal(QJRValue(a), QJRValue(b)); }

double CronometroLerp(double from, double to, double t) { return from + (to - from) * t; }

}  // namespace

void kzl_Object_obj_ui_cronometro_dia_noite_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ui_cronometro_dia_noite_Create_0", 1);
  QJRValue corpo("spr_hud_relogio_002"), relogio("spr_hud_relogio_001");
  SelfSet(self, s_cronometroCorpo, CallGlobal(self, other, s_cronometroSpriteCreate, {&corpo}));
  SelfSet(self, s_cronometroRelogio, CallGlobal(self, other, s_cronometroSpriteCreate, {&relogio}));
  frame.Line(3);
  CallGlobal(self, other, s_cronometroDrawInit);
}

void kzl_Object_obj_ui_cronometro_dia_noite_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ui_cronometro_dia_noite_Draw_0", 1);
  if (!Truth(Global(s_cronometroPlanejamento)) && !Truth(Global(s_cronometroPause)))
    SetGlobal(s_cronometroTime,
              QJRValue(Global(s_cronometroTime).asReal() + s_cronometroDeltaTime.Get(self).asReal()));
  frame.Line(2);
  const bool dia = Equal(CallGlobal(self, other, s_cronometroPeriodo), QJRValue("Dia"));
  const double duracao = Global(s_cronometroDuracao).asReal();
  const QJRValue shares = Global(s_cronometroProporcao);
  const double length = duracao * QJRValue(shares[dia ? 0 : 1]).asReal();
  const double time = Global(s_cronometroTime).asReal();
  // Over a day the dial turns from 360 to 180 degrees, over a night on to 0.
  const double t = std::clamp(time / length, 0.0, 1.0);
  const double angle = (dia ? CronometroLerp(360, 180, t) : CronometroLerp(180, 0, t)) + 90;
  frame.Line(6);
  if (CronometroMore(time, length)) {
    // The clock keeps its time: the timeline's next turn sets it back to 0.
    if (Global(s_cronometroTurno).asReal() >= kCronometroLastTurn) {
      QJRValue room(kCronometroAfterBattleRoom);
      Call(s_cronometroRoomGoto, self, other, {&room});
    } else {
      CallGlobal(self, other, s_cronometroPlanejamentoStart);
    }
  }
  frame.Line(7);
  QJRValue x(Global(s_cronometroCamX).asReal() - Global(s_cronometroXMeio).asReal() + kCronometroInset);
  QJRValue y(Global(s_cronometroCamY).asReal() - Global(s_cronometroYMeio).asReal() + kCronometroInset);
  SelfSet(self, s_cronometroX, x);
  SelfSet(self, s_cronometroY, y);
  frame.Line(8);
  QJRValue relogio = SelfGet(self, s_cronometroRelogio), corpo = SelfGet(self, s_cronometroCorpo),
           subimage(0.0), rotation(angle + 270);
  CallGlobal(self, other, s_cronometroDrawSprite, {&relogio, &subimage, &x, &y, &rotation});
  CallGlobal(self, other, s_cronometroDrawSprite, {&corpo, &subimage, &x, &y});
  frame.Line(10);
  QJRValue font(kCronometroFont), centre(kCronometroCentre), ink(kCronometroInk);
  CallGlobal(self, other, s_cronometroSetText, {&font, &centre, &centre, &ink});
  frame.Line(11);
  const QJRValue shown(Global(s_cronometroTurno).asReal() + 1);
  QJRValue textX(x.asReal() + kCronometroCounterDx), textY(y.asReal() + kCronometroCounterDy),
      counter = StringValue(Text(self, other, shown) + "/" + kCronometroTurns), w(kCronometroCounterW),
      h(kCronometroCounterH), frameOff(0.0);
  CallGlobal(self, other, s_cronometroTextStretched, {&textX, &textY, &counter, &w, &h, &frameOff});
}
