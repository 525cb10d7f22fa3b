// obj_data_analytics_view_auxiliar: one marker of the match replay, a
// recorded position. A marker is shown while its step is at most the
// replay's; Draw Begin and Draw together find the newest shown marker of
// each chain (every shown one claims it, and each clears its predecessor's
// claim), and Draw End draws the player there, purple and faint once it has
// stayed the newest for more than 100 frames of play. The two sprites are
// the marker's own variables, bound to nothing in this game: unbound, Draw
// End draws no sprite and only keeps the count.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;
using namespace data_analytics;

namespace {

constexpr double kMarkNoone = -4;
constexpr double kMarkGreen = 0x008000;
constexpr double kMarkRadius = 3;
constexpr double kMarkLineWidth = 1;
constexpr double kMarkEndFrames = 100;
constexpr double kMarkRed = 255, kMarkPurple = 0x800080, kMarkWhite = 0xFFFFFF;
constexpr double kMarkDeathAlpha = 0.2, kMarkEndAlpha = 0.2, kMarkPlayerAlpha = 0.85, kMarkPlayerScale = 0.3;

QJBuiltin s_markSetColour("draw_set_colour");
QJBuiltin s_markCircle("draw_circle");
QJBuiltin s_markLineWidth("draw_line_width");
QJBuiltin s_markSpriteExt("draw_sprite_ext");
QJBuiltin s_markSpriteExists("sprite_exists");
QJBuiltin s_markInstanceExists("instance_exists");
QJBuiltinVariable s_markX("x");
QJBuiltinVariable s_markY("y");

QJRValue MarkGet(CInstance* instance, QJMemberName& name) {
  return QJMemberGet(AsObject(instance), name.Id());
}
void MarkSet(CInstance* instance, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), name.Id(), value);
}

bool MarkShown(CInstance* self) { return MarkGet(self, kMeuStep).asReal() <= Global(kPlayerStep).asReal(); }

std::string MarkTipo(CInstance* self, CInstance* other) {
  const QJRValue tipo = MarkGet(self, kTipo);
  return tipo.Kind() == VALUE_STRING ? Text(self, other, tipo) : "";
}

// A value that can name an instance or a sprite: a number or a reference,
// not an unset variable or a text.
bool MarkHandle(const RValue& value) {
  const int kind = value.Kind();
  return kind != VALUE_UNSET && kind != VALUE_UNDEFINED && kind != VALUE_STRING && kind != VALUE_ARRAY;
}

// The marker before this one in its chain, while it exists.
CInstance* MarkPrevious(CInstance* self, CInstance* other) {
  QJRValue previous = MarkGet(self, kInstAnterior);
  if (!MarkHandle(previous) || previous.asReal() < 0) return nullptr;
  if (!Call(s_markInstanceExists, self, other, {&previous}).asBool()) return nullptr;
  return CInstance::Find(previous.asInt32());
}

// A sprite variable of the marker, drawn only when it holds a sprite.
void MarkSprite(CInstance* self, CInstance* other, QJMemberName& name, double scale, double colour,
                double alpha) {
  QJRValue sprite = MarkGet(self, name);
  if (!MarkHandle(sprite) || !Call(s_markSpriteExists, self, other, {&sprite}).asBool()) return;
  QJRValue frame(0.0), x = s_markX.Get(self), y = s_markY.Get(self), xs(scale), ys(scale), angle(0.0),
                       blend(colour), a(alpha);
  Call(s_markSpriteExt, self, other, {&sprite, &frame, &x, &y, &xs, &ys, &angle, &blend, &a});
}

}  // namespace

void kzl_Object_obj_data_analytics_view_auxiliar_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_auxiliar_Create_0", 1);
  MarkSet(self, kTipo, QJRValue(""));
  MarkSet(self, kMeuStep, QJRValue(0.0));
  MarkSet(self, kPlayerKltId, QJRValue(""));
  MarkSet(self, kPlayerWin, QJRValue(""));
  MarkSet(self, kInstAnterior, QJRValue(kMarkNoone));
  MarkSet(self, kUltimoNoPlayer, QJRValue(false));
  MarkSet(self, kUltimoDaPartida, QJRValue(false));
  MarkSet(self, kTimerFim, QJRValue(0.0));
}

void kzl_Object_obj_data_analytics_view_auxiliar_Draw_72(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_auxiliar_Draw_72", 1);
  if (MarkShown(self)) MarkSet(self, kUltimoNoPlayer, QJRValue(true));
}

void kzl_Object_obj_data_analytics_view_auxiliar_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_auxiliar_Draw_0", 1);
  if (!MarkShown(self)) return;
  QJRValue x = s_markX.Get(self), y = s_markY.Get(self);
  if (MarkTipo(self, other) == kStepPosition) {
    QJRValue green(kMarkGreen), radius(kMarkRadius), filled(false);
    Call(s_markSetColour, self, other, {&green});
    Call(s_markCircle, self, other, {&x, &y, &radius, &filled});
  }
  frame.Line(2);
  CInstance* previous = MarkPrevious(self, other);
  if (previous == nullptr) return;
  const QJRValue previousTipo = MarkGet(previous, kTipo);
  if (!(previousTipo.Kind() == VALUE_STRING && Text(self, other, previousTipo) == kDeathEvent)) {
    QJRValue px = s_markX.Get(previous), py = s_markY.Get(previous), width(kMarkLineWidth);
    Call(s_markLineWidth, self, other, {&x, &y, &px, &py, &width});
  }
  MarkSet(previous, kUltimoNoPlayer, QJRValue(false));
}

void kzl_Object_obj_data_analytics_view_auxiliar_Draw_73(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_data_analytics_view_auxiliar_Draw_73", 1);
  if (!MarkShown(self)) return;
  const std::string tipo = MarkTipo(self, other);
  if (tipo == kDeathEvent) MarkSprite(self, other, kSpriteMorte, 1, kMarkRed, kMarkDeathAlpha);
  if (tipo != kDeathEvent && tipo != kStepPosition) return;
  frame.Line(2);
  if (!MarkGet(self, kUltimoNoPlayer).asBool()) {
    MarkSet(self, kTimerFim, QJRValue(0.0));
    return;
  }
  const double autoplay = Global(kAutoplay).asReal();
  if (autoplay == 1 || autoplay == -1)
    MarkSet(self, kTimerFim, QJRValue(MarkGet(self, kTimerFim).asReal() + 1));
  if (MarkGet(self, kTimerFim).asReal() > kMarkEndFrames) MarkSet(self, kUltimoDaPartida, QJRValue(true));
  const bool ended = MarkGet(self, kUltimoDaPartida).asBool();
  MarkSprite(self, other, kSpritePlayer, kMarkPlayerScale, ended ? kMarkPurple : kMarkWhite,
             ended ? kMarkEndAlpha : kMarkPlayerAlpha);
}
