// scr_cronometro_dia_noite: the battle clock's globals. A day turn and a
// night turn last 120 s together, half each; the time of the running turn
// counts up in microseconds from 0.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kClockDayAndNight = 120000000;
constexpr double kClockShare = 0.5;

QJMemberName s_clockTime("cronometro_time_atual");
QJMemberName s_clockShares("cronometro_proporcao");
QJMemberName s_clockDuration("cronometro_duracao_dia_e_noite");

}  // namespace

RValue& kzl_GlobalScript_scr_cronometro_dia_noite(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_cronometro_dia_noite", 1);
  SetGlobal(s_clockTime, QJRValue(0.0));
  QJRValue shares = NewArray(self, other, 2);
  QJArraySet(shares, 0, QJRValue(kClockShare));
  QJArraySet(shares, 1, QJRValue(kClockShare));
  SetGlobal(s_clockShares, shares);
  SetGlobal(s_clockDuration, QJRValue(kClockDayAndNight));
  return result;
}
