// obj_linha_do_tempo: the strip of coming turns on the battle's HUD, placed
// in the battle room. It owns one icon per shown turn (array_eventos, index 0
// the current turn), builds them when created and again at each turn change,
// and draws itself at a fixed place on the screen.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/Timeline.h"
#include "game/code/world/World.h"

using namespace game_code;

namespace {

constexpr double kStripLeft = 350;
constexpr double kStripTop = 137;
constexpr double kStripLineX = 120;
constexpr double kStripLineY = -10;

QJMemberName s_stripFaixa("sprite_faixa");
QJMemberName s_stripLinha("sprite_linha");
QJMemberName s_stripEvents("array_eventos");
QJMemberName s_stripX("x");
QJMemberName s_stripY("y");

QJRValue StripSet(CInstance* self, CInstance* other, const char* sprite) {
  QJRValue name(sprite), set;
  RValue* arguments[] = {&name};
  kzl_Script_sprite_peleja_create(self, other, set, 1, arguments);
  return set;
}

}  // namespace

void kzl_Object_obj_linha_do_tempo_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_linha_do_tempo_Create_0", 1);
  QJObjectBase* strip = AsObject(self);
  QJMemberSet(strip, s_stripFaixa.Id(), StripSet(self, other, "spr_hud_faixa_dia"));
  QJMemberSet(strip, s_stripLinha.Id(), StripSet(self, other, "spr_hud_linha"));
  frame.Line(3);
  QJRValue ignored;
  kzl_Script_draw_sprite_peleja_init(self, other, ignored, 0, nullptr);
  QJMemberSet(strip, s_stripEvents.Id(), NewArray(self, other, 0));
  frame.Line(5);
  kzl_Script_create_linha_do_tempo_events_hud(self, other, ignored, 0, nullptr);
}

void kzl_Object_obj_linha_do_tempo_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_linha_do_tempo_Draw_0", 1);
  QJObjectBase* strip = AsObject(self);
  QJMemberSet(strip, s_stripX.Id(), TimelineViewLeft() + kStripLeft);
  QJMemberSet(strip, s_stripY.Id(), TimelineViewTop() + kStripTop);
  frame.Line(3);
  const QJRValue x = QJMemberGet(strip, s_stripX.Id()), y = QJMemberGet(strip, s_stripY.Id());
  TimelineDrawSet(self, other, QJMemberGet(strip, s_stripFaixa.Id()), x, y);
  TimelineDrawSet(self, other, QJMemberGet(strip, s_stripLinha.Id()), x + kStripLineX, y + kStripLineY);
}
