// The bundle make_game builds from game/data, started in this process by the
// runner linked with the game's code: the fixture every test program of the
// bundle shares (one suite, so the game is built and started once), and the
// calls tests make into the started game.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/GLUnreadFrames.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Video/VideoPlayer.h"
#include "Platform/Timing.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/graphics/RecordingWindow.h"
#include "tests/common/opengl/GLHarness.h"
#include "tests/tools/gamebuild/SharedBundle.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/IndexMap.h"

namespace game_bundle_test {

namespace fs = std::filesystem;


class StepClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

// The game's step on the test clock: 16667 us a step.
inline constexpr int64_t kStepMicroseconds = 16667;
// The offline device's rate; a step's worth of frames is mixed each step.
inline constexpr int kMixRate = 48000;
inline constexpr int kMixFramesPerStep = kMixRate * kStepMicroseconds / 1000000;

// One pixel of the application surface (0xAABBGGRR as read back).
inline uint32_t SurfacePixel(int x, int y) {
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, x, y, 1, 1);
  if (bitmap == nullptr) return 0;
  int stride = 0;
  uint32_t pixel = 0;
  std::memcpy(&pixel, bitmap->LockBits(0, nullptr, &stride), 4);
  bitmap->UnlockBits();
  delete bitmap;
  return pixel;
}

// What one step of the boot left: the room, the cutscene's instances, the
// video, the loader's alarm 0 (-1 without a loader).
struct BootStep {
  int room = -1;
  int loaders = 0, players = 0, fades = 0;
  double videoStatus = 0;
  double loaderAlarm = -1;
};
// The boot as the fixture drove it, step by step from room 0 to room 9 and
// until the fade is gone; the video's volume as the loader set it; and the
// application surface's centre and four corners some steps into the
// cutscene room.
struct BootRecord {
  std::vector<BootStep> steps;
  double volume = -1;
  std::vector<uint32_t> cutscenePixels;
};

// Clears the application surface whole when it holds pixels that were not
// drawn (defined below).
inline void ClearUndrawnSurfaces();

inline std::vector<std::string> CompiledNames() {
  std::vector<std::string> names;
  gamebuild::ReadCompiledNames(GAME_CODE_NAMES, names);
  return names;
}

// The game built and started once for the suite; Quit at the end.
class StartedBundle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("game_bundle_" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    summary = new gamebuild::BuildSummary;
    // The test entries share one build of the game (see SharedBundle.h).
    std::string problem;
    if (!CopyOrBuildBundle(*folder, *summary, problem)) {
      console = new std::string(problem);
      return;
    }
    manifest::Problems readProblems;
    assigned = new manifest::AssignedManifest;
    m = new manifest::Manifest;
    manifest::LoadCheckedManifest(kGameData, *m, *assigned, readProblems);
    // Shaders compile as the file loads: on Mesa's software renderer here.
    const char* why = nullptr;
    if (!GLHarness_InstallBackEnd(&why)) {
      console = new std::string(std::string("no OpenGL context: ") + (why ? why : ""));
      return;
    }
    FillSaveArea();
    // Sound on the offline device the tests mix block by block.
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, kMixRate); });
    clock = new StepClock;
    // A window of the project's size, as the desktop shell would open it
    // (the null window of a headless run has no size).
    window = new RecordingWindow;
    window->width = m->project.width;
    window->height = m->project.height;
    PlatformWindow_Set(window);
    {
      runner_test::ConsoleCapture capture;
      ProcessCommandLine(("-game \"" + (*folder / "game.ios").string() + "\" -headless").c_str());
      started = Init() && BeginToEnd() && BeginToEnd();
      console = new std::string(capture.Text());
    }
    boot = new BootRecord;
    if (started) {
      // The other tests run on the system clock, or install their own.
      OnStepClock onClock;
      DropFrames();
      DriveBoot();
      framesDropped = false;
      GLUnread_Allow(false);
    }
    if (started) SnapshotBoot();
    // Tests install clocks that move only when slept; a frame wait that
    // spins out a margin on such a clock never ends. On the system clock
    // no test needs the margin's precision.
    Timing_SetSleepMargin(0);
  }
  // Globals whose state when the boot ended tests check, shown (as Show
  // writes them) before any test can change them.
  static inline const char* const kBootSnapshot[] = {"itens_atributos_valor_final",
                                                     "modificadores_atributos_valor_final",
                                                     "efeitos_temp_atributos_valor_final"};
  // The filter parameters of the rooms' effect layers as the file gave them:
  // a running room shares its template's effect, so a room a test has played
  // keeps what its controllers set there.
  struct BootEffect {
    int room;
    const char* layer;
    const char* parameter;
  };
  static inline const BootEffect kBootEffects[] = {{3, "Efeito_Blur", "g_LinearBlurVector"},
                                                   {3, "Efeito_Distorcao", "g_DistortOffset"},
                                                   {3, "Efeito_Distorcao", "g_DistortRadius"},
                                                   {6, "Blur_UI", "g_Radius"},
                                                   {7, "Blur_UI", "g_Radius"}};
  static std::string BootEffectKey(const BootEffect& e) {
    return "fx " + std::to_string(e.room) + " " + e.layer + " " + e.parameter;
  }
  static void SnapshotBoot();

 public:
  // The suite's test clock for the running test (back to the system clock
  // at the end of the scope).
  // The frame pacing sleeps on it rather than spinning out its last
  // milliseconds, which a clock that only steps would never end.
  struct OnStepClock {
    OnStepClock() : margin(Timing_GetSleepMargin()) {
      Timing_SetClock(clock);
      Timing_Init();
      Timing_SetSleepMargin(0);
      // The audio library's fades follow the same clock.
      qjal::clock::set_source([] { return clock->now * 1000; });
    }
    ~OnStepClock() {
      qjal::clock::set_source(nullptr);
      Timing_SetClock(nullptr);
      Timing_Init();
      Timing_SetSleepMargin(margin);
    }
    int32_t margin;
    OnStepClock(const OnStepClock&) = delete;
    OnStepClock& operator=(const OnStepClock&) = delete;
  };
  // One step of the game on the test clock, with its sound mixed.
  static void Step() {
    clock->now += kStepMicroseconds;
    MainLoop_Process();
    Mix();
  }
  static const float* Mix(int frames = kMixFramesPerStep) {
    auto* device = static_cast<ALCdevice_offline*>(QJAL_DeviceGetPtr());
    return device != nullptr ? device->Render(frames) : nullptr;
  }
  static int InstanceCount(const char* object) {
    return QJKZL_instance_number(nullptr, nullptr, Object_Find(object));
  }
  // The boot plays its clip in the cutscene room and ends in room 9; the
  // fixture drives it there (and until the fade is gone) so that every test
  // starts where a player's boot ends. The video decodes on a thread of its
  // own: while it opens, the steps leave it a moment.
  static void DriveBoot() {
    const int loader = Object_Find("obj_cutscene_load");
    boot->volume = QJVideoGetVolume();
    int inCutsceneRoom = 0;
    for (int i = 0; i < 3000; ++i) {
      if (QJVideoGetStatus() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Step();
      BootStep step;
      step.room = Current_Room;
      step.loaders = InstanceCount("obj_cutscene_load");
      step.players = InstanceCount("obj_cutscene_play");
      step.fades = InstanceCount("obj_cutscene_retorno_suave");
      step.videoStatus = QJVideoGetStatus();
      if (step.loaders > 0) {
        QJRValue alarm;
        QJRValue object(loader);
        QJKZL_Variable_GetValue(object, QJMemberName("alarm").Id(), 0, &alarm);
        step.loaderAlarm = alarm.asReal();
      }
      boot->steps.push_back(step);
      if (step.room == kCutsceneRoomIndex && ++inCutsceneRoom == kPixelStepInCutscene) {
        const int w = GR_Surface_Get_Width(g_ApplicationSurface),
                  h = GR_Surface_Get_Height(g_ApplicationSurface);
        for (const auto& [x, y] : {std::pair{w / 2, h / 2}, {2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}})
          boot->cutscenePixels.push_back(SurfacePixel(x, y));
        // Pixels that were not drawn are no record of the clip.
        if (GLUnread_ReadFailed()) boot->cutscenePixels.clear();
        DropFrames();
      }
      // Only the frame the pixels are read from is drawn.
      if (step.room == kCutsceneRoomIndex && inCutsceneRoom == kPixelStepInCutscene - 1) DrawFrames();
      if (step.room == 9 && step.fades == 0 && step.loaders == 0) break;
    }
  }
  static constexpr int kCutsceneRoomIndex = 12;
  static constexpr int kPixelStepInCutscene = 10;

 protected:
  // The settings choose 144 frames a second, the 1k texture groups and
  // Portuguese, and bind J alone to command 0 of the whole keyboard; the save
  // holds player 1's character and the armourer's status (player 0 keeps
  // "PE000", the one row the content table has, so battles can start).
  static void FillSaveArea() {
    const fs::path save = *folder / "save";
    fs::create_directories(save / "zKlemts");
    LoadSave::SetSaveDirectory(save.string());
    std::ofstream(save / "config_vexo.ini")
        << "[fps]\nfps=\"144.000000\"\n[texture_size]\ntexture_size=\"0.000000\"\n[idioma]\nidioma=\"pt\"\n"
           "[COMANDOS]\nteclado_inteiro_0=\"74||\"\n";
    const std::vector<uint8_t> bytes = game_cipher::EncodeFile(
        game_cipher::SaveKey(),
        "[personagem]\npersonagem_jogador_1=\"PE001\"\n[npc_status]\nARMEIRA=\"0.000000\"\n");
    std::ofstream(save / "zKlemts" / "memory_card_01.zklemt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static void TearDownTestSuite() {
    // As the shell ends a game: the room's instances get their Clean Up
    // events while the built-ins they call are still there.
    if (started) {
      Run_EndGame();
      Quit();
    }
    SetPlatformOutputOpener(nullptr);
    delete clock;
    delete boot;
    LoadSave::SetSaveDirectory("");
    // A boot that failed after the load never ran the finalisers; its
    // shader records would count as leaks.
    Shader_Quit();
    GLHarness_RemoveBackEnd();
    PlatformWindow_Set(nullptr);
    delete window;
    fs::remove_all(*folder);
    delete folder;
    delete console;
    delete summary;
    delete m;
    delete assigned;
    delete atBoot;
  }
  // Nobody sees the window, and no target is looked at unless a case reads
  // its pixels: as in a headless run, the frames a case steps are not drawn
  // unless it says it reads them (DrawFrames). What the case draws itself,
  // through a built-in or a function of the game it calls, is drawn (see
  // Builtin). A read of pixels left undrawn fails rather than answer stale
  // ones, and fails the case; the next case drops frames again.
  void SetUp() override {
    ASSERT_TRUE(started) << *console;
    GLUnread_Resume();
    DropFrames();
  }
  void TearDown() override {
    framesDropped = false;
    GLUnread_Allow(false);
    EXPECT_FALSE(GLUnread_ReadFailed())
        << "the case read pixels of frames it did not draw: it calls DrawFrames() before the steps it reads";
  }

 public:
  // The frames from here to the case's end (or to DropFrames) are drawn.
  // A room need not clear the application surface, and the game keeps
  // surfaces of its own across frames (the feedback ring), so after dropped
  // frames they hold pixels that were not drawn: each starts again cleared
  // whole to transparent black (as a new one starts), so that a pixel the
  // case reads shows what its own frames drew there, or that black, never a
  // pixel that was not drawn.
  // RUNNER_DRAW_EVERY_FRAME set in the environment draws every frame, as a
  // shown game would (to tell a fault of dropping from one of the case, or
  // to time the suite both ways).
  static void DrawFrames() {
    framesDropped = false;
    GLUnread_Allow(false);
    ClearUndrawnSurfaces();
  }
  static void DropFrames() {
    framesDropped = std::getenv("RUNNER_DRAW_EVERY_FRAME") == nullptr;
    GLUnread_Allow(framesDropped);
  }
  // Whether the frames the case steps are dropped.
  static inline bool framesDropped = false;

 protected:
  static QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

  static inline fs::path* folder = nullptr;
  static inline std::string* console = nullptr;
  static inline gamebuild::BuildSummary* summary = nullptr;
  static inline manifest::Manifest* m = nullptr;
  static inline manifest::AssignedManifest* assigned = nullptr;
  static inline RecordingWindow* window = nullptr;
  static inline bool started = false;
  static inline std::map<std::string, std::string>* atBoot = nullptr;
  static inline StepClock* clock = nullptr;
  static inline BootRecord* boot = nullptr;
};

// The frames stepped or drawn while it lives are drawn (see DrawFrames).
class FramesDrawn {
 public:
  FramesDrawn() : m_dropping(StartedBundle::framesDropped) { StartedBundle::DrawFrames(); }
  ~FramesDrawn() {
    if (m_dropping) StartedBundle::DropFrames();
  }
  FramesDrawn(const FramesDrawn&) = delete;
  FramesDrawn& operator=(const FramesDrawn&) = delete;

 private:
  bool m_dropping;
};

// While it lives, what is drawn is drawn, whether or not the case's frames
// are dropped: the case draws it to read it.
class OwnDrawing {
 public:
  OwnDrawing() { GLUnread_Allow(false); }
  ~OwnDrawing() { GLUnread_Allow(StartedBundle::framesDropped); }
  OwnDrawing(const OwnDrawing&) = delete;
  OwnDrawing& operator=(const OwnDrawing&) = delete;
};

// A built-in called as compiled code calls it, with the global object as self.
inline QJRValue Builtin(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  int id = -1;
  EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
  QJRValue result;
  CInstance* global = AsInstance(g_pGlobal);
  OwnDrawing own;
  QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), id, pointers.data());
  return result;
}

// A global function called by its global name, as the game calls it (self:
// the global object unless given).
inline QJRValue CallGlobal(const char* name, std::initializer_list<QJRValue> arguments = {},
                           CInstance* self = nullptr) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  if (self == nullptr) self = AsInstance(g_pGlobal);
  QJRValue result;
  OwnDrawing own;
  QJKZL_CallMethod(self, self, result, int(pointers.size()), &method, pointers.data());
  return result;
}

inline void ClearUndrawnSurfaces() {
  const int count = GR_Surface_Count();
  for (int id = 0, found = 0; found < count && id < (1 << 20); ++id) {
    if (!GR_Surface_Exists(id)) continue;
    ++found;
    Texture* texture = GR_Texture_Get_Surface(GR_Surface_Get_Texture(id));
    if (texture == nullptr || !GLUnread_TargetUndrawn(texture)) continue;
    Builtin("surface_set_target", {double(id)});
    Builtin("draw_clear_alpha", {0.0, 0.0});
    Builtin("surface_reset_target");
    EXPECT_FALSE(GLUnread_TargetUndrawn(texture)) << "surface " << id << " was not cleared whole";
  }
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The runner program on the built bundle, headless, with its save area in
// `dataHome`, until it enters the main loop.
inline runner_test::RunResult RunGame(const fs::path& dataHome, const fs::path& bundle) {
  return runner_test::RunProgram("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                                     dataHome.string() + "' " + RUNNER_GAME_EXE + " -game '" +
                                     (bundle / "game.ios").string() + "' -headless",
                                 "Entering main loop.", 120);
}

inline void SetTextureSize(double size) {
  QJMemberSet(g_pGlobal, QJMemberName("ram_texture_size").Id(), QJRValue(size));
}

// The GUI follows the application surface, which the camera fits to the view
// (2560 x 1440 in the 1920 x 1080 window). A test that speaks in window
// pixels makes the GUI the window's size while it runs.
struct GuiOfTheWindow {
  GuiOfTheWindow() { Builtin("display_set_gui_size", {1920.0, 1080.0}); }
  ~GuiOfTheWindow() { Builtin("display_set_gui_size", {-1.0, -1.0}); }
  GuiOfTheWindow(const GuiOfTheWindow&) = delete;
  GuiOfTheWindow& operator=(const GuiOfTheWindow&) = delete;
};

// The planning room shows its tutorial at a battle's first turn, and the
// tutorial's popup blocks every other widget for its first seconds. A test
// of those widgets that enters the room at turn 0 takes it away at once:
// the tutorial gone, no popup open and nothing focused, as the controller
// starts.
inline void DismissPlanningTutorial() {
  const QJRValue tutorial = Builtin("asset_get_index", {"obj_tutorial_planejamento_inicio"});
  if (!Builtin("instance_exists", {tutorial}).asBool()) return;
  Builtin("instance_destroy", {tutorial});
  const QJRValue controller = Builtin("asset_get_index", {"obj_planejamento_controller"});
  Builtin("variable_instance_set", {controller, "em_popup_de", -4.0});
  Builtin("variable_instance_set", {controller, "botao_selecionado", 0.0});
}

// A planning phase keeps the battle room (index 3) for the way back. A test
// that leaves planning for another room drops the kept room: it is entered
// once as an ordinary room and left for `back`, each a step of `step`, so
// the next entry into the battle room starts a new battle rather than
// resuming the kept one.
template <typename Step>
void DropKeptBattleRoom(int back, Step&& step) {
  constexpr int kBattleRoomIndex = 3;
  if (Run_Room_List.size() <= size_t(kBattleRoomIndex) || Run_Room_List[kBattleRoomIndex] == nullptr) return;
  Run_Room_List[kBattleRoomIndex]->m_persistent = false;
  if (Current_Room == kBattleRoomIndex) return;
  Builtin("room_goto", {double(kBattleRoomIndex)});
  step();
  Builtin("room_goto", {double(back)});
  step();
}

// A number as a whole number, an array as [a, b, ...].
inline std::string Show(const RValue& value) {
  if (value.Kind() != VALUE_ARRAY) return std::to_string(int(REAL_RValue_Ex(&value)));
  std::string text = "[";
  for (int i = 0; i < value.pRefArray->m_length; ++i)
    text += (i > 0 ? ", " : "") + Show(value.pRefArray->m_Array[i]);
  return text + "]";
}

// The index the built file gives a sprite asset, from its index map (-2
// when the map has no such name).
inline int SpriteIndexIn(const manifest::AssignedManifest& assigned, const std::string& name) {
  const manifest::JsonValue map = manifest::IndexMapJson(assigned);
  const manifest::JsonValue* sprites = map.Find("sprites");
  const manifest::JsonValue* index = sprites != nullptr ? sprites->Find(name) : nullptr;
  EXPECT_NE(index, nullptr) << name;
  return index != nullptr ? int(index->AsDouble()) : -2;
}

// A real as %g writes it, an array of them in brackets, anything else by
// its kind.
inline std::string ShowExactly(const RValue& value) {
  if (value.Kind() == VALUE_ARRAY) {
    std::string text = "[";
    for (int i = 0; i < value.pRefArray->m_length; ++i)
      text += (i > 0 ? ", " : "") + ShowExactly(value.pRefArray->m_Array[i]);
    return text + "]";
  }
  if (value.Kind() != VALUE_REAL) return "kind " + std::to_string(int(value.Kind()));
  char text[32];
  std::snprintf(text, sizeof text, "%g", value.val);
  return text;
}

inline void StartedBundle::SnapshotBoot() {
  atBoot = new std::map<std::string, std::string>;
  for (const char* name : kBootSnapshot) (*atBoot)[name] = Show(Global(name));
  for (const BootEffect& e : kBootEffects) {
    CRoom* room = Room_Data(e.room);
    CLayer* layer = room != nullptr ? CLayerManager::GetLayerFromName(room, e.layer) : nullptr;
    if (layer == nullptr || !EffectsManager::IsRValueAnEffect(&layer->m_effect)) continue;
    const RValue* value = static_cast<EffectInstance*>(layer->m_effect.pObj)->GetVar(e.parameter);
    if (value != nullptr) (*atBoot)[BootEffectKey(e)] = ShowExactly(*value);
  }
}

}  // namespace game_bundle_test
