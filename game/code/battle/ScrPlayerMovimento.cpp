// scr_player_movimento: the movement rule of both characters. A player's
// stick (or the on-screen joystick, or failing both the four direction
// commands) becomes the instance's speed and direction, which the runner
// applies after the Step; an axis that would enter a solid is stopped, so a
// character slides along walls. While the spinning top holds it the
// character never stops and goes half as fast again.
#include <algorithm>
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/MovementRules.h"
#include "game/code/presentation/Commands.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kMovSpinFactor = 1.5;
constexpr double kMovPadDeadzone = 0.2;
// Compared with the resulting speed of this step, not with the stick's tilt, so the tilt needed
// depends on vel: at vel 2 a tilt of 0.03 gives 0.06 and is ignored, while 0.05 gives 0.1 and
// counts.
constexpr double kMovAnalogueThreshold = 0.07;
constexpr double kMovCurupiraObject = 27;
constexpr double kMovHeldMode = 0;
// The values are passed to comando_check as command numbers, so they cannot be reordered freely.
enum MovCommand { kMovLeft = 0, kMovRight = 1, kMovUp = 2, kMovDown = 3 };
// The joystick's array: [touch, knob x, knob y, centre x, centre y, radius].
enum MovJoystick { kMovKnobX = 1, kMovKnobY = 2, kMovCentreX = 3, kMovCentreY = 4, kMovRadius = 5 };

QJBuiltin s_movPadConnected("gamepad_is_connected");
QJBuiltin s_movPadDeadzone("gamepad_set_axis_deadzone");
QJBuiltin s_movPadAxis("gamepad_axis_value");
QJBuiltin s_movPlaceFree("place_free");
QJBuiltin s_movPointDirection("point_direction");
QJBuiltinVariable s_movDeltaTime("delta_time");

QJMemberName s_movSpeed("speed");
QJMemberName s_movDirection("direction");
QJMemberName s_movHspeed("hspeed");
QJMemberName s_movVspeed("vspeed");
QJMemberName s_movX("x");
QJMemberName s_movY("y");
QJMemberName s_movVirarPiao("virar_piao");
QJMemberName s_movDirecaoOlhando("direcao_olhando");
QJMemberName s_movCutscene("pseudo_cutscene_ativo");
QJMemberName s_movPause("in_pause_any");
QJMemberName s_movJoystick("virtual_joystick");
QJMemberName s_movDragging("virtual_joystick_dragging");
QJMemberName s_movCurupiraAtivo("curupira_ativo");
QJMemberName s_movMovimentoName("player_movimento");
QJMemberName s_movParedeName("player_movimento_check_parede");

// The pad slot a device code selects: codes 1 to 4 are slots 0 to 3 and
// code 10 is slot 0; any other code has no pad.
int PadSlot(const RValue& code) {
  // Text, bool and undefined have no pad and leave before the numeric comparisons.
  if (code.Kind() != VALUE_REAL && code.Kind() != VALUE_INT32 && code.Kind() != VALUE_INT64) return -1;
  for (int slot = 0; slot < kPadSlots; ++slot)
    if (Equal(code, QJRValue(slot + 1.0))) return slot;
  return Equal(code, QJRValue(10.0)) ? 0 : -1;
}

// True while the instance of object 27 exists and its curupira_ativo is set; without that instance
// controls are normal.
bool CurupiraActive(CInstance* self, CInstance* other) {
  QJObjectBase* feet = BattleInstance(self, other, QJRValue(kMovCurupiraObject));
  return feet != nullptr && Truth(QJMemberGet(feet, s_movCurupiraAtivo.Id()));
}

// Asks comando_check about one command of one player. The values are copied into locals because
// the arguments are passed as pointers to mutable values.
bool Held(CInstance* self, CInstance* other, const QJRValue& player, MovCommand command) {
  QJRValue who(player), which(static_cast<double>(command)), mode(kMovHeldMode), flag(false);
  RValue* arguments[] = {&who, &which, &mode, &flag};
  QJRValue answer;
  kzl_Script_comando_check(self, other, answer, 4, arguments);
  return answer.asBool();
}

// Runs the wall check and hands on its answer, which becomes player_movimento's own. Speed and
// direction must be set before, since the check reads the hspeed and vspeed that follow from them.
QJRValue Moving(CInstance* self, CInstance* other) {
  QJRValue answer;
  kzl_Script_player_movimento_check_parede(self, other, answer, 0, nullptr);
  return answer;
}

}  // namespace

// Argument 0 is the player, argument 1 the speed before time scaling. Input is tried in order: the
// pad's stick, replaced by the on-screen joystick when this player drags it, then the direction
// commands if the resulting speed is too small. The answer tells whether input moved the
// character.
RValue& kzl_Script_player_movimento(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_player_movimento", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  const bool spinning = Truth(SelfGet(self, s_movVirarPiao));
  // The stop comes before the cutscene and pause test, so a character that is not spinning stands
  // still during both instead of drifting on with its last speed.
  if (!spinning) SelfSet(self, s_movSpeed, QJRValue(0.0));
  if (Truth(Global(s_movCutscene)) || Truth(Global(s_movPause))) return Return(result, QJRValue(false));

  frame.Line(3);
  // delta_time is the time since the last frame in microseconds, so a frame that took twice as
  // long gives twice the step and the pace does not depend on the frame rate.
  double vel =
      QJRValue(QJArgument(argc, args, 1)).asReal() / kBattleMicroseconds * s_movDeltaTime.Get(self).asReal();
  if (spinning) vel *= kMovSpinFactor;

  frame.Line(4);
  double h = 0, v = 0;
  const QJRValue codes = Global(CommandNames::InputPlayer());
  // A negative player number, or one beyond the array, selects no pad; h and v then stay 0 unless
  // the joystick sets them.
  const int slot =
      Length(codes) > player.asInt32() && player.asInt32() >= 0 ? PadSlot(codes[player.asInt32()]) : -1;
  if (slot >= 0) {
    QJRValue padSlot(static_cast<double>(slot)), deadzone(kMovPadDeadzone), axisH(kPadAxisLeftH),
        axisV(kPadAxisLeftV);
    // The deadzone is set before the axes are read, so small tilts of a connected pad already
    // arrive as 0.
    if (Call(s_movPadConnected, self, other, {&padSlot}).asBool())
      Call(s_movPadDeadzone, self, other, {&padSlot, &deadzone});
    h = Call(s_movPadAxis, self, other, {&padSlot, &axisH}).asReal();
    v = Call(s_movPadAxis, self, other, {&padSlot, &axisV}).asReal();
  }
  frame.Line(5);
  if (Truth(Global(s_movDragging))) {
    QJRValue clicked;
    kzl_Script_comando_player_clicked(self, other, clicked, 0, nullptr);
    // The drag belongs to one player only; for the others the pad's values stand.
    if (Equal(player, clicked)) {
      const QJRValue joystick = Global(s_movJoystick);
      const double radius = QJRValue(joystick[kMovRadius]).asReal();
      // The knob's offset in units of the radius: with centre 100, knob 130 and radius 60, h is
      // 0.5.
      h = (QJRValue(joystick[kMovKnobX]).asReal() - QJRValue(joystick[kMovCentreX]).asReal()) / radius;
      v = (QJRValue(joystick[kMovKnobY]).asReal() - QJRValue(joystick[kMovCentreY]).asReal()) / radius;
    }
  }
  frame.Line(6);
  const bool curupira = CurupiraActive(self, other);
  // Reverses the stick or joystick here; the commands are read later and get their own swap.
  if (curupira) {
    h = -h;
    v = -v;
  }

  frame.Line(7);
  QJRValue zero(0.0), stickH(h), stickV(v);
  // The angle from the origin to the stick's position, in degrees with 90 pointing up: h 0 and v
  // -1 give 90. It is written even with the stick at rest, which is why the command path below
  // restores the direction.
  SelfSet(self, s_movDirection, Call(s_movPointDirection, self, other, {&zero, &zero, &stickH, &stickV}));
  // Tilt scales the speed up to a cap: 0.3 and 0.4 give 0.7 of vel, while 0.7 and 0.7 sum to 1.4
  // and count as 1.
  const double analogue = vel * std::min(1.0, std::fabs(h) + std::fabs(v));
  SelfSet(self, s_movSpeed, QJRValue(analogue));
  if (analogue > kMovAnalogueThreshold) {
    // While spinning, the tilt only steers; the speed is the full vel.
    if (spinning) SelfSet(self, s_movSpeed, QJRValue(vel));
    SelfSet(self, s_movDirecaoOlhando, SelfGet(self, s_movDirection));
    return Return(result, Moving(self, other));
  }

  frame.Line(9);
  // Without stick input a spinning character carries on the way it last faced and any other stops.
  SelfSet(self, s_movSpeed, QJRValue(spinning ? vel : 0.0));
  SelfSet(self, s_movDirection, SelfGet(self, s_movDirecaoOlhando));
  frame.Line(10);
  bool left = Held(self, other, player, kMovLeft), right = Held(self, other, player, kMovRight);
  bool up = Held(self, other, player, kMovUp), down = Held(self, other, player, kMovDown);
  if (curupira) {
    std::swap(left, right);
    std::swap(up, down);
  }
  frame.Line(11);
  const std::optional<double> angle = HeldDirection(left, right, up, down);
  // With no direction held, the speed and direction set just above stand.
  if (!angle) return Return(result, QJRValue(false));
  SelfSet(self, s_movSpeed, QJRValue(vel));
  SelfSet(self, s_movDirection, QJRValue(*angle));
  SelfSet(self, s_movDirecaoOlhando, QJRValue(*angle));
  return Return(result, Moving(self, other));
}

// Tests each axis alone from the current position, so one blocked axis leaves the other running.
// At (100, 50) with hspeed 3 and vspeed 2 beside a wall on the right, (103, 50) is blocked and
// hspeed becomes 0; (100, 52) is free, so the character slides down by 2.
RValue& kzl_Script_player_movimento_check_parede(CInstance* self, CInstance* other, RValue& result, int,
                                                 RValue**) {
  QJStackFrame frame("kzl_Script_player_movimento_check_parede", 1);
  const QJRValue x = SelfGet(self, s_movX), y = SelfGet(self, s_movY);
  QJRValue aheadX = x + SelfGet(self, s_movHspeed), sameY(y);
  if (!Call(s_movPlaceFree, self, other, {&aheadX, &sameY}).asBool())
    SelfSet(self, s_movHspeed, QJRValue(0.0));
  frame.Line(2);
  QJRValue sameX(x), aheadY = y + SelfGet(self, s_movVspeed);
  if (!Call(s_movPlaceFree, self, other, {&sameX, &aheadY}).asBool())
    SelfSet(self, s_movVspeed, QJRValue(0.0));
  frame.Line(3);
  // The runner keeps speed in step with hspeed and vspeed, so it is 0 here once both axes are
  // stopped, and the answer is then false.
  return Return(result, QJRValue(SelfGet(self, s_movSpeed).asReal() != 0));
}

RValue& kzl_GlobalScript_scr_player_movimento(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_player_movimento", 1);
  BindGlobalFunction(self, s_movMovimentoName, kzl_Script_player_movimento);
  BindGlobalFunction(self, s_movParedeName, kzl_Script_player_movimento_check_parede);
  return result;
}
