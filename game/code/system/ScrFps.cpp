// scr_fps: the frame rate. The game runs at one of nine fixed rates, or in
// an automatic mode that moves between them from the measured rate; fps_set
// applies a choice through game_set_speed and keeps fps_multiplicador, the
// factor 60 / rate that per-step amounts elsewhere are scaled by.
#include <optional>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"

using namespace game_code;

namespace {

constexpr double kAutomatic = -1;
constexpr double kCooldownCap = 500;
constexpr double kMeasureMargin = 1.2;
constexpr double kNoTier = 0;

// A tier, the tier the automatic mode steps down to and the one it climbs
// to (none above 240; 25 steps down to itself).
struct Tier {
  double rate;
  double down;
  double up;
};
constexpr Tier kTiers[] = {{240, 165, kNoTier}, {165, 144, 240}, {144, 120, 165},
                           {120, 90, 144},      {90, 60, 120},   {60, 40, 90},
                           {40, 30, 60},        {30, 25, 40},    {25, 25, 30}};

double Multiplier(double rate) { return 60.0 / rate; }

// The first tier equal to the value under the runtime's tolerance.
std::optional<Tier> TierOf(const RValue& value) {
  for (const Tier& tier : kTiers)
    if (Equal(value, QJRValue(tier.rate))) return tier;
  return std::nullopt;
}

QJBuiltin s_fpsGameSetSpeed("game_set_speed");
QJBuiltinVariable s_fpsMeasured("fps");

QJMemberName s_fpsAtual("fps_atual");
QJMemberName s_fpsMultiplicador("fps_multiplicador");
QJMemberName s_fpsAutoCooldown("fps_auto_cooldown");
QJMemberName s_fpsAutoTeto("fps_auto_teto_in_room");
QJMemberName s_fpsAuto("fps_auto");
QJMemberName s_fpsSetName("fps_set");

// One observation of the automatic mode: a step down when the measured rate
// (with its margin) falls below the tier in force, which also lowers the
// ceiling, else a step up to a tier still under the ceiling.
void Adjust(CInstance* self, const QJRValue& previous) {
  const std::optional<Tier> tier = TierOf(previous);
  if (!tier) return;
  const double measure = s_fpsMeasured.Get(self).asReal() * kMeasureMargin;
  if (measure < previous.asReal()) {
    SetGlobal(s_fpsAtual, QJRValue(tier->down));
    SetGlobal(s_fpsMultiplicador, QJRValue(Multiplier(tier->down)));
    SetGlobal(s_fpsAutoTeto, QJRValue(tier->down));
  } else if (tier->up != kNoTier && Global(s_fpsAutoTeto).asReal() > tier->up) {
    SetGlobal(s_fpsAtual, QJRValue(tier->up));
    SetGlobal(s_fpsMultiplicador, QJRValue(Multiplier(tier->up)));
  }
}

}  // namespace

// fps_set(frame_rate, save = false): a tier's rate selects it; any other
// value selects the automatic mode and counts as one observation of it.
RValue& kzl_Script_fps_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_fps_set", 1);
  const QJRValue rate(QJArgument(argc, args, 0));
  const bool save = ArgumentOr(argc, args, 1, QJRValue(false)).asBool();
  const QJRValue previous = Global(s_fpsAtual);
  SetGlobal(s_fpsAuto, QJRValue(false));
  if (const std::optional<Tier> tier = TierOf(rate)) {
    SetGlobal(s_fpsMultiplicador, QJRValue(Multiplier(tier->rate)));
    SetGlobal(s_fpsAtual, rate);
  } else {
    SetGlobal(s_fpsAuto, QJRValue(true));
    if (Global(s_fpsAutoCooldown).asReal() > previous.asReal()) Adjust(self, previous);
  }
  frame.Line(6);
  QJRValue current = Global(s_fpsAtual);
  if (!Equal(previous, current)) {
    SetGlobal(s_fpsAutoCooldown, QJRValue(0.0));
    QJRValue perSecond(0.0);
    Call(s_fpsGameSetSpeed, self, other, {&current, &perSecond});
  } else if (const double cooldown = Global(s_fpsAutoCooldown).asReal(); cooldown < kCooldownCap) {
    SetGlobal(s_fpsAutoCooldown, QJRValue(cooldown + 1));
  }
  if (save) {
    frame.Line(7);
    const bool automatic = Global(s_fpsAuto).asBool();
    SettingsWriteReal(self, other, "fps", "fps", automatic ? kAutomatic : current.asReal());
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_fps(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_fps", 1);
  SetGlobal(s_fpsAtual, QJRValue(60.0));
  SetGlobal(s_fpsMultiplicador, QJRValue(1.0));
  SetGlobal(s_fpsAutoCooldown, QJRValue(0.0));
  SetGlobal(s_fpsAutoTeto, QJRValue(240.0));
  BindGlobalFunction(self, s_fpsSetName, kzl_Script_fps_set);
  frame.Line(3);
  SettingsFile settings(self, other);
  QJRValue stored(settings.ReadReal("fps", "fps", 60));
  RValue* arguments[] = {&stored};
  QJRValue ignored;
  kzl_Script_fps_set(self, other, ignored, 1, arguments);
  settings.Close();
  return result;
}
