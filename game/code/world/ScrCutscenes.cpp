// scr_cutscenes, the video cutscenes' file-level script: the current
// cutscene's file, end action and smooth-return flag, cutscene_play (which
// hands the video to obj_cutscene_load), the aspect-fit drawing of a
// surface, and the end of a cutscene that the player and the loader share.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

constexpr char kCutsceneFolder[] = "videos/";
constexpr double kCutsceneFadeDepth = -1000;
constexpr double kCutsceneWhite = 16777215;

QJBuiltin s_cutsceneCreateDepth("instance_create_depth");
QJBuiltin s_cutsceneDestroy("instance_destroy");
QJBuiltin s_cutsceneVideoClose("video_close");
QJBuiltin s_cutsceneSurfaceWidth("surface_get_width");
QJBuiltin s_cutsceneSurfaceHeight("surface_get_height");
QJBuiltin s_cutsceneDrawSurfaceExt("draw_surface_ext");
QJBuiltin s_cutsceneAssetGetIndex("asset_get_index");

QJMemberName s_cutsceneFile("cutscene_file");
QJMemberName s_cutsceneAction("cutscene_acao_no_fim");
QJMemberName s_cutsceneSmooth("cutscene_retorno_suave");
QJMemberName s_cutscenePlayName("cutscene_play");
QJMemberName s_cutsceneFitName("draw_surface_aspect_fit");
QJMemberName s_cutsceneDisplay("display_video");

RValue& NothingAtTheEnd(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

QJRValue CutsceneCreate(CInstance* self, CInstance* other, const char* object, double depth) {
  QJRValue name(object);
  QJRValue index = Call(s_cutsceneAssetGetIndex, self, other, {&name});
  QJRValue x(0.0), y(0.0), d(depth);
  return Call(s_cutsceneCreateDepth, self, other, {&x, &y, &d, &index});
}

}  // namespace

namespace game_code {

void CutsceneEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("cutscene end", 1);
  QJMemberSet(AsObject(self), s_cutsceneDisplay.Id(), QJRValue(false));
  Call(s_cutsceneVideoClose, self, other);
  frame.Line(2);
  if (Global(s_cutsceneSmooth).asBool())
    CutsceneCreate(self, other, "obj_cutscene_retorno_suave", kCutsceneFadeDepth);
  frame.Line(3);
  QJRValue action = Global(s_cutsceneAction), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &action, nullptr);
  frame.Line(4);
  Call(s_cutsceneDestroy, self, other);
}

}  // namespace game_code

RValue& kzl_GlobalScript_scr_cutscenes(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_cutscenes", 1);
  SetGlobal(s_cutsceneFile, QJRValue(""));
  QJRValue nothing;
  QJSetScriptRef(&nothing, NothingAtTheEnd, AsObject(self));
  SetGlobal(s_cutsceneAction, nothing);
  SetGlobal(s_cutsceneSmooth, QJRValue(true));
  BindGlobalFunction(self, s_cutscenePlayName, kzl_Script_cutscene_play);
  BindGlobalFunction(self, s_cutsceneFitName, kzl_Script_draw_surface_aspect_fit);
  return result;
}

// cutscene_play(file, end action, smooth return = true): the video
// "videos/<file>" plays in the cutscene room; the end action runs once when
// it ends or is skipped. Returns at once.
RValue& kzl_Script_cutscene_play(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_cutscene_play", 1);
  const QJRValue smooth = ArgumentOr(argc, args, 2, QJRValue(true));
  SetGlobal(s_cutsceneFile,
            StringValue(std::string(kCutsceneFolder) + Text(self, other, QJArgument(argc, args, 0))));
  SetGlobal(s_cutsceneAction, QJArgument(argc, args, 1));
  SetGlobal(s_cutsceneSmooth, smooth);
  frame.Line(2);
  CutsceneCreate(self, other, "obj_cutscene_load", 0);
  return ReturnUndefined(result);
}

// draw_surface_aspect_fit(surface, x, y, w, h, rot = 0, fill = true): the
// surface centred in the box, wholly inside it or covering it with fill.
RValue& kzl_Script_draw_surface_aspect_fit(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_draw_surface_aspect_fit", 1);
  QJRValue surface(QJArgument(argc, args, 0));
  const double sw = Call(s_cutsceneSurfaceWidth, self, other, {&surface}).asReal();
  const double sh = Call(s_cutsceneSurfaceHeight, self, other, {&surface}).asReal();
  auto real = [&](int i) { return QJRValue(QJArgument(argc, args, i)).asReal(); };
  const bool fill = ArgumentOr(argc, args, 6, QJRValue(true)).asBool();
  const AspectFit fit = FitSurface(sw, sh, real(1), real(2), real(3), real(4), fill);
  QJRValue x(fit.x), y(fit.y), scale(fit.scale), rot = ArgumentOr(argc, args, 5, QJRValue(0.0));
  QJRValue white(kCutsceneWhite), alpha(1.0);
  Call(s_cutsceneDrawSurfaceExt, self, other, {&surface, &x, &y, &scale, &scale, &rot, &white, &alpha});
  return ReturnUndefined(result);
}
