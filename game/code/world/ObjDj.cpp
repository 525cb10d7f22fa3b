// obj_dj, the sound director: it keeps the listener at the camera, starts
// and stops the looping positional sounds as they come within reach and
// leave it (twice a second), moves the sounds that follow instances, applies
// volume changes, counts down the delayed player sounds, pauses the
// soundtracks with the game, picks each room's tracks, forgets the
// positional sounds when a room ends and removes faded tracks. Its debug
// drawing and keys are in ObjDjDebug.cpp.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

constexpr double kDjFalloffModel = 8;  // scaled exponent distance
constexpr double kDjFirstSceneCheck = 10;
constexpr int kDjSceneAlarm = 0;
constexpr int kDjCleanupAlarm = 1;

QJBuiltin s_objDjFalloffModel("audio_falloff_set_model");
QJBuiltin s_objDjOrientation("audio_listener_orientation");
QJBuiltin s_objDjListenerPosition("audio_listener_position");
QJBuiltin s_objDjEmitterCreate("audio_emitter_create");
QJBuiltin s_objDjEmitterFree("audio_emitter_free");
QJBuiltin s_objDjSoundGain("audio_sound_gain");
QJBuiltin s_objDjGetGain("audio_sound_get_gain");
QJBuiltin s_objDjPause("audio_pause_sound");
QJBuiltin s_objDjResume("audio_resume_sound");
QJBuiltin s_objDjArrayDelete("array_delete");
QJBuiltin s_objDjArrayResize("array_resize");
QJBuiltinVariable s_objDjRoom("room");
QJBuiltinVariable s_objDjRoomPersistent("room_persistent");

QJMemberName s_objDjSegindo("segindo_camera");
QJMemberName s_objDjSomLocal("som_gain_local");
QJMemberName s_objDjMscLocal("msc_gain_local");
QJMemberName s_objDjSomGain("som_gain_global");
QJMemberName s_objDjMscGain("msc_gain_global");
QJMemberName s_objDjSons("som_array_sons_loop");
QJMemberName s_objDjTrilhas("msc_array_trilhas");
QJMemberName s_objDjEmissorZarv("som_emissor_zarv");
QJMemberName s_objDjAlarm("alarm");
QJMemberName s_objDjCamAngle("cam_angle");
QJMemberName s_objDjX("x");
QJMemberName s_objDjY("y");
QJMemberName s_objDjImageAngle("image_angle");

double ObjDjReal(const RValue& value) {
  return value.Kind() == VALUE_REAL ? value.val : REAL_RValue_Ex(&value);
}
QJRValue ObjDjOwn(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void ObjDjSetOwn(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
void ObjDjSetAlarm(CInstance* self, int n, double steps) {
  QJRValue delay(steps);
  Variable_SetValue_Direct(AsObject(self), s_objDjAlarm.Id(), n, &delay);
}

void ObjDjListener(CInstance* self, CInstance* other, double upX, double upY, double x, double y) {
  QJRValue lookX(0.0), lookY(0.0), lookZ(1.0), ux(upX), uy(upY), uz(0.0);
  Call(s_objDjOrientation, self, other, {&lookX, &lookY, &lookZ, &ux, &uy, &uz});
  QJRValue px(x), py(y), pz(0.0);
  Call(s_objDjListenerPosition, self, other, {&px, &py, &pz});
}

void ObjDjSetGain(CInstance* self, CInstance* other, const RValue& voice, double gain, double milliseconds) {
  QJRValue v(voice), g(gain), t(milliseconds);
  Call(s_objDjSoundGain, self, other, {&v, &g, &t});
}

void ObjDjVoiceCall(QJBuiltin& builtin, CInstance* self, CInstance* other, const RValue& voice) {
  QJRValue v(voice);
  Call(builtin, self, other, {&v});
}

// Pauses the soundtracks with the game (all but the menu's music) and
// resumes them after it.
void ObjDjFollowPause(CInstance* self, CInstance* other) {
  const bool paused = DjPaused();
  const QJRValue menuMusic = DjAsset(self, other, "msc_ui");
  QJRValue list = Global(s_objDjTrilhas);
  for (int i = 0; i < Length(list); ++i) {
    QJRValue entry(list[i]);
    const double state = ObjDjReal(entry[kTrackState]);
    if (paused && state == kTrackPlaying && !Equal(QJRValue(entry[kTrackAsset]), menuMusic)) {
      ObjDjVoiceCall(s_objDjPause, self, other, entry[kTrackVoice]);
      QJArraySet(entry, kTrackState, QJRValue(kTrackPaused));
    } else if (!paused && state == kTrackPaused) {
      ObjDjVoiceCall(s_objDjResume, self, other, entry[kTrackVoice]);
      QJArraySet(entry, kTrackState, QJRValue(kTrackPlaying));
    }
  }
}

// Pushes changed volumes to the playing voices.
void ObjDjApplyVolumes(CInstance* self, CInstance* other) {
  const QJRValue som = Global(s_objDjSomGain);
  if (!Equal(ObjDjOwn(self, s_objDjSomLocal), som)) {
    ObjDjSetOwn(self, s_objDjSomLocal, som);
    const QJRValue sons = Global(s_objDjSons);
    for (int i = 0; i < Length(sons); ++i) {
      const QJRValue entry(sons[i]);
      const QJRValue voice{entry[kCellVoice]};
      if (DjVoicePlaying(self, other, voice)) ObjDjSetGain(self, other, voice, som.asReal(), 0);
    }
  }
  const QJRValue msc = Global(s_objDjMscGain);
  if (!Equal(ObjDjOwn(self, s_objDjMscLocal), msc)) {
    ObjDjSetOwn(self, s_objDjMscLocal, msc);
    const QJRValue list = Global(s_objDjTrilhas);
    for (int i = 0; i < Length(list); ++i) {
      const QJRValue entry(list[i]);
      if (ObjDjReal(entry[kTrackState]) != kTrackPlaying) continue;
      if (DjVoicePlaying(self, other, entry[kTrackVoice]))
        ObjDjSetGain(self, other, entry[kTrackVoice], msc.asReal(), 0);
    }
  }
}

// The noone of a cell, told without the general comparison (a number
// cell is the common case; any other kind goes through it).
bool ObjDjIsNoone(const RValue& cell) {
  if (cell.Kind() == VALUE_REAL) return cell.val == kNoone;
  return Equal(cell, QJRValue(kNoone));
}

// Moves each followed sound's emitter after its instance; a sound whose
// instance is gone stops for good. Sounds without a voice keep their place.
// The camera's zoom is read once for all of them.
void ObjDjFollowInstances(CInstance* self, CInstance* other) {
  QJRValue sons = Global(s_objDjSons);
  const double perRadius = DjFalloffMax(self, other, 1);
  for (int i = 0; i < Length(sons); ++i) {
    QJRValue entry(sons[i]);
    const RValue& emitter = entry[kCellEmitter];
    const bool hasEmitter = DjEmitterExists(self, other, emitter);
    if (hasEmitter) DjEmitterFalloff(self, other, emitter, ObjDjReal(entry[kCellRadius]) * perRadius);
    const RValue& follow = entry[kCellFollow];
    if (ObjDjIsNoone(follow) || ObjDjIsNoone(entry[kCellVoice])) continue;
    if (!DjInstanceExists(self, other, follow)) {
      QJRValue index(i);
      RValue* pointers[] = {&index};
      QJRValue ignored;
      kzl_Script_dj_parar_som_em_loop(self, other, ignored, 1, pointers);
      continue;
    }
    double x = ObjDjReal(DjVariableOf(follow, s_objDjX)), y = ObjDjReal(DjVariableOf(follow, s_objDjY));
    const double length = ObjDjReal(entry[kCellLength]);
    if (length != 0) {
      const SoundPoint at =
          SoundOffset(x, y, length,
                      ObjDjReal(DjVariableOf(follow, s_objDjImageAngle)) + ObjDjReal(entry[kCellDirection]));
      x = at.x;
      y = at.y;
    }
    QJArraySet(entry, kCellX, QJRValue(x));
    QJArraySet(entry, kCellY, QJRValue(y));
    if (hasEmitter) DjEmitterPosition(self, other, entry[kCellEmitter], x, y);
  }
}

}  // namespace

void kzl_Object_obj_dj_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Create_0", 1);
  QJRValue model(kDjFalloffModel);
  Call(s_objDjFalloffModel, self, other, {&model});
  ObjDjListener(self, other, 0, -1, 0, 0);
  frame.Line(2);
  ObjDjSetOwn(self, s_objDjSegindo, QJRValue(false));
  ObjDjSetAlarm(self, kDjSceneAlarm, kDjFirstSceneCheck);
  ObjDjSetOwn(self, s_objDjSomLocal, QJRValue(0.0));
  ObjDjSetOwn(self, s_objDjMscLocal, QJRValue(0.0));
  frame.Line(3);
  // A player emitter made before the director would otherwise be lost.
  QJRValue previous = Global(s_objDjEmissorZarv);
  if (DjEmitterExists(self, other, previous)) Call(s_objDjEmitterFree, self, other, {&previous});
  const double maximum = DjFalloffMax(self, other, kSoundDefaultRadius);
  const QJRValue emitter = Call(s_objDjEmitterCreate, self, other);
  DjEmitterPosition(self, other, emitter, 0, 0);
  DjEmitterFalloff(self, other, emitter, maximum);
  SetGlobal(s_objDjEmissorZarv, emitter);
}

// The scene check: looping sounds within reach get a voice, those out of
// reach lose theirs.
void kzl_Object_obj_dj_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Alarm_0", 1);
  ObjDjSetAlarm(self, kDjSceneAlarm, SceneCheckSteps(DjGameSpeed(self, other)));
  double cameraX = 0, cameraY = 0;
  if (!DjCameraPosition(self, other, cameraX, cameraY)) return;
  frame.Line(2);
  QJRValue sons = Global(s_objDjSons);
  const QJRValue noone(kNoone), gain = Global(s_objDjSomGain);
  for (int i = 0; i < Length(sons); ++i) {
    QJRValue entry(sons[i]);
    const double maximum = DjFalloffMax(self, other, ObjDjReal(entry[kCellRadius]));
    const QJRValue voice(entry[kCellVoice]);
    if (!SoundInScene(cameraX, cameraY, ObjDjReal(entry[kCellX]), ObjDjReal(entry[kCellY]), maximum)) {
      if (!Equal(voice, noone)) {
        DjStopVoice(self, other, voice);
        QJArraySet(entry, kCellVoice, noone);
      }
      continue;
    }
    QJRValue emitter(entry[kCellEmitter]);
    if (!DjVoicePlaying(self, other, voice)) {
      if (!DjEmitterExists(self, other, emitter)) {
        emitter = Call(s_objDjEmitterCreate, self, other);
        DjEmitterPosition(self, other, emitter, ObjDjReal(entry[kCellX]), ObjDjReal(entry[kCellY]));
        DjEmitterFalloff(self, other, emitter, maximum);
        QJArraySet(entry, kCellEmitter, emitter);
      }
      QJArraySet(entry, kCellVoice,
                 DjPlayOn(self, other, emitter, entry[kCellSound], true, entry[kCellPriority], gain));
    }
    DjEmitterFalloff(self, other, emitter, maximum);
  }
}

// The clean-up of faded soundtracks: a silent one is stopped and removed, an
// audible one is looked at again a quarter second later.
void kzl_Object_obj_dj_Alarm_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Alarm_1", 1);
  QJRValue list = Global(s_objDjTrilhas);
  for (int i = 0; i < Length(list);) {
    const QJRValue entry(list[i]);
    if (ObjDjReal(entry[kTrackState]) != kTrackFading) {
      ++i;
      continue;
    }
    QJRValue voice(entry[kTrackVoice]);
    if (DjVoicePlaying(self, other, voice)) {
      if (Call(s_objDjGetGain, self, other, {&voice}).asReal() > 0) {
        ObjDjSetAlarm(self, kDjCleanupAlarm, TrackRetestSteps(DjGameSpeed(self, other)));
        ++i;
        continue;
      }
      DjStopVoice(self, other, voice);
    }
    QJRValue at(i), one(1.0);
    Call(s_objDjArrayDelete, self, other, {&list, &at, &one});
    i = 0;
  }
}

void kzl_Object_obj_dj_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Step_0", 1);
  ObjDjFollowPause(self, other);
  frame.Line(2);
  const double maximum = DjFalloffMax(self, other, kSoundDefaultRadius);
  ObjDjApplyVolumes(self, other);
  frame.Line(3);
  const QJRValue player = DjAsset(self, other, "obj_player");
  if (DjInstanceExists(self, other, player)) {
    QJRValue ignored;
    kzl_Script_dj_criar_som_zarv_delay_step(self, other, ignored, 0, nullptr);
    const QJRValue emitter = Global(s_objDjEmissorZarv);
    DjEmitterPosition(self, other, emitter, ObjDjReal(DjVariableOf(player, s_objDjX)),
                      ObjDjReal(DjVariableOf(player, s_objDjY)));
    DjEmitterFalloff(self, other, emitter, maximum);
  }
  frame.Line(4);
  double cameraX = 0, cameraY = 0;
  if (DjCameraPosition(self, other, cameraX, cameraY)) {
    const QJRValue camera = DjAsset(self, other, "obj_camera");
    const SoundPoint up = ListenerUp(ObjDjReal(DjVariableOf(camera, s_objDjCamAngle)));
    ObjDjListener(self, other, up.x, up.y, cameraX, cameraY);
    ObjDjSetOwn(self, s_objDjSegindo, QJRValue(true));
    ObjDjFollowInstances(self, other);
  } else if (ObjDjOwn(self, s_objDjSegindo).asBool()) {
    ObjDjListener(self, other, 0, -1, 0, 0);
    ObjDjSetOwn(self, s_objDjSegindo, QJRValue(false));
  }
}

// Room Start: the room's soundtracks.
void kzl_Object_obj_dj_Other_4(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Other_4", 1);
  DjRoomTracks(self, other, s_objDjRoom.Get(self));
}

// Room End: a room left for good forgets its positional sounds (their voices
// stopped, their emitters freed); soundtracks and delayed sounds go on.
void kzl_Object_obj_dj_Other_5(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Other_5", 1);
  if (s_objDjRoomPersistent.Get(self).asBool()) return;
  if (Equal(s_objDjRoom.Get(self), DjAsset(self, other, "rm_ui_configuracao"))) return;
  frame.Line(2);
  QJRValue sons = Global(s_objDjSons);
  const QJRValue noone(kNoone);
  for (int i = 0; i < Length(sons); ++i) {
    const QJRValue entry(sons[i]);
    if (!Equal(QJRValue(entry[kCellVoice]), noone)) DjStopVoice(self, other, entry[kCellVoice]);
    QJRValue emitter(entry[kCellEmitter]);
    if (DjEmitterExists(self, other, emitter)) Call(s_objDjEmitterFree, self, other, {&emitter});
  }
  QJRValue empty(0.0);
  Call(s_objDjArrayResize, self, other, {&sons, &empty});
  SetGlobal(s_objDjSons, sons);
}
