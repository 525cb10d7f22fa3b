// obj_cutscene_retorno_suave, the fade after a cutscene: a black overlay over
// the GUI whose opacity falls by half a second (at most 0.02 a step) until it
// is gone. It is persistent, so it fades over the room the end action opens.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

constexpr double kFadeBlack = 0;

QJBuiltin s_fadeDestroy("instance_destroy");
QJBuiltin s_fadeAlpha("draw_set_alpha");
QJBuiltin s_fadeColour("draw_set_colour");
QJBuiltin s_fadeRectangle("draw_rectangle");
QJBuiltinVariable s_fadeDeltaTime("delta_time");

QJMemberName s_fadeAlphaName("alpha");
QJMemberName s_fadeCamX("cam_x");
QJMemberName s_fadeCamY("cam_y");
QJMemberName s_fadeXMax("xMAX");
QJMemberName s_fadeYMax("yMAX");

}  // namespace

void kzl_Object_obj_cutscene_retorno_suave_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_cutscene_retorno_suave_Create_0", 1);
  QJMemberSet(AsObject(self), s_fadeAlphaName.Id(), QJRValue(1.0));
}

void kzl_Object_obj_cutscene_retorno_suave_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_retorno_suave_Draw_64", 1);
  const double alpha = FadeAlpha(QJMemberGet(AsObject(self), s_fadeAlphaName.Id()).asReal(),
                                 s_fadeDeltaTime.Get(self).asReal());
  QJMemberSet(AsObject(self), s_fadeAlphaName.Id(), QJRValue(alpha));
  if (alpha <= 0) Call(s_fadeDestroy, self, other);
  frame.Line(2);
  QJRValue a(alpha), black(kFadeBlack);
  Call(s_fadeAlpha, self, other, {&a});
  Call(s_fadeColour, self, other, {&black});
  // The rectangle is given in room units, as it always was; centred on the
  // view, twice its size covers the whole GUI.
  const double x = Global(s_fadeCamX).asReal(), y = Global(s_fadeCamY).asReal();
  const double w = Global(s_fadeXMax).asReal(), h = Global(s_fadeYMax).asReal();
  QJRValue x1(x - w), y1(y - h), x2(x + w), y2(y + h), outline(false), opaque(1.0);
  Call(s_fadeRectangle, self, other, {&x1, &y1, &x2, &y2, &outline});
  Call(s_fadeAlpha, self, other, {&opaque});
}
