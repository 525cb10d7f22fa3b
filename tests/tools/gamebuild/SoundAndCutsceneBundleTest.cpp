// The sound director and the cutscenes in the started bundle, on the offline
// audio device and the suite's step clock: the boot clip the fixture played,
// the menu tone of room 9 heard in the mix, a second clip that fades it out,
// the skip, a missing clip, and the director's positional sounds and
// soundtracks as the game's code calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Video/VideoPlayer.h"
#include "tests/tools/gamebuild/StartedBundle.h"

RValue& kzl_GlobalScript_scr_dj(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
void kzl_Object_obj_som_PreCreate_0(CInstance* self, CInstance* other);
void kzl_Object_obj_som_Create_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr int kMenuRoom = 9;
constexpr int kCutsceneRoom = 12;
constexpr double kNoone = -4;

QJRValue GlobalValue(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void SetGlobalValue(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
QJRValue Asset(const char* name) { return Builtin("asset_get_index", {name}); }
QJRValue VariableOf(const QJRValue& target, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
  QJRValue value;
  QJKZL_Variable_GetValue(target, QJMemberName(name).Id(), index, &value);
  return value;
}
void SetVariableOf(const QJRValue& target, const char* name, const QJRValue& value,
                   int index = ARRAY_INDEX_NO_INDEX) {
  QJRValue copy(value);
  QJKZL_Variable_SetValue(target, QJMemberName(name).Id(), index, &copy);
}
double DirectorAlarm(int n) { return VariableOf(Asset("obj_dj"), "alarm", n).asReal(); }

// The soundtrack entries of a music asset.
std::vector<QJRValue> TracksOf(const QJRValue& music) {
  std::vector<QJRValue> found;
  const QJRValue list = GlobalValue("msc_array_trilhas");
  for (int i = 0; i < list.pRefArray->m_length; ++i) {
    const QJRValue entry(list[i]);
    if (QJRValue(entry[2]) == music) found.push_back(entry);
  }
  return found;
}

// The loudest sample of `frames` mixed frames.
float Peak(const float* samples, int frames) {
  float peak = 0;
  for (int i = 0; i < frames; ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xFF); }

// An end action that counts its runs and goes to room 9, as the boot's does.
int s_endRuns = 0;
RValue& CountingEnd(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  ++s_endRuns;
  QJRValue room(static_cast<double>(kMenuRoom));
  int index = -1;
  Code_Function_Find("room_goto", &index);
  RValue* args[] = {&room};
  QJKZL_CallLegacyFunction(self, other, result, 1, index, args);
  return result;
}
QJRValue CountingEndAction() {
  QJRValue action;
  QJSetScriptRef(&action, CountingEnd, g_pGlobal);
  return action;
}

// The player commands answer from here while a test holds them: held is the
// command 4 of `heldPlayer` (none: -1).
int s_heldPlayer = -1;
RValue& FakeComandoCheck(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const double player = argc > 0 ? QJRValue(*args[0]).asReal() : -1;
  const double command = argc > 1 ? QJRValue(*args[1]).asReal() : -1;
  RValue_SetBool(&result, player == s_heldPlayer && command == 4);
  return result;
}
struct HeldCommands {
  HeldCommands() : saved(GlobalValue("comando_check")) {
    QJRValue fake;
    QJSetScriptRef(&fake, FakeComandoCheck, g_pGlobal);
    SetGlobalValue("comando_check", fake);
  }
  ~HeldCommands() {
    SetGlobalValue("comando_check", saved);
    s_heldPlayer = -1;
  }
  QJRValue saved;
};

// Steps until the room is `room`. A video opening is given a moment each
// step, and the steps while it opens do not count against the limit: the
// clip opens on a thread of its own, which a loaded machine may keep waiting
// for seconds (at most a minute here).
bool StepUntilRoom(int room, int limit = 600) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int i = 0; i < limit && Current_Room != room;) {
    if (QJVideoGetStatus() == 1 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    else
      ++i;
    StartedBundle::Step();
  }
  return Current_Room == room;
}
// Tests start in room 9, where the boot ends (other tests may have left it).
bool ToMenuRoom() {
  if (Current_Room != kMenuRoom) Builtin("room_goto", {double(kMenuRoom)});
  return StepUntilRoom(kMenuRoom);
}
void StepUntilNoFade() {
  for (int i = 0; i < 200 && StartedBundle::InstanceCount("obj_cutscene_retorno_suave") > 0; ++i)
    StartedBundle::Step();
}

// The boot as the fixture drove it: the clip opens in room 0 at 0.3 of the
// cutscene volume; room 12 comes 5 steps after the video started and the
// loader leaves 2 steps later; the clip shows there in its colour; at its end
// the end action runs once and room 9 starts under the fade, gone 120 steps
// later.
TEST_F(StartedBundle, TheBootPlaysItsClipAndEndsInRoomNineUnderTheFade) {
  EXPECT_NE(console->find("playing asset " + (*folder / "videos" / "boot_intro.mp4").string()),
            std::string::npos)
      << *console;
  EXPECT_DOUBLE_EQ(boot->volume, 0.3);
  const std::vector<BootStep>& steps = boot->steps;
  ASSERT_FALSE(steps.empty());
  size_t started = 0;
  while (started < steps.size() && steps[started].loaderAlarm != 5) ++started;
  ASSERT_LT(started + 7, steps.size());
  for (size_t i = 0; i < started + 5; ++i) ASSERT_EQ(steps[i].room, 0) << i;
  EXPECT_EQ(steps[started + 5].room, kCutsceneRoom);
  EXPECT_EQ(steps[started + 5].videoStatus, 2);
  EXPECT_EQ(steps[started + 5].players, 1);
  EXPECT_EQ(steps[started + 6].loaders, 1);
  EXPECT_EQ(steps[started + 7].loaders, 0);

  ASSERT_EQ(boot->cutscenePixels.size(), 5u);
  const int clip[3] = {0x3C, 0x78, 0xB4};
  for (uint32_t pixel : boot->cutscenePixels)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(Channel(pixel, c), clip[c], 6) << std::hex << pixel;

  size_t menu = started;
  while (menu < steps.size() && steps[menu].room != kMenuRoom) ++menu;
  ASSERT_LT(menu, steps.size());
  EXPECT_EQ(steps[menu].fades, 1);
  EXPECT_EQ(steps[menu].players, 0);
  size_t faded = menu;
  while (faded < steps.size() && steps[faded].fades > 0) ++faded;
  ASSERT_LT(faded, steps.size());
  EXPECT_EQ(faded - menu, 120u);
  for (size_t i = menu; i < steps.size(); ++i) EXPECT_EQ(steps[i].room, kMenuRoom) << i;
  EXPECT_EQ(QJVideoGetStatus(), 0);
}

// Room 9 plays the menu tone: started 3 s into the track, at the music volume
// after its 10 ms fade, heard at the tone's peak, also through the pause.
TEST_F(StartedBundle, RoomNinePlaysTheMenuToneThroughThePause) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  const QJRValue tone = Asset("msc_ui");
  ASSERT_GE(tone.asReal(), 0);
  EXPECT_TRUE(CallGlobal("dj_trilha_sonora_is_playing", {tone}).asBool());
  // A fresh start of the room's track: stopped, cleaned up, and the room
  // started again.
  CallGlobal("dj_stop_all_trilha_sonora", {0.0});
  for (int i = 0; i < 60 && !TracksOf(tone).empty(); ++i) Step();
  ASSERT_TRUE(TracksOf(tone).empty());
  Builtin("room_restart");
  Step();
  const std::vector<QJRValue> tracks = TracksOf(tone);
  ASSERT_EQ(tracks.size(), 1u);
  const QJRValue voice(tracks[0][0]);
  EXPECT_TRUE(Builtin("audio_is_playing", {voice}).asBool());
  const double position = Builtin("audio_sound_get_track_position", {voice}).asReal();
  EXPECT_GE(position, 3.0);
  EXPECT_LT(position, 3.0 + 2.0 * double(kStepMicroseconds) / 1e6);
  // The 10 ms fade-in is over a step later.
  Step();
  EXPECT_NEAR(Builtin("audio_sound_get_gain", {voice}).asReal(), 1.0, 1e-6);
  const float* mixed = Mix(kMixRate / 10);
  ASSERT_NE(mixed, nullptr);
  EXPECT_NEAR(Peak(mixed, kMixRate / 10), 0.5f, 0.025f);

  SetGlobalValue("in_screen_pause", true);
  Step();
  Step();
  EXPECT_TRUE(Global("in_pause_any").asBool());
  EXPECT_EQ(QJRValue(TracksOf(tone)[0][1]).asReal(), 0);
  mixed = Mix(kMixRate / 10);
  EXPECT_NEAR(Peak(mixed, kMixRate / 10), 0.5f, 0.025f);
  SetGlobalValue("in_screen_pause", false);
  Step();
}

// A second clip from room 9 at 60 frames a second: the cutscene room fades
// the tone over 50 ms, its entry leaves with alarm 1 13 steps later and the
// mix falls silent; the clip's end runs the end action once and room 9 starts
// the tone again.
TEST_F(StartedBundle, ASecondClipFadesTheMenuToneAndEndsOnce) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  Builtin("game_set_speed", {60.0, 0.0});
  const QJRValue tone = Asset("msc_ui");
  s_endRuns = 0;
  CallGlobal("cutscene_play", {"boot_intro.mp4", CountingEndAction()});
  ASSERT_TRUE(StepUntilRoom(kCutsceneRoom));
  ASSERT_EQ(TracksOf(tone).size(), 1u);
  EXPECT_EQ(QJRValue(TracksOf(tone)[0][1]).asReal(), 2);
  EXPECT_EQ(DirectorAlarm(1), 13);
  for (int i = 0; i < 12; ++i) Step();
  EXPECT_EQ(TracksOf(tone).size(), 1u);
  Step();
  EXPECT_TRUE(TracksOf(tone).empty());
  const float* mixed = Mix(kMixRate / 10);
  EXPECT_LT(Peak(mixed, kMixRate / 10), 1e-4f);

  ASSERT_TRUE(StepUntilRoom(kMenuRoom));
  EXPECT_EQ(s_endRuns, 1);
  EXPECT_EQ(InstanceCount("obj_cutscene_retorno_suave"), 1);
  StepUntilNoFade();
  EXPECT_EQ(s_endRuns, 1);
  EXPECT_TRUE(CallGlobal("dj_trilha_sonora_is_playing", {tone}).asBool());
  Builtin("game_set_speed", {144.0, 0.0});
}

// Without the clip's file the loader ends the cutscene itself: the end action
// runs once and room 9 starts.
TEST_F(StartedBundle, AMissingClipStillRunsTheEndActionOnce) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  const fs::path clip = *folder / "videos" / "boot_intro.mp4";
  const fs::path aside = *folder / "boot_intro.mp4.aside";
  fs::rename(clip, aside);
  s_endRuns = 0;
  CallGlobal("cutscene_play", {"boot_intro.mp4", CountingEndAction()});
  for (int i = 0; i < 10; ++i) Step();
  fs::rename(aside, clip);
  EXPECT_EQ(s_endRuns, 1);
  EXPECT_EQ(Current_Room, kMenuRoom);
  EXPECT_EQ(InstanceCount("obj_cutscene_load"), 0);
  StepUntilNoFade();
  EXPECT_EQ(s_endRuns, 1);
}

// Holding a skip command counts by the frame-rate multiplier (100 steps at
// 60 frames a second, 50 at 30), player 0 only, and starts over on release;
// the end action runs once and no fade follows a cutscene that asked for none.
TEST_F(StartedBundle, TheSkipTakesAHoldOfPlayerZero) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  // Room 9's feedback introduction takes the held confirm too (its play
  // button leads into the battle): it sleeps, with the buttons that read
  // it, while the skip is counted.
  const char* const feedbackScreen[] = {"obj_controle_tela_ridizado", "obj_botao_ridizado",
                                        "obj_botao_texto_ridizado"};
  for (const char* name : feedbackScreen) Builtin("instance_deactivate_object", {Asset(name)});
  HeldCommands held;
  const double multiplier = Global("fps_multiplicador").asReal();
  SetGlobalValue("cutscene_retorno_suave", false);
  SetGlobalValue("cutscene_acao_no_fim", CountingEndAction());
  const int play = Object_Find("obj_cutscene_play");
  for (const auto& [fps, steps] : {std::pair{1.0, 100}, {2.0, 50}}) {
    SCOPED_TRACE(fps);
    SetGlobalValue("fps_multiplicador", fps);
    s_endRuns = 0;
    const QJRValue player(QJKZL_instance_create(0, 0, play));
    s_heldPlayer = 1;
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_EQ(VariableOf(player, "pular_timer").asReal(), 0);
    s_heldPlayer = 0;
    for (int i = 0; i < steps - 1; ++i) Step();
    EXPECT_EQ(VariableOf(player, "pular_timer").asReal(), (steps - 1) * fps);
    s_heldPlayer = -1;
    Step();
    EXPECT_EQ(VariableOf(player, "pular_timer").asReal(), 0);
    s_heldPlayer = 0;
    for (int i = 0; i < steps - 1; ++i) Step();
    EXPECT_EQ(InstanceCount("obj_cutscene_play"), 1);
    Step();
    EXPECT_EQ(InstanceCount("obj_cutscene_play"), 0);
    EXPECT_EQ(s_endRuns, 1);
    EXPECT_EQ(InstanceCount("obj_cutscene_retorno_suave"), 0);
    s_heldPlayer = -1;
  }
  SetGlobalValue("fps_multiplicador", multiplier);
  SetGlobalValue("cutscene_retorno_suave", true);
  for (const char* name : feedbackScreen) Builtin("instance_activate_object", {Asset(name)});
  ASSERT_TRUE(StepUntilRoom(kMenuRoom));
}

// The volume settings: missing keys read 1, others as written, unclamped.
TEST_F(StartedBundle, TheVolumeSettingsAreReadAsWritten) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  const fs::path settings = *folder / "save" / "config_vexo.ini";
  const std::string kept = ReadText(settings);
  const QJRValue tracks = Global("msc_array_trilhas"), emitter = Global("som_emissor_zarv");
  const auto run = [] {
    CInstance* global = AsInstance(g_pGlobal);
    QJRValue ignored;
    kzl_GlobalScript_scr_dj(global, global, ignored, 0, nullptr);
  };
  run();
  for (const char* name :
       {"som_gain_global", "msc_gain_global", "som_ui_gain_global", "som_cutscene_gain_global"})
    EXPECT_EQ(Global(name).asReal(), 1) << name;
  std::ofstream(settings, std::ios::app) << "[Volume]\nsom=\"1.5\"\nmusica=\"-0.2\"\n";
  run();
  EXPECT_EQ(Global("som_gain_global").asReal(), 1.5);
  EXPECT_EQ(Global("msc_gain_global").asReal(), -0.2);
  EXPECT_EQ(Global("som_ui_gain_global").asReal(), 1);
  std::ofstream(settings, std::ios::trunc) << kept;
  run();
  SetGlobalValue("msc_array_trilhas", tracks);
  SetGlobalValue("som_emissor_zarv", emitter);
}

// Positional sounds around room 9's camera: the reach, one-shots and loops
// out of reach, stopping, offsets and obj_som.
TEST_F(StartedBundle, PositionalSoundsSitInTheWorldAroundTheCamera) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  const QJRValue camera = Asset("obj_camera");
  const double cx = VariableOf(camera, "x").asReal(), cy = VariableOf(camera, "y").asReal();
  const QJRValue silence = Asset("snd_silencio");
  {
    SCOPED_TRACE("reach");
    EXPECT_EQ(CallGlobal("dj_get_falloff_max").asReal(), 1000);
    SetGlobalValue("cam_zoom", 2.0);
    EXPECT_EQ(CallGlobal("dj_get_falloff_max", {500.0}).asReal(), 1000);
    SetGlobalValue("cam_zoom", 1.0);
    EXPECT_FALSE(CallGlobal("dj_check_pos_em_cena", {cx + 1400, cy, 1000.0}).asBool());
    EXPECT_TRUE(CallGlobal("dj_check_pos_em_cena", {cx + 1399, cy, 1000.0}).asBool());
    EXPECT_FALSE(CallGlobal("dj_check_pos_em_cena", {-100000.0, cy, 1e9}).asBool());
    Builtin("instance_deactivate_object", {camera});
    EXPECT_EQ(CallGlobal("dj_get_falloff_max", {500.0}).asReal(), 500);
    EXPECT_FALSE(CallGlobal("dj_check_pos_em_cena", {cx, cy, 1000.0}).asBool());
    Builtin("instance_activate_object", {camera});
  }
  {
    SCOPED_TRACE("out of reach");
    EXPECT_EQ(CallGlobal("dj_criar_som_fixo", {cx + 5000, cy, silence}).asReal(), -1);
    EXPECT_FALSE(Builtin("audio_is_playing", {silence}).asBool());
    const QJRValue index = CallGlobal("dj_criar_som_fixo", {cx + 5000, cy, silence, true});
    const QJRValue entry(Global("som_array_sons_loop")[int(index.asReal())]);
    EXPECT_EQ(QJRValue(entry[0]).asReal(), 0);
    EXPECT_EQ(Global("som_tocando").asReal(), -1);
    EXPECT_EQ(Show(entry), "[0, 0, 1000, " + std::to_string(int(cx + 5000)) + ", " + std::to_string(int(cy)) +
                               ", 10, -4, 0, 0, " + std::to_string(int(QJRValue(entry[9]).asReal())) + "]");
    EXPECT_EQ(CallGlobal("dj_criar_som_fixo", {cx, cy, -1.0, true}).Kind(), VALUE_UNDEFINED);
    // A scene check with the sound out of reach leaves sound 0 alone.
    const QJRValue near = CallGlobal("dj_criar_som_fixo", {cx, cy, silence, true, 10.0, 1000.0});
    ASSERT_TRUE(Builtin("audio_is_playing", {silence}).asBool());
    SetVariableOf(Asset("obj_dj"), "alarm", 1.0, 0);
    Step();
    EXPECT_TRUE(Builtin("audio_is_playing", {silence}).asBool());
    for (int stop = 0; stop < 2; ++stop) CallGlobal("dj_parar_som_em_loop", {index});
    CallGlobal("dj_parar_som_em_loop", {near});
    CallGlobal("dj_parar_som_em_loop", {99999.0});
    EXPECT_EQ(Show(QJRValue(Global("som_array_sons_loop")[int(index.asReal())])),
              "[-4, -4, 0, -100000, -100000, 0, -4, 0, 0, -4]");
    EXPECT_FALSE(Builtin("audio_is_playing", {silence}).asBool());
  }
  {
    SCOPED_TRACE("offset and following");
    const QJRValue marker(QJKZL_instance_create(100, 100, Object_Find("obj_camera_ponto_de_zoom")));
    const QJRValue index = CallGlobal("dj_criar_som_movel", {marker, silence, 32.0, 90.0});
    QJRValue entry(Global("som_array_sons_loop")[int(index.asReal())]);
    EXPECT_NEAR(QJRValue(entry[3]).asReal(), 100, 1e-9);
    EXPECT_NEAR(QJRValue(entry[4]).asReal(), 68, 1e-9);
    // Out of reach it keeps its last place while its instance moves on.
    SetVariableOf(Asset("obj_dj"), "alarm", 1.0, 0);
    Step();
    EXPECT_EQ(QJRValue(QJRValue(Global("som_array_sons_loop")[int(index.asReal())])[0]).asReal(), kNoone);
    SetVariableOf(marker, "x", 300.0);
    Step();
    entry = Global("som_array_sons_loop")[int(index.asReal())];
    EXPECT_NEAR(QJRValue(entry[3]).asReal(), 100, 1e-9);
    Builtin("instance_destroy", {marker});
    Step();
    EXPECT_NEAR(QJRValue(QJRValue(Global("som_array_sons_loop")[int(index.asReal())])[3]).asReal(), 100,
                1e-9);
  }
  {
    SCOPED_TRACE("obj_som");
    const int length = Global("som_array_sons_loop").pRefArray->m_length;
    // Its default sound names nothing in the game's data: no entry.
    QJKZL_instance_create(float(cx), float(cy), Object_Find("obj_som"));
    EXPECT_EQ(InstanceCount("obj_som"), 0);
    EXPECT_EQ(Global("som_array_sons_loop").pRefArray->m_length, length);
    // Its other defaults with a sound given: a looping entry of priority 10
    // and radius 1000, and the instance gone.
    const int host = QJKZL_instance_create(float(cx), float(cy), Object_Find("obj_camera_ponto_de_zoom"));
    CInstance* instance = CInstance::Find(host);
    ASSERT_NE(instance, nullptr);
    kzl_Object_obj_som_PreCreate_0(instance, instance);
    SetVariableOf(QJRValue(host), "som_asset", silence);
    kzl_Object_obj_som_Create_0(instance, instance);
    EXPECT_FALSE(Builtin("instance_exists", {host}).asBool());
    const QJRValue entry(Global("som_array_sons_loop")[length]);
    EXPECT_EQ(QJRValue(entry[5]).asReal(), 10);
    EXPECT_EQ(QJRValue(entry[2]).asReal(), 1000);
    EXPECT_TRUE(Builtin("audio_is_playing", {QJRValue(entry[0])}).asBool());
  }
  {
    SCOPED_TRACE("room end");
    Builtin("room_goto", {2.0});
    Step();
    EXPECT_EQ(Global("som_array_sons_loop").pRefArray->m_length, 0);
    EXPECT_FALSE(Builtin("audio_is_playing", {silence}).asBool());
    Builtin("room_goto", {double(kMenuRoom)});
    Step();
  }
}

// Player sounds: an array's sounds each chosen about a third of the time, an
// empty array nothing; delayed ones count down once a step and play at or
// below 0.
TEST_F(StartedBundle, PlayerSoundsChooseAndWait) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  const QJRValue silence = Asset("snd_silencio"), tone = Asset("msc_ui");
  EXPECT_EQ(CallGlobal("dj_criar_som_zarv", {silence}).asReal(), -1);
  const QJRValue camera = Asset("obj_camera");
  const int player =
      QJKZL_instance_create(float(VariableOf(camera, "x").asReal()), float(VariableOf(camera, "y").asReal()),
                            Object_Find("obj_player_peleja"));
  QJRValue sounds = Builtin("array_create", {3.0, silence});
  QJArraySet(sounds, 1, tone);
  QJArraySet(sounds, 2, Asset("snd_silencio"));
  int tones = 0;
  for (int i = 0; i < 300; ++i) {
    const QJRValue voice = CallGlobal("dj_criar_som_zarv", {sounds});
    ASSERT_GT(voice.asReal(), 0);
    tones += QJRValue(Builtin("audio_sound_get_asset", {voice})) == tone;
    Builtin("audio_stop_sound", {voice});
  }
  EXPECT_GT(tones, 60);
  EXPECT_LT(tones, 140);
  EXPECT_EQ(CallGlobal("dj_criar_som_zarv", {Builtin("array_create", {0.0})}).asReal(), kNoone);

  const auto pending = [] { return Global("sons_delay_zarv").pRefArray->m_length; };
  CallGlobal("dj_criar_som_zarv_delay", {3.0, silence});
  CallGlobal("dj_criar_som_zarv_delay", {1.0, silence});
  CallGlobal("dj_criar_som_zarv_delay", {0.0, silence});
  CallGlobal("dj_criar_som_zarv_delay", {1.0, silence, 999.0});
  Step();
  EXPECT_EQ(Show(Global("sons_delay_zarv")), "[[2, -4, 0, 95, 1000]]");
  Step();
  Step();
  EXPECT_EQ(pending(), 0);
  Builtin("instance_destroy", {player});
  Builtin("audio_stop_sound", {silence});
}

// The director's soundtracks: the clean-up alarm after a stop, exceptions,
// unknown tracks, the pause, the listener and the debug keys' volume.
TEST_F(StartedBundle, TheDirectorKeepsTheSoundtracksAndTheListener) {
  OnStepClock clock;
  ASSERT_TRUE(ToMenuRoom());
  Builtin("game_set_speed", {60.0, 0.0});
  const QJRValue tone = Asset("msc_ui"), silence = Asset("snd_silencio");
  {
    SCOPED_TRACE("clean-up alarm");
    const QJRValue other = CallGlobal("dj_set_trilha_sonora", {silence, false, 0.0, true});
    CallGlobal("dj_stop_all_trilha_sonora", {100.0, tone});
    EXPECT_EQ(DirectorAlarm(1), 16);
    EXPECT_EQ(QJRValue(TracksOf(tone)[0][1]).asReal(), 0);
    EXPECT_EQ(QJRValue(TracksOf(silence)[0][1]).asReal(), 2);
    CallGlobal("dj_stop_trilha_sonora", {-1.0, 123456.0});
    EXPECT_EQ(DirectorAlarm(1), 40);
    EXPECT_EQ(TracksOf(silence).size(), 1u);
    // Still audible when alarm 1 comes: looked at again 15 steps later.
    const QJRValue slow = CallGlobal("dj_set_trilha_sonora", {silence, false, 0.0, true});
    CallGlobal("dj_stop_trilha_sonora", {-1.0, slow, 60000.0});
    SetVariableOf(Asset("obj_dj"), "alarm", 1.0, 1);
    Step();
    EXPECT_EQ(DirectorAlarm(1), 15);
    Builtin("audio_stop_sound", {slow});
    Builtin("audio_stop_sound", {other});
    SetVariableOf(Asset("obj_dj"), "alarm", 1.0, 1);
    Step();
    EXPECT_TRUE(TracksOf(silence).empty());
  }
  {
    SCOPED_TRACE("pause");
    SetGlobalValue("in_screen_pause", true);
    Step();
    const QJRValue voice = CallGlobal("dj_set_trilha_sonora", {silence, false, 0.0, true});
    EXPECT_EQ(QJRValue(TracksOf(silence)[0][1]).asReal(), 0);
    Step();
    EXPECT_EQ(QJRValue(TracksOf(silence)[0][1]).asReal(), 1);
    EXPECT_EQ(QJRValue(TracksOf(tone)[0][1]).asReal(), 0);
    SetGlobalValue("in_screen_pause", false);
    Step();
    Step();
    EXPECT_EQ(QJRValue(TracksOf(silence)[0][1]).asReal(), 0);
    CallGlobal("dj_stop_trilha_sonora", {silence, voice, 0.0});
  }
  {
    SCOPED_TRACE("listener");
    const QJRValue camera = Asset("obj_camera");
    SetVariableOf(camera, "cam_angle", 90.0);
    Step();
    const QJRValue map = Builtin("audio_listener_get_data", {0.0});
    EXPECT_NEAR(Builtin("ds_map_find_value", {map, "up_x"}).asReal(), 1, 1e-6);
    EXPECT_NEAR(Builtin("ds_map_find_value", {map, "up_y"}).asReal(), 0, 1e-6);
    EXPECT_NEAR(Builtin("ds_map_find_value", {map, "x"}).asReal(), VariableOf(camera, "x").asReal(), 1e-3);
    Builtin("ds_map_destroy", {map});
    SetVariableOf(camera, "cam_angle", 0.0);
  }
  {
    SCOPED_TRACE("debug keys");
    const QJRValue camera = Asset("obj_camera");
    const QJRValue index =
        CallGlobal("dj_criar_som_fixo", {VariableOf(camera, "x"), VariableOf(camera, "y"), silence, true});
    const QJRValue voice(QJRValue(GlobalValue("som_array_sons_loop")[int(index.asReal())])[0]);
    ASSERT_TRUE(Builtin("audio_is_playing", {voice}).asBool());
    SetGlobalValue("som_debug", true);
    SetGlobalValue("som_gain_global", 0.995);
    Builtin("keyboard_key_press", {double('S')});
    Builtin("keyboard_key_press", {38.0});
    Step();
    EXPECT_NEAR(GlobalValue("som_gain_global").asReal(), 1.005, 1e-9);
    Step();
    EXPECT_NEAR(GlobalValue("som_gain_global").asReal(), 1.005, 1e-9);
    EXPECT_NEAR(Builtin("audio_sound_get_gain", {voice}).asReal(), 1.005, 1e-6);
    Builtin("keyboard_key_release", {double('S')});
    Builtin("keyboard_key_release", {38.0});
    SetGlobalValue("som_debug", false);
    SetGlobalValue("som_gain_global", 1.0);
    CallGlobal("dj_parar_som_em_loop", {index});
  }
  Builtin("game_set_speed", {144.0, 0.0});
}

}  // namespace
