// scr_dj's soundtrack functions: tracks fade in when started and out when
// stopped; a stopped entry stays in msc_array_trilhas (state 2) until
// obj_dj's Alarm 1 finds it silent and removes it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

constexpr double kTrilhaDefaultFadeMs = 500;
constexpr double kTrilhaDefaultPriority = 90;
constexpr int kTrilhaCleanupAlarm = 1;

QJBuiltin s_trilhaPlay("audio_play_sound");
QJBuiltin s_trilhaGain("audio_sound_gain");

QJMemberName s_trilhaList("msc_array_trilhas");
QJMemberName s_trilhaMscGain("msc_gain_global");

void TrilhaFadeTo(CInstance* self, CInstance* other, const RValue& voice, double gain, double milliseconds) {
  QJRValue v(voice), g(gain), t(milliseconds);
  Call(s_trilhaGain, self, other, {&v, &g, &t});
}

bool TrilhaIsFading(const RValue& entry) {
  return Equal(QJRValue(entry)[kTrackState], QJRValue(kTrackFading));
}

void TrilhaMarkFading(QJRValue& entry) { QJArraySet(entry, kTrackState, QJRValue(kTrackFading)); }

bool TrilhaAmong(const QJRValue& asset, const QJRValue& exceptions) {
  for (int i = 0; i < Length(exceptions); ++i)
    if (Equal(asset, exceptions[i])) return true;
  return false;
}

// Clean-up of the faded entries once their fade has had time to end.
void TrilhaArmCleanup(CInstance* self, CInstance* other, double fadeMs) {
  DjSetDirectorAlarm(self, other, kTrilhaCleanupAlarm, TrackCleanupSteps(DjGameSpeed(self, other), fadeMs));
}

}  // namespace

// dj_set_trilha_sonora(music, stop others = true, fade = 500, loop = true,
// priority = 90): starts the track silent and fades it in to the music
// volume; the new voice.
RValue& kzl_Script_dj_set_trilha_sonora(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_dj_set_trilha_sonora", 1);
  QJRValue music(QJArgument(argc, args, 0));
  const bool stopOthers = ArgumentOr(argc, args, 1, QJRValue(true)).asBool();
  QJRValue fade = ArgumentOr(argc, args, 2, QJRValue(kTrilhaDefaultFadeMs));
  QJRValue loop = ArgumentOr(argc, args, 3, QJRValue(true));
  QJRValue priority = ArgumentOr(argc, args, 4, QJRValue(kTrilhaDefaultPriority));
  if (stopOthers) {
    RValue* pointers[] = {&fade};
    QJRValue ignored;
    kzl_Script_dj_stop_all_trilha_sonora(self, other, ignored, 1, pointers);
  }
  frame.Line(2);
  QJRValue silent(0.0);
  const QJRValue voice = Call(s_trilhaPlay, self, other, {&music, &priority, &loop, &silent});
  TrilhaFadeTo(self, other, voice, Global(s_trilhaMscGain).asReal(), fade.asReal());
  QJRValue entry = NewArray(self, other, 3);
  QJArraySet(entry, kTrackVoice, voice);
  QJArraySet(entry, kTrackState, QJRValue(kTrackPlaying));
  QJArraySet(entry, kTrackAsset, music);
  QJRValue list = Global(s_trilhaList);
  QJArraySet(list, Length(list), entry);
  SetGlobal(s_trilhaList, list);
  return Return(result, voice);
}

// dj_stop_all_trilha_sonora(fade = 500, exceptions = []): fades out every
// playing track whose music is not among the exceptions (one music or an
// array of them).
RValue& kzl_Script_dj_stop_all_trilha_sonora(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args) {
  QJStackFrame frame("kzl_Script_dj_stop_all_trilha_sonora", 1);
  const double fade = ArgumentOr(argc, args, 0, QJRValue(kTrilhaDefaultFadeMs)).asReal();
  QJRValue exceptions = ArgumentOr(argc, args, 1, NewArray(self, other, 0));
  if (exceptions.Kind() != VALUE_ARRAY) {
    QJRValue one = NewArray(self, other, 1);
    QJArraySet(one, 0, exceptions);
    exceptions = one;
  }
  QJRValue list = Global(s_trilhaList);
  for (int i = 0; i < Length(list); ++i) {
    QJRValue entry(list[i]);
    if (TrilhaIsFading(entry) || !DjVoicePlaying(self, other, entry[kTrackVoice])) continue;
    if (TrilhaAmong(QJRValue(entry[kTrackAsset]), exceptions)) continue;
    TrilhaFadeTo(self, other, entry[kTrackVoice], 0, fade);
    TrilhaMarkFading(entry);
  }
  frame.Line(2);
  TrilhaArmCleanup(self, other, fade);
  return ReturnUndefined(result);
}

// dj_stop_trilha_sonora(music, voice, fade = 500): fades out the tracks of
// that music or that voice.
RValue& kzl_Script_dj_stop_trilha_sonora(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_dj_stop_trilha_sonora", 1);
  const QJRValue music(QJArgument(argc, args, 0)), voice(QJArgument(argc, args, 1));
  const double fade = ArgumentOr(argc, args, 2, QJRValue(kTrilhaDefaultFadeMs)).asReal();
  QJRValue list = Global(s_trilhaList);
  for (int i = 0; i < Length(list); ++i) {
    QJRValue entry(list[i]);
    if (TrilhaIsFading(entry)) continue;
    if (!Equal(QJRValue(entry[kTrackVoice]), voice) && !Equal(QJRValue(entry[kTrackAsset]), music)) continue;
    if (DjVoicePlaying(self, other, entry[kTrackVoice]))
      TrilhaFadeTo(self, other, entry[kTrackVoice], 0, fade);
    TrilhaMarkFading(entry);
  }
  frame.Line(2);
  TrilhaArmCleanup(self, other, fade);
  return ReturnUndefined(result);
}

// dj_trilha_sonora_is_playing(music): whether the list holds an entry of
// that music not fading out (the list alone: a track that ended by itself
// still counts).
RValue& kzl_Script_dj_trilha_sonora_is_playing(CInstance*, CInstance*, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_dj_trilha_sonora_is_playing", 1);
  const QJRValue music(QJArgument(argc, args, 0));
  const QJRValue list = Global(s_trilhaList);
  for (int i = 0; i < Length(list); ++i) {
    const QJRValue entry(list[i]);
    if (Equal(QJRValue(entry[kTrackAsset]), music) && !TrilhaIsFading(entry))
      return Return(result, QJRValue(true));
  }
  return Return(result, QJRValue(false));
}
