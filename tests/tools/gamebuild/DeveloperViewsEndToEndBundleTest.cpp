// The developer views end to end in the started bundle, against the feedback
// endpoint's test server (tests/tools/feedbackserver) running as a program
// of its own: two feedbacks sent from the form reach the server, the viewer
// lists, downloads and unzips them and draws each entry's first frame with
// its texts beside it, a header press reaches the server as a status change;
// and match logs the game wrote, served as two records, become one chain of
// markers each in the replay view.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Run/JobManager.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/feedback/FeedbackViewer.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/gamebuild/SteppedGame.h"

extern char** environ;

void kzl_Object_obj_ridizado_controller_Alarm_0(CInstance* self, CInstance* other);
void kzl_Object_obj_ridizado_show_all_Draw_64(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr char kEeUploadToken[] = "EndToEndUploadToken0123456789abc";
constexpr char kEeStatusToken[] = "EndToEndStatusToken0123456789abc";
constexpr char kEeUpload[] = "POST /REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php";
constexpr char kEeList[] = "GET /REZeDIDa/Quorimba/RidizAdo/GetAllFeedbacks.php";
constexpr char kEeStatus[] = "POST /REZeDIDa/Quorimba/RidizAdo/UpdateStatusFeedback.php";
constexpr char kEeMarker[] = "obj_data_analytics_view_auxiliar";
// The two feedbacks' frames of play (BGR colour values).
constexpr double kEeFirstColour = 0x2060A0, kEeSecondColour = 0xA04010;

QJRValue EeMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
QJRValue EeGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void EeSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
std::string EeText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
double EeObject(const char* name) { return double(Object_Find(name)); }
int EeCount(const char* object) { return Builtin("instance_number", {EeObject(object)}).asInt32(); }
CInstance* EeNth(const char* object, int n) {
  return CInstance::Find(Builtin("instance_find", {EeObject(object), double(n)}).asInt32());
}
int EeLength(const RValue& value) {
  return value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr ? value.pRefArray->m_length : 0;
}
const RValue& EeAt(const RValue& array, int i) { return array.pRefArray->m_Array[i]; }

// The feedback server program beside the game until closed.
class FeedbackServerProcess {
 public:
  explicit FeedbackServerProcess(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words = {FEEDBACK_SERVER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, FEEDBACK_SERVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toServer_ = in[1];
    fromServer_ = fdopen(out[0], "r");
    url_ = Line();
  }
  ~FeedbackServerProcess() { Close(); }
  FeedbackServerProcess(const FeedbackServerProcess&) = delete;
  FeedbackServerProcess& operator=(const FeedbackServerProcess&) = delete;
  // "https://127.0.0.1:<port>/", "" when the program did not start.
  const std::string& Url() const { return url_; }
  // Stops the server: its lines, one per request in arrival order.
  std::vector<std::string> Close() {
    std::vector<std::string> lines;
    if (toServer_ >= 0) ::close(toServer_);
    toServer_ = -1;
    if (fromServer_ == nullptr) return lines;
    for (std::string line = Line(); !line.empty(); line = Line()) lines.push_back(line);
    fclose(fromServer_);
    fromServer_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return lines;
  }

 private:
  std::string Line() {
    std::string line;
    for (int c = fgetc(fromServer_); c != EOF && c != '\n'; c = fgetc(fromServer_)) line += char(c);
    return line;
  }
  pid_t pid_ = -1;
  int toServer_ = -1;
  FILE* fromServer_ = nullptr;
  std::string url_;
};

// The endpoint's settings for the test's scope, its certificate trusted.
class EeSettings {
 public:
  explicit EeSettings(const std::string& endpoint) {
    setenv(game_code::kFeedbackEndpointVariable, endpoint.c_str(), 1);
    setenv(game_code::kFeedbackTokenVariable, kEeUploadToken, 1);
    setenv(game_code::kFeedbackStatusTokenVariable, kEeStatusToken, 1);
    HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  }
  ~EeSettings() {
    unsetenv(game_code::kFeedbackEndpointVariable);
    unsetenv(game_code::kFeedbackTokenVariable);
    unsetenv(game_code::kFeedbackStatusTokenVariable);
    HTTPRequestHandler::SetExtraCertificates("");
  }
  EeSettings(const EeSettings&) = delete;
  EeSettings& operator=(const EeSettings&) = delete;
};

// The runner's frames on a clock the test moves, with the window's input
// source; the window's client area is 1920 x 1080.
class EeFrames {
 public:
  EeFrames() : clientWidth_(g_ClientWidth), clientHeight_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    Timing_SetClock(&clock_);
    Timing_Init();
    SDLInputSource_Install();
    DoAStep();
  }
  ~EeFrames() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
    g_ClientWidth = clientWidth_;
    g_ClientHeight = clientHeight_;
  }
  EeFrames(const EeFrames&) = delete;
  EeFrames& operator=(const EeFrames&) = delete;
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.now += kStepMicroseconds;
      if (g_pJobMan != nullptr) g_pJobMan->Process(kStepMicroseconds);
      DoAStep();
      DoAStep_CheckRoomChange();
    }
  }
  // Steps with a moment of real time each (the zip and HTTP workers run on
  // their own) until done() or the limit.
  template <class Done>
  bool StepUntil(Done done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void Key(bool down, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDLInputSource_Main().Take(event);
  }
  void Press(SDL_Scancode scancode) {
    Key(true, scancode);
    Step();
    Key(false, scancode);
    Step();
  }
  void Pointer(int x, int y) {
    x_ = x;
    y_ = y;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDLInputSource_Main().Take(event);
  }
  void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x_;
    event.button.y = y_;
    SDLInputSource_Main().Take(event);
  }
  // A press and release at a window pixel, the pointer there a step before.
  void Click(int x, int y) {
    Pointer(x, y);
    Step();
    Button(true);
    Step();
    Button(false);
    Step();
  }
  void Type(const std::vector<std::string>& characters) {
    for (const std::string& character : characters) {
      Key(true, SDL_SCANCODE_A);
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      std::strncpy(event.text.text, character.c_str(), sizeof(event.text.text) - 1);
      SDLInputSource_Main().Take(event);
      Step();
      Key(false, SDL_SCANCODE_A);
      Step();
    }
  }

 private:
  StepClock clock_;
  int clientWidth_, clientHeight_;
  int x_ = 0, y_ = 0;
};

// One feedback as a player sends it: the ring fed 50 frames of one colour
// by its own alarm, F, a message typed, the send button pressed, and the
// form closed by the server's marker reply. The form's GUI is 2560 x 1440,
// so a GUI pixel is reached from the window pixel three quarters of it.
void EeSendFeedback(EeFrames& frames, double colour, const std::vector<std::string>& message) {
  CInstance* ring = EeNth("obj_ridizado_controller", 0);
  ASSERT_NE(ring, nullptr);
  EeSetGlobal("in_pause_any", false);
  {
    // The ring's frames are drawn: the pack reads them back. The frames the
    // case steps are not (nothing else reads them).
    FramesDrawn drawn;
    for (int capture = 0; capture < 50; ++capture) {
      Builtin("surface_set_target", {double(g_ApplicationSurface)});
      Builtin("draw_clear", {colour});
      Builtin("surface_reset_target");
      kzl_Object_obj_ridizado_controller_Alarm_0(ring, ring);
    }
  }
  frames.Press(SDL_SCANCODE_F);
  CInstance* form = EeNth("obj_ridizado_get", 0);
  ASSERT_NE(form, nullptr);
  // The large blur costs the software renderer dearly; it is off here.
  Builtin("layer_clear_fx", {EeMember(form, "layer_blur")});
  frames.Type(message);
  const int x = 1991 + 170, y = 1182 + 56;  // the send button
  frames.Pointer((x * 3 + 3) / 4, (y * 3 + 3) / 4);
  frames.Step();
  frames.Button(true);
  frames.Step();
  frames.Button(false);
  frames.Step();
  EXPECT_TRUE(frames.StepUntil([] { return EeCount("obj_ridizado_get") == 0; }, 5000))
      << "the form stays open";
}

// Two feedbacks from the form to the server and back into the viewer: both
// listed, downloaded and unzipped into their own folders; after the alarm
// each entry shows its first frame at (0, entry top) with its texts beside
// it; the first entry's header press reaches the server as "descartado".
TEST_F(StartedBundle, DeveloperViewsShowTheFeedbacksTheFormSent) {
  FeedbackServerProcess server({kEeUploadToken});
  ASSERT_EQ(server.Url().rfind("https://127.0.0.1:", 0), 0u) << server.Url();
  EeSettings settings(server.Url());
  fs::remove_all(*folder / "save" / "feedbacks");
  const double speed = Builtin("game_get_speed", {0.0}).asReal();
  Builtin("game_set_speed", {60.0, 0.0});
  {
    InputState_Reset();
    Builtin("room_goto", {9.0});  // the feedback screen, where F opens the form
    MainLoop_Process();
    const char* const screen[] = {"obj_controle_tela_ridizado", "obj_botao_ridizado",
                                  "obj_botao_texto_ridizado"};
    for (const char* object : screen) Builtin("instance_deactivate_object", {EeObject(object)});
    EeFrames frames;
    EeSendFeedback(frames, kEeFirstColour, {"u", "m"});
    EeSendFeedback(frames, kEeSecondColour, {"d", "o", "i", "s"});
    for (const char* object : screen) Builtin("instance_activate_object", {EeObject(object)});
  }
  Builtin("game_set_speed", {speed, 0.0});

  std::string console;
  {
    runner_test::ConsoleCapture capture;
    EeFrames frames;
    GuiOfTheWindow gui;
    Builtin("room_goto", {double(Room_Find("rm_ridizado_show_all"))});
    frames.Step();
    CInstance* viewer = EeNth("obj_ridizado_show_all", 0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(frames.StepUntil([&] { return EeMember(viewer, "downloading").asReal() == 0; }));
    const QJRValue entries = EeMember(viewer, "dados_feedbacks");
    ASSERT_EQ(EeLength(entries), 2);
    const fs::path save = *folder / "save" / "feedbacks";
    const std::string messages[] = {"um", "dois"};
    for (int j = 0; j < 2; ++j) {
      SCOPED_TRACE(j);
      const RValue& entry = EeAt(entries, j);
      EXPECT_EQ(EeText(EeAt(entry, 4)), std::to_string(j + 1));
      EXPECT_EQ(EeText(EeAt(entry, 5)), "novo");
      EXPECT_EQ(EeText(EeAt(entry, 9)).rfind(messages[j], 0), 0u) << EeText(EeAt(entry, 9));
      EXPECT_EQ(EeText(EeAt(entry, 11)).rfind(server.Url() + "zips/" + std::to_string(j + 1) + "/", 0), 0u);
      const fs::path unzipped = save / ("unzip_" + std::to_string(j));
      EXPECT_TRUE(fs::exists(unzipped / "feedback_dados.txt"));
      EXPECT_TRUE(fs::exists(unzipped / "gif_1.png"));
      EXPECT_TRUE(fs::exists(unzipped / "gif_50.png"));
      EXPECT_EQ(EeLength(EeAt(entry, 13)), 50);
    }

    // The first frames at (0, entry top), each 853 x 480 and 50 px apart,
    // and the texts beside them.
    const QJRValue surface = Builtin("surface_create", {1920.0, 1080.0});
    {
      FramesDrawn drawn;  // the viewer drawn here, to be read
      Builtin("surface_set_target", {surface});
      Builtin("draw_clear_alpha", {0.0, 1.0});
      kzl_Object_obj_ridizado_show_all_Draw_64(viewer, viewer);
      Builtin("draw_set_alpha", {1.0});
      Builtin("surface_reset_target");
    }
    const auto pixel = [&surface](int x, int y) {
      return Builtin("surface_getpixel", {surface, double(x), double(y)}).asReal();
    };
    const struct {
      int top;
      double colour;
    } shown[] = {{150, kEeFirstColour}, {150 + 480 + 50, kEeSecondColour}};
    for (const auto& s : shown) {
      SCOPED_TRACE(s.top);
      EXPECT_EQ(pixel(0, s.top), s.colour);
      EXPECT_EQ(pixel(852, s.top + 200), s.colour);
      EXPECT_EQ(pixel(400, s.top + 100), s.colour);
      EXPECT_NE(pixel(0, s.top - 1), s.colour);
      EXPECT_NE(pixel(853, s.top + 200), s.colour);
      int ink = 0;
      for (int y = s.top; y < s.top + 40; ++y)
        for (int x = 853 + 50; x < 1400; x += 2) ink += pixel(x, y) != 0;
      EXPECT_GT(ink, 20) << "the texts beside the frame";
    }
    Builtin("surface_free", {surface});

    // The first entry's header, pressed: its status moves on and the server
    // hears of it.
    Builtin("draw_set_font", {1.0});
    const std::string header = "[0] | Tipo: " + EeText(EeAt(EeAt(entries, 0), 10)) + " | Status: novo";
    const double headerEnd = 150 + Builtin("string_height", {QJRValue(header.c_str())}).asReal() * 0.75 + 15;
    frames.Click(1000, int(headerEnd) - 20);
    EXPECT_EQ(EeText(EeAt(EeAt(EeMember(viewer, "dados_feedbacks"), 0), 5)), "descartado");
    EXPECT_TRUE(frames.StepUntil([&capture] { return capture.Text().find("\"ok\"") != std::string::npos; }));
    console = capture.Text();
  }

  const std::vector<std::string> lines = server.Close();
  ASSERT_EQ(lines.size(), 6u) << console;
  EXPECT_EQ(lines[0], kEeUpload);
  EXPECT_EQ(lines[1], kEeUpload);
  EXPECT_EQ(lines[2], kEeList);
  EXPECT_EQ(lines[3].rfind("GET /zips/", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("GET /zips/", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5], std::string(kEeStatus) + " id=1&status=descartado&t=" + kEeStatusToken);
  EXPECT_EQ(console.find(kEeStatusToken), std::string::npos) << "the status token is never logged";
}

// Two matches as the log wrote them, served by the server as records: the
// replay view asks for them and makes one marker per position, chained
// within each record.
TEST_F(StartedBundle, DeveloperViewsReplayTheMatchesTheLogWrote) {
  std::vector<std::string> logs;
  {
    SteppedGame game;
    game.Enter(SteppedGame::kSpeedTestRoom);
    Builtin("instance_destroy", {EeObject("obj_inimigo")});
    const std::vector<std::vector<std::pair<double, double>>> matches = {{{10, 20}, {11, 21}, {12, 22}},
                                                                         {{100, 200}, {101, 201}}};
    for (const auto& positions : matches) {
      Builtin("instance_destroy", {EeObject("obj_player_peleja")});
      CInstance* player = CInstance::Find(QJKZL_instance_create(0, 0, int(EeObject("obj_player_peleja"))));
      ASSERT_NE(player, nullptr);
      EeSetGlobal("da_partida_dados", QJRValue(""));
      for (size_t step = 0; step < positions.size(); ++step) {
        EeSetGlobal("da_partida_step", QJRValue(double(step + 1)));
        QJMemberSet(AsObject(player), QJMemberName("x").Id(), QJRValue(positions[step].first));
        QJMemberSet(AsObject(player), QJMemberName("y").Id(), QJRValue(positions[step].second));
        CallGlobal("data_analytics_new_step_partida");
      }
      logs.push_back(EeText(EeGlobal("da_partida_dados")));
    }
    Builtin("instance_destroy", {EeObject("obj_player_peleja")});
  }
  ASSERT_EQ(logs[0].rfind("s1*M|10|20*", 0), 0u) << logs[0];
  const fs::path records = *folder / "replay_records";
  fs::create_directories(records);
  std::vector<std::string> arguments = {kEeUploadToken};
  for (size_t i = 0; i < logs.size(); ++i) {
    const fs::path file = records / ("record_" + std::to_string(i) + ".txt");
    std::ofstream(file, std::ios::binary) << "T_" << i + 1 << "*\nSIM*\n" << logs[i];
    arguments.insert(arguments.end(), {"--record", file.string()});
  }
  FeedbackServerProcess server(arguments);
  ASSERT_EQ(server.Url().rfind("https://127.0.0.1:", 0), 0u) << server.Url();
  {
    EeSettings settings(server.Url());
    SteppedGame game;
    game.Enter(Room_Find("rm_data_analytics_view"));
    bool arrived = false;
    for (int i = 0; i < 1500 && !arrived; ++i) {
      game.Step();
      arrived = EeCount(kEeMarker) == 5;
      if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(arrived) << EeCount(kEeMarker);
    const struct {
      double step, x, y;
      int previous;  // in creation order, -1 for none
      const char* id;
    } want[] = {{1, 10, 20, -1, "T_1"},
                {2, 11, 21, 0, "T_1"},
                {3, 12, 22, 1, "T_1"},
                {1, 100, 200, -1, "T_2"},
                {2, 101, 201, 3, "T_2"}};
    std::vector<CInstance*> markers;
    for (int i = 0; i < 5; ++i) markers.push_back(EeNth(kEeMarker, i));
    for (size_t i = 0; i < markers.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(markers[i], nullptr);
      EXPECT_EQ(EeText(EeMember(markers[i], "tipo")), "ZarvPos");
      EXPECT_EQ(EeMember(markers[i], "meu_step").asReal(), want[i].step);
      EXPECT_EQ(EeMember(markers[i], "x").asReal(), want[i].x);
      EXPECT_EQ(EeMember(markers[i], "y").asReal(), want[i].y);
      EXPECT_EQ(EeText(EeMember(markers[i], "player_klt_id")), want[i].id);
      const double previous = want[i].previous < 0 ? -4 : double(markers[want[i].previous]->i_id);
      EXPECT_EQ(EeMember(markers[i], "inst_anterior").asReal(), previous);
    }
  }
  const std::vector<std::string> lines = server.Close();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "GET /REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php?versao=000.050.00x-INTERNO&win=SIM&loser=SIM"
            "&level=-1&b=any");
}

}  // namespace
