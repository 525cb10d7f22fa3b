// obj_dj's room table (its Room Start event): which soundtracks each room
// starts and stops. Rooms and tracks the game's data does not hold resolve
// to none (DjAsset) and so never match or play.
#include <initializer_list>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"

using namespace game_code;

namespace {

// Picks a room's music by testing the room against one known room after another; the first match
// issues its track calls and ends the search. Tracks start through RoomTracksSet, end through
// RoomTracksStopAll and change loudness through RoomTracksAssetGain, each resolving the track name
// afresh on every call. No playback state is kept here, so the branches that must not restart a
// track ask RoomTracksPlaying first.
constexpr int kRoomTracksBoot = 0;
constexpr double kMenuTrackStartSeconds = 3;

QJBuiltin s_roomTracksGain("audio_sound_gain");
QJBuiltin s_roomTracksTrackPosition("audio_sound_set_track_position");

QJMemberName s_roomTracksCutsceneFile("cutscene_file");

// The director's own variable of that name, which nothing sets: none.
QJRValue RoomTracksUnset() { return QJRValue(double(kNoRoom)); }

QJRValue RoomTracksAsset(CInstance* self, CInstance* other, const char* name) {
  return DjAsset(self, other, name);
}

// Hands back what the script answers, so that a caller can go on to adjust the started track, as
// RoomTracksMenu does.
QJRValue RoomTracksSet(CInstance* self, CInstance* other, const char* music, bool stopOthers,
                       double fadeMs = 500) {
  QJRValue m = RoomTracksAsset(self, other, music), stop(stopOthers), fade(fadeMs);
  RValue* pointers[] = {&m, &stop, &fade};
  QJRValue voice;
  kzl_Script_dj_set_trilha_sonora(self, other, voice, 3, pointers);
  return voice;
}

void RoomTracksStopAll(CInstance* self, CInstance* other, double fadeMs,
                       std::initializer_list<const char*> except = {}) {
  QJRValue fade(fadeMs), exceptions = NewArray(self, other, 0);
  int n = 0;
  // Names fill the array from index 0 in the order given; with no names the script still receives
  // an empty array as its second argument.
  for (const char* name : except) QJArraySet(exceptions, n++, RoomTracksAsset(self, other, name));
  RValue* pointers[] = {&fade, &exceptions};
  QJRValue ignored;
  kzl_Script_dj_stop_all_trilha_sonora(self, other, ignored, 2, pointers);
}

void RoomTracksAssetGain(CInstance* self, CInstance* other, const char* music, double gain,
                         double milliseconds) {
  QJRValue m = RoomTracksAsset(self, other, music), g(gain), t(milliseconds);
  Call(s_roomTracksGain, self, other, {&m, &g, &t});
}

bool RoomTracksPlaying(CInstance* self, CInstance* other, const char* music) {
  QJRValue m = RoomTracksAsset(self, other, music);
  RValue* pointers[] = {&m};
  QJRValue answer;
  kzl_Script_dj_trilha_sonora_is_playing(self, other, answer, 1, pointers);
  return answer.asBool();
}

void RoomTracksCutscene(CInstance* self, CInstance* other) {
  const std::string file = Text(self, other, Global(s_roomTracksCutsceneFile));
  if (file == "cutscene_001_planeta_0.mp4") {
    // The gain drops to 0 in 0 ms before the start, so the track begins silent and the last call
    // raises it to 1 over 500 ms. Starting it first would let it be heard at its earlier gain.
    RoomTracksAssetGain(self, other, "msc_caws_paradise", 0, 0);
    RoomTracksSet(self, other, "msc_caws_paradise", true, 10);
    RoomTracksAssetGain(self, other, "msc_caws_paradise", 1, 500);
  } else if (file == "cutscene_002_planeta_0_1.mp4") {
    RoomTracksSet(self, other, "msc_captura_com_guia", true, 5000);
  } else {
    // Any other file name, an empty one included, ends the music over 50 ms.
    RoomTracksStopAll(self, other, 50);
  }
}

void RoomTracksPlanetZero(CInstance* self, CInstance* other) {
  // A track already playing, for instance from the cutscene, is not started again; only its gain
  // moves.
  if (!RoomTracksPlaying(self, other, "msc_caws_paradise")) {
    RoomTracksAssetGain(self, other, "msc_caws_paradise", 0, 0);
    RoomTracksSet(self, other, "msc_caws_paradise", true, 10);
  }
  // Reached from both cases: a fresh start rises from 0 to 0.25, while a track left at 1 sinks to
  // 0.25, over 2000 ms.
  RoomTracksAssetGain(self, other, "msc_caws_paradise", 0.25, 2000);
  RoomTracksSet(self, other, "msc_ambiente_planeta_0", false);
  RoomTracksStopAll(self, other, 100, {"msc_ambiente_planeta_0", "msc_caws_paradise"});
}

// The menu's music goes on where it plays; otherwise it starts 3 s in.
void RoomTracksMenu(CInstance* self, CInstance* other) {
  if (!RoomTracksPlaying(self, other, "msc_ui")) {
    // The seek needs the voice returned by this start, so it applies to this playback and not to
    // the asset.
    QJRValue voice = RoomTracksSet(self, other, "msc_ui", true, 10), at(kMenuTrackStartSeconds);
    Call(s_roomTracksTrackPosition, self, other, {&voice, &at});
  }
  RoomTracksStopAll(self, other, 100, {"msc_ui"});
}

void RoomTracksPair(CInstance* self, CInstance* other, const char* first, const char* second) {
  // The call that passes true for stopOthers comes first; in the reverse order it would ask for
  // the other track of the pair to stop.
  RoomTracksSet(self, other, first, true);
  RoomTracksSet(self, other, second, false);
}

}  // namespace

namespace game_code {

void DjRoomTracks(CInstance* self, CInstance* other, const QJRValue& room) {
  auto is = [&](const char* name) { return Equal(room, RoomTracksAsset(self, other, name)); };
  // Leaves before any lookup, with whatever is playing untouched.
  if (Equal(room, QJRValue(double(kRoomTracksBoot)))) return;
  if (is("rm_loading")) {
    // Compares two fixed values, not the current room: the stop goes ahead when rm_planeta_0
    // resolves to something other than kNoRoom.
    if (!Equal(RoomTracksUnset(), RoomTracksAsset(self, other, "rm_planeta_0")))
      RoomTracksStopAll(self, other, 500);
    return;
  }
  if (Equal(room, QJRValue(double(kCutsceneRoom)))) return RoomTracksCutscene(self, other);
  if (is("rm_planeta_0")) return RoomTracksPlanetZero(self, other);
  if (is("rm_planeta_1")) {
    // Only this first call asks the others to stop, with a 5000 ms fade; the next two add their
    // tracks beside it with the default 500 ms.
    RoomTracksSet(self, other, "msc_trilha_1", true, 5000);
    RoomTracksSet(self, other, "msc_trilha_2", false);
    RoomTracksSet(self, other, "msc_trilha_3", false);
    return;
  }
  if (is("rm_planeta_2_DEMO")) return RoomTracksPair(self, other, "msc_polar_ambience", "msc_trilha_p2_1");
  if (is("rm_planeta_3")) return RoomTracksPair(self, other, "msc_ambience_jungle", "msc_trilha_p3");
  if (is("rm_planeta_4")) return RoomTracksPair(self, other, "msc_desert_ambient_p4", "msc_trilha_p4");
  if (is("rm_planeta_5")) return RoomTracksPair(self, other, "msc_ambiencia_p5", "msc_trilha_p5");
  if (is("rm_planeta_teste")) return;
  // Both rooms share one handler, so going from one to the other keeps msc_ui running. A room that
  // matches nothing changes nothing.
  if (is("rm_ui_main_menu") || is("rm_ui_configuracao")) RoomTracksMenu(self, other);
}

}  // namespace game_code
