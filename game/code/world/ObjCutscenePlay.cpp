// obj_cutscene_play, placed in the cutscene room: it draws the video fitted
// to the view, pauses it with the game, lets player 0 skip it by holding
// confirm, the mouse button, previous or next (the bar at the bottom shows
// how long), and ends the cutscene when the video ends.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

// The Create event sets three fields on the instance that the later events share: a display flag,
// a pause flag and the skip timer. Each Step updates the timer, then either ends the cutscene or
// brings the video's pause state in line with the game's. Draw reads the same timer to size the
// bar, after the picture so that the bar lies on top. A completed skip and the video's own end
// both go through CutsceneEnd, and neither closes the video here: that is left to Room End.
constexpr double kPlayStatusPlaying = 2;
constexpr double kPlayStatusPaused = 3;
constexpr double kPlayBarHeight = 20;
constexpr double kPlayWhite = 16777215;
// Confirm, the mouse's left button, previous, next: in the order tested.
constexpr double kPlaySkipCommands[] = {4, 5, 8, 7};

QJBuiltin s_playVideoStatus("video_get_status");
QJBuiltin s_playVideoPause("video_pause");
QJBuiltin s_playVideoResume("video_resume");
QJBuiltin s_playVideoClose("video_close");
QJBuiltin s_playVideoDraw("video_draw");
QJBuiltin s_playSurfaceExists("surface_exists");
QJBuiltin s_playColour("draw_set_colour");
QJBuiltin s_playRectangle("draw_rectangle");
QJBuiltin s_playMapFind("ds_map_find_value");
QJBuiltinVariable s_playAsyncLoad("async_load");

QJMemberName s_playDisplay("display_video");
QJMemberName s_playPausado("pausado");
QJMemberName s_playTimer("pular_timer");
QJMemberName s_playInPauseAny("in_pause_any");
QJMemberName s_playFps("fps_multiplicador");
QJMemberName s_playComandoCheck("comando_check");
QJMemberName s_playCamX("cam_x");
QJMemberName s_playCamY("cam_y");
QJMemberName s_playXMeio("xMEIO");
QJMemberName s_playYMeio("yMEIO");
QJMemberName s_playXMax("xMAX");
QJMemberName s_playYMax("yMAX");

QJRValue PlayOwn(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void PlaySetOwn(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
double PlayGlobal(QJMemberName& name) { return Global(name).asReal(); }

double PlayStatus(CInstance* self, CInstance* other) { return Call(s_playVideoStatus, self, other).asReal(); }

// Stops at the first command that is down, so the ones after it are not asked about in that step.
bool PlaySkipHeld(CInstance* self, CInstance* other) {
  QJRValue player(0.0);
  for (const double command : kPlaySkipCommands) {
    QJRValue c(command);
    if (CallGlobal(self, other, s_playComandoCheck, {&player, &c}).asBool()) return true;
  }
  return false;
}

void PlayDrawVideo(CInstance* self, CInstance* other) {
  const QJRValue frame = Call(s_playVideoDraw, self, other);
  // video_draw returns an array whose first entry is a status, 0 when a frame is ready, and whose
  // second is the surface. The length is tested first because both entries are read by index.
  if (Length(frame) < 2 || !Equal(frame[0], QJRValue(0.0))) return;
  QJRValue surface(frame[1]);
  if (!Call(s_playSurfaceExists, self, other, {&surface}).asBool()) return;
  // The camera globals hold the centre of the view, so taking off half its size gives the top left
  // corner: cam_x 500 with xMEIO 320 puts the video at x = 180.
  QJRValue x(PlayGlobal(s_playCamX) - PlayGlobal(s_playXMeio)),
      y(PlayGlobal(s_playCamY) - PlayGlobal(s_playYMeio));
  QJRValue w(PlayGlobal(s_playXMax)), h(PlayGlobal(s_playYMax)), rot(0.0), fill(false);
  RValue* pointers[] = {&surface, &x, &y, &w, &h, &rot, &fill};
  QJRValue ignored;
  kzl_Script_draw_surface_aspect_fit(self, other, ignored, 7, pointers);
}

}  // namespace

void kzl_Object_obj_cutscene_play_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_cutscene_play_Create_0", 1);
  PlaySetOwn(self, s_playDisplay, QJRValue(true));
  PlaySetOwn(self, s_playPausado, QJRValue(false));
  PlaySetOwn(self, s_playTimer, QJRValue(0.0));
}

void kzl_Object_obj_cutscene_play_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_play_Step_0", 1);
  const bool paused = Global(s_playInPauseAny).asBool();
  // While the game is paused the commands are not even polled, and the timer is updated as if
  // nothing were held.
  const bool held = !paused && PlaySkipHeld(self, other);
  const double timer = SkipCounter(PlayOwn(self, s_playTimer).asReal(), held, PlayGlobal(s_playFps));
  PlaySetOwn(self, s_playTimer, QJRValue(timer));
  // Reaching the limit is not enough: a command must still be down in this same step. The return
  // leaves the pause handling out of the step that ends the cutscene.
  if (held && timer >= kCutsceneSkipAt) {
    CutsceneEnd(self, other);
    return;
  }
  frame.Line(2);
  const bool pausado = PlayOwn(self, s_playPausado).asBool();
  // The flag records that this object paused the video. It changes only when the video reports
  // that it is playing, so a pause that comes earlier is tried again on the next step.
  if (paused && !pausado && PlayStatus(self, other) == kPlayStatusPlaying) {
    PlaySetOwn(self, s_playPausado, QJRValue(true));
    Call(s_playVideoPause, self, other);
  } else if (!paused && pausado && PlayStatus(self, other) == kPlayStatusPaused) {
    // Only a pause made above is undone, and the flag stays true until the video reports itself
    // paused.
    PlaySetOwn(self, s_playPausado, QJRValue(false));
    Call(s_playVideoResume, self, other);
  }
}

void kzl_Object_obj_cutscene_play_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_play_Draw_0", 1);
  const double status = PlayStatus(self, other);
  // A paused video is still drawn, so its picture stays on screen behind the pause.
  if ((status == kPlayStatusPlaying || status == kPlayStatusPaused) &&
      PlayOwn(self, s_playDisplay).asBool() &&
      DjInstanceExists(self, other, DjAsset(self, other, "obj_camera")))
    PlayDrawVideo(self, other);
  frame.Line(2);
  const double timer = PlayOwn(self, s_playTimer).asReal();
  if (timer <= 0) return;
  QJRValue white(kPlayWhite);
  Call(s_playColour, self, other, {&white});
  // The bar starts at x = -1 whatever the view, as it always has.
  const double bottom = PlayGlobal(s_playCamY) + PlayGlobal(s_playYMeio);
  // The right end grows in proportion to the timer and meets the view's right edge exactly at
  // kCutsceneSkipAt. With that edge at 820, half the time puts it at 410.
  QJRValue x1(-1.0), y1(bottom - kPlayBarHeight),
      x2((PlayGlobal(s_playCamX) + PlayGlobal(s_playXMeio)) * timer / kCutsceneSkipAt), y2(bottom),
      outline(false);
  Call(s_playRectangle, self, other, {&x1, &y1, &x2, &y2, &outline});
}

// Room End: leaving the cutscene room by any road closes the video.
void kzl_Object_obj_cutscene_play_Other_5(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_play_Other_5", 1);
  Call(s_playVideoClose, self, other);
}

void kzl_Object_obj_cutscene_play_Other_70(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_play_Other_70", 1);
  QJRValue map = s_playAsyncLoad.Get(self), key("type");
  // This event is shared by other asynchronous notices, so the type entry tells them apart. The
  // async_load map is only valid while the event runs.
  if (Text(self, other, Call(s_playMapFind, self, other, {&map, &key})) != "video_end") return;
  CutsceneEnd(self, other);
}
