// What the world's sound director and cutscene scripts declare for other
// folders and for one another: the functions of scr_dj and scr_cutscenes
// (bound to their global names when those file-level scripts run at
// start-up), the names the game's data leaves unbound, and the helpers their
// object files share.
#pragma once

#include "Files/Code/GameCodeApi.h"

#define WORLD_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// scr_dj: positional, player and system sounds.
WORLD_SCRIPT(kzl_Script_dj_get_falloff_max);
WORLD_SCRIPT(kzl_Script_dj_check_pos_em_cena);
WORLD_SCRIPT(kzl_Script_dj_criar_som_fixo);
WORLD_SCRIPT(kzl_Script_dj_criar_som_movel);
WORLD_SCRIPT(kzl_Script_dj_parar_som_em_loop);
WORLD_SCRIPT(kzl_Script_dj_criar_som_zarv);
WORLD_SCRIPT(kzl_Script_dj_criar_som_zarv_delay);
WORLD_SCRIPT(kzl_Script_dj_criar_som_zarv_delay_step);
WORLD_SCRIPT(kzl_Script_dj_criar_som_sistema);
// scr_dj: soundtracks.
WORLD_SCRIPT(kzl_Script_dj_set_trilha_sonora);
WORLD_SCRIPT(kzl_Script_dj_stop_all_trilha_sonora);
WORLD_SCRIPT(kzl_Script_dj_stop_trilha_sonora);
WORLD_SCRIPT(kzl_Script_dj_trilha_sonora_is_playing);
// scr_cutscenes.
WORLD_SCRIPT(kzl_Script_cutscene_play);
WORLD_SCRIPT(kzl_Script_draw_surface_aspect_fit);

#undef WORLD_SCRIPT

namespace game_code {

inline constexpr double kNoone = -4;
inline constexpr int kNoRoom = -1;
// The room the cutscene loader moves into.
inline constexpr int kCutsceneRoom = 12;

// The value a name of the director's code stands for. The game's data leaves
// several unbound; they go through one table (the pause flag is
// in_pause_any, the main menu is the feedback introduction, the player is
// the battle character) and any other name is whatever asset of that name
// the data holds, else none (-1): no room, asset or instance.
QJRValue DjAsset(CInstance* self, CInstance* other, const char* name);
// The pause flag the director obeys.
bool DjPaused();

// Ids of a positional entry's cells and of a soundtrack entry's.
enum SoundCell {
  kCellVoice,
  kCellSound,
  kCellRadius,
  kCellX,
  kCellY,
  kCellPriority,
  kCellFollow,
  kCellLength,
  kCellDirection,
  kCellEmitter,
  kSoundCells
};
enum TrackCell { kTrackVoice, kTrackState, kTrackAsset };
// A soundtrack's state: playing, paused with the game, fading out.
inline constexpr double kTrackPlaying = 0;
inline constexpr double kTrackPaused = 1;
inline constexpr double kTrackFading = 2;

// A voice worth asking the audio library about: a cell that never held a
// voice holds 0 or -1 (or noone), and 0 would name every voice of sound 0.
bool DjIsVoice(const RValue& cell);
bool DjVoicePlaying(CInstance* self, CInstance* other, const RValue& voice);
bool DjEmitterExists(CInstance* self, CInstance* other, const RValue& emitter);
// The emitter's falloff (reference, maximum, factor) and position (x, y, 0).
void DjEmitterFalloff(CInstance* self, CInstance* other, const RValue& emitter, double maximum);
void DjEmitterPosition(CInstance* self, CInstance* other, const RValue& emitter, double x, double y);
QJRValue DjPlayOn(CInstance* self, CInstance* other, const RValue& emitter, const RValue& sound, bool loop,
                  const RValue& priority, const RValue& gain);
void DjStopVoice(CInstance* self, CInstance* other, const RValue& voice);
// The camera object's instance position, when one exists.
bool DjCameraPosition(CInstance* self, CInstance* other, double& x, double& y);
double DjFalloffMax(CInstance* self, CInstance* other, double radius);
// An instance variable of an instance or object (its first instance).
QJRValue DjVariableOf(const RValue& target, QJMemberName& name);
bool DjInstanceExists(CInstance* self, CInstance* other, const RValue& target);
// The game speed in frames a second.
double DjGameSpeed(CInstance* self, CInstance* other);
// Alarm `n` of the director object (of every instance of it), when one exists.
void DjSetDirectorAlarm(CInstance* self, CInstance* other, int n, double steps);

// obj_dj's Room Start: the soundtracks of the room that starts.
void DjRoomTracks(CInstance* self, CInstance* other, const QJRValue& room);

// The end of a cutscene, from its player or from its loader: the video
// closed, the fade made when asked for, the end action run, `self` destroyed.
void CutsceneEnd(CInstance* self, CInstance* other);

}  // namespace game_code
