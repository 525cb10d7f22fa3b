// scr_linha_do_tempo, the HUD's functions: the strip's icons rebuilt for the
// current turn and the three after it, and the strip drawn through an
// off-screen surface (no event of the game draws it that way; the strip and
// its icons draw themselves in their Draw events).
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/Timeline.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr int kHudIcons = 4;
constexpr double kHudFirstOffset = 760;
constexpr double kHudOffsetStep = 120;
constexpr double kHudIconsInFront = 100;
constexpr double kHudSurfaceWidth = 747;
constexpr double kHudSurfaceHeight = 186;
constexpr double kHudSurfaceMiddle = 93;
constexpr double kHudSurfaceLineX = 400;

QJBuiltin s_hudInstanceExists("instance_exists");
QJBuiltin s_hudInstanceDestroy("instance_destroy");
QJBuiltin s_hudCreateDepth("instance_create_depth");
QJBuiltin s_hudSurfaceExists("surface_exists");
QJBuiltin s_hudSurfaceFree("surface_free");
QJBuiltin s_hudSurfaceCreate("surface_create");
QJBuiltin s_hudSurfaceSetTarget("surface_set_target");
QJBuiltin s_hudSurfaceResetTarget("surface_reset_target");
QJBuiltin s_hudDrawSurface("draw_surface");
QJBuiltin s_hudDrawSelf("draw_self");

QJMemberName s_hudDrawSpritePeleja("draw_sprite_peleja");
QJMemberName s_hudTable("linha_do_tempo");
QJMemberName s_hudTurn("linha_do_tempo_turno_atual");
QJMemberName s_hudEvents("array_eventos");
QJMemberName s_hudSurface("faixa_surface");
QJMemberName s_hudSpriteFaixa("sprite_faixa");
QJMemberName s_hudSpriteLinha("sprite_linha");
QJMemberName s_hudTipo("tipo");
QJMemberName s_hudOffset("meu_x_offset");
QJMemberName s_hudX("x");
QJMemberName s_hudY("y");
QJMemberName s_hudDepth("depth");
QJMemberName s_hudCamX("cam_x");
QJMemberName s_hudCamY("cam_y");
QJMemberName s_hudXMeio("xMEIO");
QJMemberName s_hudYMeio("yMEIO");

// The icon kind of a turn: its event, else its period; a mini-boss turn
// tells day from night.
QJRValue IconKind(const QJRValue& entry) {
  const QJRValue event(entry[kTurnEvent]);
  const QJRValue period(entry[kTurnPeriod]);
  if (Equal(event, QJRValue(""))) return period;
  if (Equal(event, QJRValue("MiniChefe")))
    return QJRValue(Equal(period, QJRValue("Dia")) ? "MiniChefe Diurno" : "MiniChefe Noturno");
  return event;
}

QJRValue NewIcon(CInstance* self, CInstance* other, const QJRValue& kind, double offset) {
  QJObjectBase* strip = AsObject(self);
  QJRValue x = QJMemberGet(strip, s_hudX.Id()) + offset;
  QJRValue y = QJMemberGet(strip, s_hudY.Id());
  QJRValue depth = QJMemberGet(strip, s_hudDepth.Id()) - kHudIconsInFront;
  QJRValue object = WorldAssetIndex(self, other, "obj_linha_do_tempo_evento");
  // The icon has its kind and offset before its Create runs.
  QJRValue variables;
  QJSetInstance(&variables);
  QJMemberSet(variables.pObj, s_hudTipo.Id(), kind);
  QJMemberSet(variables.pObj, s_hudOffset.Id(), QJRValue(offset));
  return Call(s_hudCreateDepth, self, other, {&x, &y, &depth, &object, &variables});
}

}  // namespace

namespace game_code {

QJRValue TimelineViewLeft() { return Global(s_hudCamX) - Global(s_hudXMeio); }
QJRValue TimelineViewTop() { return Global(s_hudCamY) - Global(s_hudYMeio); }

void TimelineDrawSet(CInstance* self, CInstance* other, const RValue& set, const QJRValue& x,
                     const QJRValue& y) {
  QJRValue sprites(set), frame(0.0), left(x), top(y);
  CallGlobal(self, other, s_hudDrawSpritePeleja, {&sprites, &frame, &left, &top});
}

}  // namespace game_code

// Icons a shorter rebuild leaves at higher indices (from turn 27 on, which
// the battle never reaches) stay as they were.
RValue& kzl_Script_create_linha_do_tempo_events_hud(CInstance* self, CInstance* other, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_Script_create_linha_do_tempo_events_hud", 1);
  QJObjectBase* strip = AsObject(self);
  const QJRValue table = Global(s_hudTable);
  const int turn = Global(s_hudTurn).asInt32();
  const int count = turn + kHudIcons > kTimelineTurns ? kTimelineTurns - turn : kHudIcons;
  QJRValue events = QJMemberGet(strip, s_hudEvents.Id());
  const int old = Length(events);
  double offset = kHudFirstOffset;
  for (int i = 0; i < count; ++i) {
    frame.Line(2);
    const QJRValue kind = IconKind(QJRValue(table[turn + i]));
    // Only an icon this strip made before: an index past the old list has none.
    if (old > 0 && i < old) {
      QJRValue previous(events[i]);
      if (Call(s_hudInstanceExists, self, other, {&previous}).asBool())
        Call(s_hudInstanceDestroy, self, other, {&previous});
    }
    frame.Line(4);
    QJArraySet(events, i, NewIcon(self, other, kind, offset));
    offset += kHudOffsetStep;
  }
  QJMemberSet(strip, s_hudEvents.Id(), events);
  return ReturnUndefined(result);
}

// A surface never made reads as none: the strip's first call makes it.
RValue& kzl_Script_draw_linha_do_tempo(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_draw_linha_do_tempo", 1);
  QJObjectBase* strip = AsObject(self);
  QJRValue surface = QJMemberGet(strip, s_hudSurface.Id());
  const bool set = surface.Kind() != VALUE_UNSET && surface.Kind() != VALUE_UNDEFINED;
  if (!set || !Call(s_hudSurfaceExists, self, other, {&surface}).asBool()) {
    if (set) Call(s_hudSurfaceFree, self, other, {&surface});
    QJRValue width(kHudSurfaceWidth), height(kHudSurfaceHeight);
    surface = Call(s_hudSurfaceCreate, self, other, {&width, &height});
    QJMemberSet(strip, s_hudSurface.Id(), surface);
  }
  frame.Line(2);
  Call(s_hudSurfaceSetTarget, self, other, {&surface});
  const QJRValue middle(kHudSurfaceMiddle);
  TimelineDrawSet(self, other, QJMemberGet(strip, s_hudSpriteFaixa.Id()), QJRValue(0.0), middle);
  TimelineDrawSet(self, other, QJMemberGet(strip, s_hudSpriteLinha.Id()), QJRValue(kHudSurfaceLineX), middle);
  frame.Line(3);
  WithInstances(self, other, WorldAssetIndex(self, other, "obj_linha_do_tempo_evento"),
                [](CInstance* icon, CInstance* caller) {
                  QJObjectBase* object = AsObject(icon);
                  QJMemberSet(object, s_hudX.Id(), QJMemberGet(object, s_hudOffset.Id()));
                  QJMemberSet(object, s_hudY.Id(), QJRValue(kHudSurfaceMiddle));
                  Call(s_hudDrawSelf, icon, caller);
                  QJRValue ignored;
                  kzl_Script_sprite_peleja_update(icon, caller, ignored, 0, nullptr);
                });
  frame.Line(4);
  Call(s_hudSurfaceResetTarget, self, other);
  QJRValue x = QJMemberGet(strip, s_hudX.Id()), y = QJMemberGet(strip, s_hudY.Id());
  Call(s_hudDrawSurface, self, other, {&surface, &x, &y});
  return ReturnUndefined(result);
}
