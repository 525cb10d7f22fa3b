// The bundle make_game builds from game/data, started in this process by the
// runner linked with the game's code: the fixture every test program of the
// bundle shares (one suite, so the game is built and started once), and the
// calls tests make into the started game.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/IO/LoadSave.h"
#include "Files/MainLoop/RunControl.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/Timing.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/graphics/RecordingWindow.h"
#include "tests/common/opengl/GLHarness.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/IndexMap.h"

namespace game_bundle_test {

namespace fs = std::filesystem;

inline const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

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
    gamebuild::BuildOptions options;
    options.manifestRoot = kGameData;
    options.outDir = folder->string();
    options.codeNames = GAME_CODE_NAMES;
    manifest::Problems problems;
    summary = new gamebuild::BuildSummary;
    if (!gamebuild::BuildGame(options, problems, summary)) {
      console = new std::string(problems.Text());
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
    // A window of the project's size, as the desktop shell would open it
    // (the null window of a headless run has no size).
    window = new RecordingWindow;
    window->width = m->project.width;
    window->height = m->project.height;
    PlatformWindow_Set(window);
    runner_test::ConsoleCapture capture;
    ProcessCommandLine(("-game \"" + (*folder / "game.ios").string() + "\" -headless").c_str());
    started = Init() && BeginToEnd() && BeginToEnd();
    console = new std::string(capture.Text());
    if (started) SnapshotBoot();
  }
  // Globals whose state when the boot ended tests check, shown (as Show
  // writes them) before any test can change them.
  static inline const char* const kBootSnapshot[] = {"itens_atributos_valor_final",
                                                     "modificadores_atributos_valor_final",
                                                     "efeitos_temp_atributos_valor_final"};
  static void SnapshotBoot();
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
    LoadSave::SetSaveDirectory("");
    // The finalisers leave the shader records of the file to the process's
    // end; the leak check would count them.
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
  void SetUp() override { ASSERT_TRUE(started) << *console; }

  static QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

  static inline fs::path* folder = nullptr;
  static inline std::string* console = nullptr;
  static inline gamebuild::BuildSummary* summary = nullptr;
  static inline manifest::Manifest* m = nullptr;
  static inline manifest::AssignedManifest* assigned = nullptr;
  static inline RecordingWindow* window = nullptr;
  static inline bool started = false;
  static inline std::map<std::string, std::string>* atBoot = nullptr;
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
  QJKZL_CallMethod(self, self, result, int(pointers.size()), &method, pointers.data());
  return result;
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

class StepClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

// A number as a whole number, an array as [a, b, ...].
inline std::string Show(const RValue& value) {
  if (value.Kind() != VALUE_ARRAY) return std::to_string(int(REAL_RValue_Ex(&value)));
  std::string text = "[";
  for (int i = 0; i < value.pRefArray->m_length; ++i)
    text += (i > 0 ? ", " : "") + Show(value.pRefArray->m_Array[i]);
  return text + "]";
}

inline void StartedBundle::SnapshotBoot() {
  atBoot = new std::map<std::string, std::string>;
  for (const char* name : kBootSnapshot) (*atBoot)[name] = Show(Global(name));
}

}  // namespace game_bundle_test
