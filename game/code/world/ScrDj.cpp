// scr_dj, the sound director's file-level script: the four volume settings,
// the director's shared lists, and the functions that create and stop
// positional, player and system sounds (the soundtrack functions are in
// ScrDjTrilhaSonora.cpp). Entries are arrays of fixed cells (SoundDirector.h);
// obj_dj keeps them in step with the camera every step.
#include <cstring>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/SettingsFile.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

// Turns sound requests into voices, each either recorded as an entry in a shared list or simply
// played. The file-level script must run first: it fills the volume globals, empties the lists and
// binds the functions by name. A request finds the largest audible distance from the camera's
// zoom, tests the point against the camera, makes or reuses an emitter and plays if near enough.
// Looping and moving sounds leave an entry behind, even when silent, whose index later stops them.
// Delayed player sounds wait in a second list that is counted down once per call of the step
// function.
QJBuiltin s_djAudioDebug("audio_debug");
QJBuiltin s_djAudioExists("audio_exists");
QJBuiltin s_djAudioIsPlaying("audio_is_playing");
QJBuiltin s_djAudioStop("audio_stop_sound");
QJBuiltin s_djAudioPlay("audio_play_sound");
QJBuiltin s_djAudioPlayAt("audio_play_sound_at");
QJBuiltin s_djAudioPlayOn("audio_play_sound_on");
QJBuiltin s_djEmitterCreate("audio_emitter_create");
QJBuiltin s_djEmitterExists("audio_emitter_exists");
QJBuiltin s_djEmitterFree("audio_emitter_free");
QJBuiltin s_djEmitterFalloff("audio_emitter_falloff");
QJBuiltin s_djEmitterPosition("audio_emitter_position");
QJBuiltin s_djAssetGetIndex("asset_get_index");
QJBuiltin s_djIrandom("irandom");
QJBuiltin s_djGameGetSpeed("game_get_speed");
QJBuiltin s_djArrayDelete("array_delete");
QJBuiltin s_djInstanceExists("instance_exists");

// These names serve two scopes. The gains, the lists, the shared emitter, the pause flag and the
// zoom are read or written as globals, while som_tocando, the position, angle, sprite and alarm
// names are used on an instance or object.
QJMemberName s_djDebug("som_debug");
QJMemberName s_djSomGain("som_gain_global");
QJMemberName s_djMscGain("msc_gain_global");
QJMemberName s_djUiGain("som_ui_gain_global");
QJMemberName s_djCutsceneGain("som_cutscene_gain_global");
QJMemberName s_djSons("som_array_sons_loop");
QJMemberName s_djTrilhas("msc_array_trilhas");
QJMemberName s_djEmissorZarv("som_emissor_zarv");
QJMemberName s_djDelays("sons_delay_zarv");
QJMemberName s_djSomTocando("som_tocando");
QJMemberName s_djInPauseAny("in_pause_any");
QJMemberName s_djCamZoom("cam_zoom");
QJMemberName s_djX("x");
QJMemberName s_djY("y");
QJMemberName s_djImageAngle("image_angle");
QJMemberName s_djSpriteIndex("sprite_index");
QJMemberName s_djAlarm("alarm");

struct DjDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// The table also binds the four soundtrack functions, so one pass at start-up makes both groups
// callable. A new dj_ function needs a row here to be bound by that pass.
DjDeclaration s_djFunctions[] = {
    {QJMemberName("dj_get_falloff_max"), kzl_Script_dj_get_falloff_max},
    {QJMemberName("dj_check_pos_em_cena"), kzl_Script_dj_check_pos_em_cena},
    {QJMemberName("dj_criar_som_fixo"), kzl_Script_dj_criar_som_fixo},
    {QJMemberName("dj_criar_som_movel"), kzl_Script_dj_criar_som_movel},
    {QJMemberName("dj_parar_som_em_loop"), kzl_Script_dj_parar_som_em_loop},
    {QJMemberName("dj_criar_som_zarv"), kzl_Script_dj_criar_som_zarv},
    {QJMemberName("dj_criar_som_zarv_delay"), kzl_Script_dj_criar_som_zarv_delay},
    {QJMemberName("dj_criar_som_zarv_delay_step"), kzl_Script_dj_criar_som_zarv_delay_step},
    {QJMemberName("dj_criar_som_sistema"), kzl_Script_dj_criar_som_sistema},
    {QJMemberName("dj_set_trilha_sonora"), kzl_Script_dj_set_trilha_sonora},
    {QJMemberName("dj_stop_all_trilha_sonora"), kzl_Script_dj_stop_all_trilha_sonora},
    {QJMemberName("dj_stop_trilha_sonora"), kzl_Script_dj_stop_trilha_sonora},
    {QJMemberName("dj_trilha_sonora_is_playing"), kzl_Script_dj_trilha_sonora_is_playing},
};

// The names the data leaves unbound and what they stand for.
struct DjBinding {
  const char* name;
  const char* boundTo;
};
// Asking DjAsset for obj_player looks up obj_player_peleja instead. A name not in the table is
// looked up as given.
constexpr DjBinding kDjBindings[] = {
    {"rm_ui_main_menu", "rm_quibb_intro"},
    {"obj_player", "obj_player_peleja"},
};

// instance_exists of an instance id or object index.
bool DjExists(CInstance* self, CInstance* other, double target) {
  // The builtin takes its arguments by pointer, so the number needs a named value that lives
  // through the call. The same holds for the local copies in the other wrappers below.
  QJRValue given(target);
  return Call(s_djInstanceExists, self, other, {&given}).asBool();
}

double ScrDjReal(const RValue& value) { return QJRValue(value).asReal(); }

QJRValue DjAssetIndex(CInstance* self, CInstance* other, const char* name) {
  QJRValue asset(name);
  return Call(s_djAssetGetIndex, self, other, {&asset});
}

// The object index of obj_camera, found once (objects never move).
int DjCameraObject(CInstance* self, CInstance* other) {
  // The -1 means not found yet. A negative answer is not kept as final, so the lookup is repeated
  // at the next call, while an index of 0 or more is reused.
  static int s_camera = -1;
  if (s_camera < 0) s_camera = int(DjAssetIndex(self, other, "obj_camera").asReal());
  return s_camera;
}

// A positional entry's cells as a fresh array.
QJRValue DjNewEntry(CInstance* self, CInstance* other, const RValue& sound, const RValue& radius, double x,
                    double y, const RValue& priority, const RValue& emitter, const RValue& follow,
                    const RValue& length, const RValue& direction) {
  // The voice cell is not written here. Callers fill it only once playback has begun, and readers
  // must pass it through DjIsVoice, which turns away whatever is not a positive number.
  QJRValue entry = NewArray(self, other, kSoundCells);
  QJArraySet(entry, kCellSound, sound);
  QJArraySet(entry, kCellRadius, radius);
  QJArraySet(entry, kCellX, QJRValue(x));
  QJArraySet(entry, kCellY, QJRValue(y));
  QJArraySet(entry, kCellPriority, priority);
  QJArraySet(entry, kCellEmitter, emitter);
  QJArraySet(entry, kCellFollow, follow);
  QJArraySet(entry, kCellLength, length);
  QJArraySet(entry, kCellDirection, direction);
  return entry;
}

QJRValue DjNewEmitterAt(CInstance* self, CInstance* other, double x, double y, double maximum) {
  // The emitter must outlive this call, so the caller owns it and has to store it: in an entry,
  // where dj_parar_som_em_loop frees it, or in the global that holds the shared player emitter.
  QJRValue emitter = Call(s_djEmitterCreate, self, other);
  DjEmitterPosition(self, other, emitter, x, y);
  DjEmitterFalloff(self, other, emitter, maximum);
  return emitter;
}

// Appends the entry and answers its index.
double DjAppend(QJMemberName& list, const QJRValue& entry) {
  QJRValue entries = Global(list);
  // The length before the store is the new entry's index, and writing there grows the array by
  // one. With three entries the new one goes to index 3 and 3 is answered.
  const int index = Length(entries);
  QJArraySet(entries, index, entry);
  SetGlobal(list, entries);
  return index;
}

bool DjSoundExists(CInstance* self, CInstance* other, const RValue& sound) {
  QJRValue given(sound);
  return Call(s_djAudioExists, self, other, {&given}).asBool();
}

// The position of a followed instance with its offset.
SoundPoint DjFollowedPosition(const RValue& instance, double length, double direction) {
  const double x = ScrDjReal(DjVariableOf(instance, s_djX));
  const double y = ScrDjReal(DjVariableOf(instance, s_djY));
  // With no offset the angle cannot matter, so image_angle is not read.
  if (length == 0) return {x, y};
  // The offset's direction is relative to the instance's own angle: an image_angle of 90 with a
  // direction of 45 places the sound at 135.
  return SoundOffset(x, y, length, ScrDjReal(DjVariableOf(instance, s_djImageAngle)) + direction);
}

}  // namespace

namespace game_code {

QJRValue DjAsset(CInstance* self, CInstance* other, const char* name) {
  // The bindings come before the plain lookup, so a bound name reaches its substitute even if the
  // data also has an asset under the first name.
  for (const DjBinding& binding : kDjBindings)
    if (std::strcmp(binding.name, name) == 0) return DjAssetIndex(self, other, binding.boundTo);
  return DjAssetIndex(self, other, name);
}

bool DjPaused() { return Global(s_djInPauseAny).asBool(); }

bool DjIsVoice(const RValue& cell) {
  // The kind is tested before the value is converted, so undefined or an array gives false instead
  // of reaching the conversion. The -1 of a sound that did not start fails the second test.
  const bool number = cell.Kind() == VALUE_REAL || cell.Kind() == VALUE_INT32 || cell.Kind() == VALUE_INT64;
  return number && ScrDjReal(cell) > 0;
}

bool DjVoicePlaying(CInstance* self, CInstance* other, const RValue& voice) {
  // Cells that hold no voice are answered here, without asking the audio system about a handle
  // that was never given out.
  if (!DjIsVoice(voice)) return false;
  QJRValue given(voice);
  return Call(s_djAudioIsPlaying, self, other, {&given}).asBool();
}

bool DjEmitterExists(CInstance* self, CInstance* other, const RValue& emitter) {
  QJRValue given(emitter);
  return Call(s_djEmitterExists, self, other, {&given}).asBool();
}

void DjEmitterFalloff(CInstance* self, CInstance* other, const RValue& emitter, double maximum) {
  // The reference distance and the factor are shared constants, so emitters set up here differ
  // only in the maximum, which must already include the camera's zoom (see DjFalloffMax).
  QJRValue given(emitter), reference(kSoundReferenceDistance), far(maximum), factor(kSoundFalloffFactor);
  Call(s_djEmitterFalloff, self, other, {&given, &reference, &far, &factor});
}

void DjEmitterPosition(CInstance* self, CInstance* other, const RValue& emitter, double x, double y) {
  // Sounds lie in the plane of the room, so the third coordinate stays 0.
  QJRValue given(emitter), px(x), py(y), pz(0.0);
  Call(s_djEmitterPosition, self, other, {&given, &px, &py, &pz});
}

QJRValue DjPlayOn(CInstance* self, CInstance* other, const RValue& emitter, const RValue& sound, bool loop,
                  const RValue& priority, const RValue& gain) {
  // Here loop comes before priority. The builtin that plays without an emitter takes them the
  // other way round, so the two argument lists must not be copied from one another.
  QJRValue e(emitter), s(sound), l(loop), p(priority), g(gain);
  return Call(s_djAudioPlayOn, self, other, {&e, &s, &l, &p, &g});
}

void DjStopVoice(CInstance* self, CInstance* other, const RValue& voice) {
  if (!DjIsVoice(voice)) return;
  QJRValue given(voice);
  Call(s_djAudioStop, self, other, {&given});
}

bool DjCameraPosition(CInstance* self, CInstance* other, double& x, double& y) {
  const int camera = DjCameraObject(self, other);
  // On false x and y keep what the caller put in them, so callers test the result before using the
  // point.
  if (camera < 0 || !DjExists(self, other, camera)) return false;
  // The object index stands in for the instance here, which the existence test above makes valid
  // to read from.
  const QJRValue object(camera);
  x = ScrDjReal(DjVariableOf(object, s_djX));
  y = ScrDjReal(DjVariableOf(object, s_djY));
  return true;
}

double DjFalloffMax(CInstance* self, CInstance* other, double radius) {
  const int camera = DjCameraObject(self, other);
  const bool exists = camera >= 0 && DjExists(self, other, camera);
  // The global zoom is read only while a camera exists. Without one a zoom of 1 is passed, along
  // with the flag that says so.
  return SoundFalloffMax(radius, exists, exists ? Global(s_djCamZoom).asReal() : 1);
}

QJRValue DjVariableOf(const RValue& target, QJMemberName& name) {
  QJRValue value;
  // The no-index constant asks for the variable as a whole, not for one element of an array
  // variable.
  QJKZL_Variable_GetValue(target, name.Id(), ARRAY_INDEX_NO_INDEX, &value);
  return value;
}

bool DjInstanceExists(CInstance* self, CInstance* other, const RValue& target) {
  // Undefined and noone mean no instance and are answered before the value is converted to a
  // number, so an optional target can be passed in directly.
  if (target.Kind() == VALUE_UNDEFINED || Equal(target, QJRValue(kNoone))) return false;
  return DjExists(self, other, ScrDjReal(target));
}

double DjGameSpeed(CInstance* self, CInstance* other) {
  // The 0 asks for the speed as frames per second, which callers need to turn milliseconds into
  // steps.
  QJRValue framesPerSecond(0.0);
  return Call(s_djGameGetSpeed, self, other, {&framesPerSecond}).asReal();
}

void DjSetDirectorAlarm(CInstance* self, CInstance* other, int n, double steps) {
  const QJRValue director = DjAssetIndex(self, other, "obj_dj");
  // Without a director the request is dropped, so the alarm is not set later when one appears.
  if (!DjInstanceExists(self, other, director)) return;
  QJRValue delay(steps);
  // This writes alarm[n], replacing any count still running there. Repeated requests therefore
  // restart the wait: if 10 steps are left and 40 are asked for, the alarm fires after 40.
  QJKZL_Variable_SetValue(director, s_djAlarm.Id(), n, &delay);
}

}  // namespace game_code

RValue& kzl_GlobalScript_scr_dj(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_dj", 1);
  SetGlobal(s_djDebug, QJRValue(false));
  QJRValue debug(false);
  Call(s_djAudioDebug, self, other, {&debug});
  frame.Line(2);
  {
    // The settings object lives only in this block, so it is gone before the lists are made and
    // the functions bound.
    SettingsFile settings(self, other);
    // This volume is passed to fixed, moving and player sounds, "musica" to the soundtrack and
    // "sistema" to interface sounds. The functions here read the global when a voice starts, so a
    // new value does not by itself reach voices already playing.
    SetGlobal(s_djSomGain, QJRValue(settings.ReadReal("Volume", "som", 1)));
    SetGlobal(s_djMscGain, QJRValue(settings.ReadReal("Volume", "musica", 1)));
    SetGlobal(s_djUiGain, QJRValue(settings.ReadReal("Volume", "sistema", 1)));
    SetGlobal(s_djCutsceneGain, QJRValue(settings.ReadReal("Volume", "cutscene", 1)));
  }
  frame.Line(3);
  // The lists must be arrays before any sound is created, because DjAppend takes their length
  // first. Running this script again would drop the entries without stopping their voices or
  // freeing their emitters.
  SetGlobal(s_djSons, NewArray(self, other, 0));
  SetGlobal(s_djTrilhas, NewArray(self, other, 0));
  // With noone here, the first player sound finds no emitter and creates the shared one.
  SetGlobal(s_djEmissorZarv, QJRValue(kNoone));
  SetGlobal(s_djDelays, NewArray(self, other, 0));
  for (DjDeclaration& declaration : s_djFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}

// dj_get_falloff_max(radius = 1000): the distance at which the sound falls silent.
RValue& kzl_Script_dj_get_falloff_max(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_dj_get_falloff_max", 1);
  const double radius = ArgumentOr(argc, args, 0, QJRValue(kSoundDefaultRadius)).asReal();
  return Return(result, QJRValue(DjFalloffMax(self, other, radius)));
}

// dj_check_pos_em_cena(x, y, maximum, margin = 400): whether the point is
// near enough to the camera to hold a voice; never without a camera.
RValue& kzl_Script_dj_check_pos_em_cena(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_dj_check_pos_em_cena", 1);
  const double x = ScrDjReal(QJArgument(argc, args, 0)), y = ScrDjReal(QJArgument(argc, args, 1));
  const double maximum = ScrDjReal(QJArgument(argc, args, 2));
  const double margin = ArgumentOr(argc, args, 3, QJRValue(kSoundSceneMargin)).asReal();
  double cameraX = 0, cameraY = 0;
  // The point is compared only when the camera gave a position. Otherwise the zeros above would
  // stand for a camera at the room's corner.
  const bool inScene = DjCameraPosition(self, other, cameraX, cameraY) &&
                       SoundInScene(cameraX, cameraY, x, y, maximum, margin);
  return Return(result, QJRValue(inScene));
}

namespace {

bool DjInSceneNow(CInstance* self, CInstance* other, double x, double y, double maximum) {
  // Unlike the script function, this passes no margin, so SoundInScene's own default applies.
  double cameraX = 0, cameraY = 0;
  return DjCameraPosition(self, other, cameraX, cameraY) && SoundInScene(cameraX, cameraY, x, y, maximum);
}

}  // namespace

// dj_criar_som_fixo(x, y, sound, loop = false, priority = 10, radius = 1000):
// a looping sound becomes an entry (its index answered, the voice or -1 in
// the other instance's som_tocando); a one-shot plays at once when in scene
// (its voice, else -1). Undefined when the sound does not exist.
RValue& kzl_Script_dj_criar_som_fixo(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_dj_criar_som_fixo", 1);
  const QJRValue sound(QJArgument(argc, args, 2));
  // The test comes before anything is created, so a missing sound leaves no emitter and no entry
  // behind.
  if (!DjSoundExists(self, other, sound)) return ReturnUndefined(result);
  const double x = ScrDjReal(QJArgument(argc, args, 0)), y = ScrDjReal(QJArgument(argc, args, 1));
  const bool loop = ArgumentOr(argc, args, 3, QJRValue(false)).asBool();
  const QJRValue priority = ArgumentOr(argc, args, 4, QJRValue(10.0));
  const QJRValue radius = ArgumentOr(argc, args, 5, QJRValue(kSoundDefaultRadius));
  frame.Line(2);
  QJRValue voice(-1.0);
  // The radius is scaled for the camera now, but the entry keeps the unscaled one, so that the
  // distance can be worked out again when the zoom changes.
  const double maximum = DjFalloffMax(self, other, radius.asReal());
  const bool inScene = DjInSceneNow(self, other, x, y, maximum);
  const QJRValue gain = Global(s_djSomGain);
  if (loop) {
    frame.Line(3);
    // The emitter is made even when the point is out of scene, so the entry is complete and can be
    // given a voice later without being created anew.
    const QJRValue emitter = DjNewEmitterAt(self, other, x, y, maximum);
    QJRValue entry = DjNewEntry(self, other, sound, radius, x, y, priority, emitter, QJRValue(kNoone),
                                QJRValue(0.0), QJRValue(0.0));
    if (inScene) {
      voice = DjPlayOn(self, other, emitter, sound, true, priority, gain);
      QJArraySet(entry, kCellVoice, voice);
    }
    const double index = DjAppend(s_djSons, entry);
    // The voice goes to the other instance because the result is taken by the index. The two are
    // different numbers: the first loop in an empty list answers 0, while som_tocando holds the
    // voice, or -1 if it is silent.
    QJMemberSet(AsObject(other), s_djSomTocando.Id(), voice);
    return Return(result, QJRValue(index));
  }
  frame.Line(4);
  if (inScene) {
    QJRValue s(sound), px(x), py(y), pz(0.0), reference(kSoundReferenceDistance), far(maximum),
        factor(kSoundFalloffFactor), once(false), p(priority), g(gain);
    // A one-shot gets no entry and no emitter, so there is nothing to free afterwards. Its result
    // is a voice, which must not be passed to dj_parar_som_em_loop, since that expects a list
    // index.
    voice = Call(s_djAudioPlayAt, self, other, {&s, &px, &py, &pz, &reference, &far, &factor, &once, &p, &g});
  }
  return Return(result, voice);
}

// dj_criar_som_movel(instance, sound, length = 0, direction = 0, loop = true,
// priority = 50, radius = 1000): an entry that follows the instance, at an
// offset turned with it; its index, or undefined when the instance or the
// sound does not exist.
RValue& kzl_Script_dj_criar_som_movel(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_dj_criar_som_movel", 1);
  const QJRValue instance(QJArgument(argc, args, 0));
  const QJRValue sound(QJArgument(argc, args, 1));
  // Both tests come first, because the position is read from the instance and the emitter would
  // have no owner if the function left after creating it.
  if (!DjInstanceExists(self, other, instance) || !DjSoundExists(self, other, sound))
    return ReturnUndefined(result);
  const QJRValue length = ArgumentOr(argc, args, 2, QJRValue(0.0));
  const QJRValue direction = ArgumentOr(argc, args, 3, QJRValue(0.0));
  // The loop choice goes only to the play call below and is not stored in the entry.
  const bool loop = ArgumentOr(argc, args, 4, QJRValue(true)).asBool();
  const QJRValue priority = ArgumentOr(argc, args, 5, QJRValue(50.0));
  const QJRValue radius = ArgumentOr(argc, args, 6, QJRValue(kSoundDefaultRadius));
  frame.Line(2);
  const SoundPoint at = DjFollowedPosition(instance, length.asReal(), direction.asReal());
  const double maximum = DjFalloffMax(self, other, radius.asReal());
  const bool inScene = DjInSceneNow(self, other, at.x, at.y, maximum);
  const QJRValue emitter = DjNewEmitterAt(self, other, at.x, at.y, maximum);
  // The entry keeps the instance, length and direction next to the computed point, so the position
  // can be worked out again as the instance moves or turns.
  QJRValue entry =
      DjNewEntry(self, other, sound, radius, at.x, at.y, priority, emitter, instance, length, direction);
  frame.Line(3);
  if (inScene)
    QJArraySet(entry, kCellVoice, DjPlayOn(self, other, emitter, sound, loop, priority, Global(s_djSomGain)));
  return Return(result, QJRValue(DjAppend(s_djSons, entry)));
}

// dj_parar_som_em_loop(index): stops the entry for good; its slot stays, so
// every other index keeps naming its entry. An index outside the list does
// nothing, and stopping twice is harmless.
RValue& kzl_Script_dj_parar_som_em_loop(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_dj_parar_som_em_loop", 1);
  QJRValue entries = Global(s_djSons);
  const double index = ScrDjReal(QJArgument(argc, args, 0));
  // Written as a negated range test so that a NaN is turned away too. The index is cut to a whole
  // number below, so 2.7 names entry 2.
  if (!(index >= 0 && index < Length(entries))) return ReturnUndefined(result);
  // The entry is the same array the list holds, so the cell writes below reach the list without
  // storing it back.
  QJRValue entry(entries[int(index)]);
  // The voice is stopped before its emitter is freed, while the handle is still in the entry. The
  // resets below then erase both handles.
  if (DjVoicePlaying(self, other, entry[kCellVoice])) DjStopVoice(self, other, entry[kCellVoice]);
  QJRValue emitter(entry[kCellEmitter]);
  if (DjEmitterExists(self, other, emitter)) Call(s_djEmitterFree, self, other, {&emitter});
  for (int cell : {kCellDirection, kCellLength, kCellPriority, kCellRadius})
    QJArraySet(entry, cell, QJRValue(0.0));
  // These values are what makes a second stop do nothing: noone is neither a voice nor an existing
  // emitter. With entries 0, 1 and 2, stopping 1 leaves its slot blank and 2 still names the
  // third.
  for (int cell : {kCellEmitter, kCellSound, kCellVoice, kCellFollow})
    QJArraySet(entry, cell, QJRValue(kNoone));
  for (int cell : {kCellX, kCellY}) QJArraySet(entry, cell, QJRValue(kSoundNoPosition));
  return ReturnUndefined(result);
}

// dj_criar_som_zarv(sound or sounds, priority = 95, radius = 1000): a player
// sound on the shared emitter, one of an array chosen at random; the voice,
// noone when the player is out of scene or the array is empty, -1 without a
// player.
RValue& kzl_Script_dj_criar_som_zarv(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args) {
  QJStackFrame frame("kzl_Script_dj_criar_som_zarv", 1);
  QJRValue sound(QJArgument(argc, args, 0));
  if (sound.Kind() == VALUE_ARRAY) {
    // An empty array has nothing to choose from.
    if (Length(sound) == 0) return Return(result, QJRValue(kNoone));
    // irandom includes its upper bound, so the last index is passed, not the length. Three sounds
    // give irandom(2), which answers 0, 1 or 2.
    QJRValue last(Length(sound) - 1.0);
    sound = QJRValue(sound[int(Call(s_djIrandom, self, other, {&last}).asReal())]);
  }
  const QJRValue priority = ArgumentOr(argc, args, 1, QJRValue(95.0));
  const QJRValue radius = ArgumentOr(argc, args, 2, QJRValue(kSoundDefaultRadius));
  frame.Line(2);
  // This goes through DjAsset, not the plain lookup, because obj_player is one of the bound names.
  const QJRValue player = DjAsset(self, other, "obj_player");
  if (!DjInstanceExists(self, other, player)) return Return(result, QJRValue(-1.0));
  QJRValue voice(kNoone);
  const double maximum = DjFalloffMax(self, other, radius.asReal());
  const double x = ScrDjReal(DjVariableOf(player, s_djX)), y = ScrDjReal(DjVariableOf(player, s_djY));
  const bool inScene = DjInSceneNow(self, other, x, y, maximum);
  frame.Line(3);
  QJRValue emitter = Global(s_djEmissorZarv);
  // One emitter serves successive player sounds. It is created on first use or when the stored one
  // no longer exists, even if the player is out of scene.
  if (!DjEmitterExists(self, other, emitter)) {
    // Position and falloff are set here only when the emitter is created. On a later call the
    // radius affects the in-scene test but does not change an existing emitter.
    emitter = DjNewEmitterAt(self, other, x, y, maximum);
    SetGlobal(s_djEmissorZarv, emitter);
  }
  if (inScene) voice = DjPlayOn(self, other, emitter, sound, false, priority, Global(s_djSomGain));
  return Return(result, voice);
}

// dj_criar_som_zarv_delay(steps, sound or sounds, sprite = noone, priority =
// 95, radius = 1000): a player sound that plays after that many steps (only
// if the player then shows that sprite, when one is given).
RValue& kzl_Script_dj_criar_som_zarv_delay(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_dj_criar_som_zarv_delay", 1);
  QJRValue entry = NewArray(self, other, 5);
  // The cells do not follow the argument order: steps, sprite, sound, priority, radius. The sprite
  // is argument 2 but cell 1, which leaves cells 2 to 4 in the order dj_criar_som_zarv takes them.
  QJArraySet(entry, 0, QJArgument(argc, args, 0));
  QJArraySet(entry, 1, ArgumentOr(argc, args, 2, QJRValue(kNoone)));
  // An array of sounds is stored whole, so the random choice is made when the delay ends, not now.
  QJArraySet(entry, 2, QJArgument(argc, args, 1));
  QJArraySet(entry, 3, ArgumentOr(argc, args, 3, QJRValue(95.0)));
  QJArraySet(entry, 4, ArgumentOr(argc, args, 4, QJRValue(kSoundDefaultRadius)));
  DjAppend(s_djDelays, entry);
  return ReturnUndefined(result);
}

// dj_criar_som_zarv_delay_step(): every pending player sound counts down
// once; one at or below 0 plays (or is dropped on a sprite mismatch) and
// leaves the list.
RValue& kzl_Script_dj_criar_som_zarv_delay_step(CInstance* self, CInstance* other, RValue& result, int,
                                                RValue**) {
  QJStackFrame frame("kzl_Script_dj_criar_som_zarv_delay_step", 1);
  QJRValue pending = Global(s_djDelays);
  const QJRValue player = DjAsset(self, other, "obj_player");
  // The index advances only past entries that stay. The length is read again on each turn because
  // removals shorten the list.
  for (int i = 0; i < Length(pending);) {
    QJRValue entry(pending[i]);
    // The count drops before it is tested, so a delay of 3 goes 2, 1, 0 and plays on the third
    // call. Delays of 0 and 1 both play on the first.
    const double left = ScrDjReal(entry[0]) - 1;
    QJArraySet(entry, 0, QJRValue(left));
    if (left > 0) {
      ++i;
      continue;
    }
    frame.Line(2);
    const QJRValue sprite(entry[1]);
    // Noone is tested first, so an entry without a sprite condition does not read the player's
    // sprite.
    if (Equal(sprite, QJRValue(kNoone)) || Equal(sprite, DjVariableOf(player, s_djSpriteIndex))) {
      QJRValue sound(entry[2]), priority(entry[3]), radius(entry[4]);
      RValue* pointers[] = {&sound, &priority, &radius};
      QJRValue ignored;
      // The player, scene and emitter checks are left to this function. Its result is dropped, so
      // a sound that could not play is not tried again.
      kzl_Script_dj_criar_som_zarv(self, other, ignored, 3, pointers);
    }
    QJRValue at(i), one(1.0);
    // Removal happens in the shared array, so the global needs no store. The next entry slides
    // into this index and i stays: with A and B pending, removing A at 0 puts B at 0, and B is
    // still counted down once in this call.
    Call(s_djArrayDelete, self, other, {&pending, &at, &one});
  }
  return ReturnUndefined(result);
}

// dj_criar_som_sistema(sound, priority = 85): an interface sound, not
// positioned, at the system volume; its voice.
RValue& kzl_Script_dj_criar_som_sistema(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_dj_criar_som_sistema", 1);
  QJRValue sound(QJArgument(argc, args, 0)), priority = ArgumentOr(argc, args, 1, QJRValue(85.0));
  // Interface sounds take their own gain and skip the camera tests, so they play wherever the view
  // is and also without a camera.
  QJRValue loop(false), gain = Global(s_djUiGain);
  return Return(result, Call(s_djAudioPlay, self, other, {&sound, &priority, &loop, &gain}));
}
