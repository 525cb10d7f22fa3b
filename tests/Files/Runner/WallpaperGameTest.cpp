// A writer-made wallpaper game started in the test's process, with and
// without "-wallpaper", on the runner's clock, against the test host. Its
// room creation code declares settings and two feeds; its probe object reads
// the settings and the feed data in its step and counts its "other" events 79
// (settings changed) and 81 (feed data changed). The host receives what the
// game declared, edits and feeds the game, and, killed and started again, is
// reconnected within one ping interval.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/GameReader/LLVMVars.h"
#include "Files/Json/JsonDecode.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Wallpaper/WallpaperLink.h"
#include "RunnerTestSupport.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tests/tools/wallpaperhost/WallpaperHost.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace wallpaper_game_test {
namespace {

namespace fs = std::filesystem;

enum CodeIndex : int { kRoomCode, kProbeStep, kProbeSettings, kProbeFeeds, kCodeCount };
constexpr const char* kCodeNames[kCodeCount] = {
    "kzl_RoomCC_rm_wallpaper_Create",
    "kzl_Object_obj_probe_Step_0",
    "kzl_Object_obj_probe_Other_79",
    "kzl_Object_obj_probe_Other_81",
};
constexpr const char* kDefinition =
    R"([{"name":"a","value":2},{"type":"section","name":"s","children":[{"name":"b","value":true}]}])";

// What the game's code saw.
struct Seen {
  std::string a = "<unset>";        // wallpaper_config.a in the last step
  std::string weather = "<unset>";  // wallpaper_subscription_data.weather in the last step
  int settingsEvents = 0;
  int feedEvents = 0;
  int steps = 0;
};
Seen s_seen;

void CallWithJson(const char* builtin, CInstance* self, CInstance* other, const char* json) {
  QJBuiltin function(builtin);
  QJRValue argument;
  JsonParse(&argument, json);
  RValue result;
  RValue_SetUndefined(&result);
  function.Call(self, other, result, {&argument});
  FREE_RValue(&result);
}

void RoomCode(CInstance* self, CInstance* other) {
  QJStackFrame frame("RoomCode");
  CallWithJson("wallpaper_set_config", self, other, kDefinition);
  CallWithJson("wallpaper_set_subscriptions", self, other, R"(["weather","news"])");
}

// The member's text: a number as an integer, a string as itself.
std::string MemberText(QJBuiltinVariable& variable, CInstance* self, const char* member) {
  QJRValue value = variable.Get(self);
  if (value.Kind() != VALUE_OBJECT) return "<no value>";
  const RValue* cell = value.pObj->FindValue(member);
  if (cell == nullptr || cell->Kind() == VALUE_UNSET) return "<none>";
  if (cell->Kind() == VALUE_STRING) return RValue_StringText(cell);
  return std::to_string(static_cast<int>(cell->val));
}

void ProbeStep(CInstance* self, CInstance*) {
  QJStackFrame frame("ProbeStep");
  static QJBuiltinVariable config("wallpaper_config");
  static QJBuiltinVariable feeds("wallpaper_subscription_data");
  s_seen.a = MemberText(config, self, "a");
  s_seen.weather = MemberText(feeds, self, "weather");
  ++s_seen.steps;
}

void ProbeSettings(CInstance*, CInstance*) { ++s_seen.settingsEvents; }
void ProbeFeeds(CInstance*, CInstance*) { ++s_seen.feedEvents; }

SKZLFunction s_code[kCodeCount] = {
    CompiledEvent(kCodeNames[kRoomCode], RoomCode),
    CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
    CompiledEvent(kCodeNames[kProbeSettings], ProbeSettings),
    CompiledEvent(kCodeNames[kProbeFeeds], ProbeFeeds),
};

class WallpaperGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
    s_seen = Seen{};
    m_dir = fs::temp_directory_path() / ("wallpaper_game_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    ASSERT_TRUE(m_host.Start());
    setenv(Wallpaper::kPortSetting, std::to_string(m_host.Port()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv(Wallpaper::kPortSetting);
    runner_test::ResetAll();
    fs::remove_all(m_dir);
  }

  // Starts the game with the options given; its code is this file's.
  void Start(const std::string& options) {
    gamedata::GameDataWriter writer;
    gamedata::WriteHeader(writer, gamedata::GameHeader("Wallpaper", "Wallpaper", 320, 240, 1));
    gamedata::WriteCompiledCodeNames(writer, kCodeNames);
    gamedata::ObjectSpec probe;
    probe.name = "obj_probe";
    probe.events = {{3, 0, kProbeStep}, {7, 79, kProbeSettings}, {7, 81, kProbeFeeds}};
    gamedata::ObjectListSpec objects;
    objects.objects = {probe};
    gamedata::WriteObjects(writer, objects, 15);
    gamedata::RoomSpec room;
    room.name = "rm_wallpaper";
    room.width = 320;
    room.height = 240;
    room.creationCode = kRoomCode;
    gamedata::RoomInstanceSpec placed;
    placed.id = 100001;
    placed.objectIndex = 0;
    room.instances = {placed};
    room.creationOrder = {100001};
    room.layers = {gamedata::InstanceLayer(1, 0, {100001})};
    gamedata::RoomListSpec rooms;
    rooms.rooms = {room};
    gamedata::WriteRooms(writer, rooms);
    const std::string game = (m_dir / "game.ios").string();
    ASSERT_TRUE(gamedata::WriteFile(game, gamedata::FinishGame(writer)));
    // The program's Init registers the built-in variables before the game's
    // header registers the built-ins that serve them.
    INITIALIZE_Variable_BuiltIn();
    ProcessCommandLine(("-game \"" + game + "\" -headless " + options).c_str());
    ASSERT_TRUE(BeginToEnd());
    ASSERT_NE(g_pLLVMVars, nullptr);
    g_pLLVMVars->pKZLFuncs = s_code;
    g_pLLVMVars->nCodeFuncs = kCodeCount;
    // The first phase bound the code records to the program's own (empty)
    // table; they now answer to this file's functions.
    CodeBinding_Bind(s_code, kCodeCount);
    ASSERT_TRUE(BeginToEnd()) << m_console.Text();
  }

  // Steps at 60 a second on the runner's clock; the host reads between.
  void Run(int steps) {
    for (int i = 0; i < steps; ++i, ++m_step) {
      m_clock.Advance(16667);
      MainLoop_Process();
      m_host.Pump(0);
    }
  }

  FakeClock m_clock{1000000};
  runner_test::ConsoleCapture m_console;
  ScopedRecordingGraphics m_graphics;
  wallpaper_host::Host m_host;
  fs::path m_dir;
  int m_step = 0;
};

TEST_F(WallpaperGame, WithoutTheModeNoLinkIsMadeAndTheSettingsStillWork) {
  Start("");
  Run(5);
  EXPECT_EQ(Step_Hooks().wallpaper, nullptr);
  EXPECT_EQ(Wallpaper::GetNetworkManager(), nullptr);
  m_host.Pump(50);
  EXPECT_EQ(m_host.Connections(), 0);
  EXPECT_EQ(s_seen.steps, 5) << m_console.Text();
  EXPECT_EQ(s_seen.a, "2");
  EXPECT_EQ(s_seen.settingsEvents, 1);
  EXPECT_EQ(s_seen.weather, "<no value>") << "subscriptions need the mode";
  Quit();
}

TEST_F(WallpaperGame, TheHostEditsAndFeedsARunningWallpaperAndIsReconnectedAfterARestart) {
  Start("-wallpaper");
  ASSERT_NE(Step_Hooks().wallpaper, nullptr);
  ASSERT_TRUE(m_host.WaitForConnection(1)) << m_console.Text();
  Run(1);
  ASSERT_TRUE(m_host.WaitForMessages(3)) << m_console.Text();
  const std::vector<std::string> declared = m_host.Take();
  EXPECT_EQ(declared[0].rfind(R"({"type":"config_definition","value":[)", 0), 0u) << declared[0];
  EXPECT_EQ(declared[1].rfind(R"({"type":"config","value":{)", 0), 0u) << declared[1];
  EXPECT_EQ(
      declared[2],
      R"({"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["weather","news"]}})");
  EXPECT_EQ(s_seen.a, "2");
  EXPECT_EQ(s_seen.settingsEvents, 1);

  Run(9);
  // The link's phase ends the step: a message is handled after the step
  // events of the step it arrives in, which read it in the next step.
  ASSERT_TRUE(m_host.Send(R"({"type":"config_update","value":{"a":5}})"));
  m_host.Pump(20);
  Run(1);
  EXPECT_EQ(s_seen.a, "2");
  EXPECT_EQ(s_seen.settingsEvents, 2) << "the update's event ran";
  Run(1);
  EXPECT_EQ(s_seen.a, "5") << "the next step reads the update";
  ASSERT_TRUE(m_host.Send(R"({"type":"subscription_data","value":{"weather":"rain"}})"));
  m_host.Pump(20);
  Run(2);
  EXPECT_EQ(s_seen.weather, "rain");
  EXPECT_EQ(s_seen.feedEvents, 1);
  ASSERT_TRUE(m_host.Send(R"({"type":"config_reset"})"));
  m_host.Pump(20);
  Run(2);
  EXPECT_EQ(s_seen.a, "2") << "back to the built values";
  EXPECT_EQ(s_seen.settingsEvents, 3) << "update and reset: event 79 twice after the definition's";
  ASSERT_TRUE(m_host.WaitForMessages(1));
  EXPECT_EQ(m_host.Take().back().rfind(R"({"type":"config","value":{)", 0), 0u)
      << "a reset sends the settings";

  Run(60 - m_step);
  m_host.Stop();
  Run(1);
  ASSERT_TRUE(m_host.Start());
  const int64_t restarted = Timing_Time();
  m_host.Take();
  Run(700 - m_step);
  EXPECT_GE(Timing_Time() - restarted, Wallpaper::kPingIntervalMicroseconds) << "the run covers an interval";
  m_host.Pump(50);
  EXPECT_EQ(m_host.Connections(), 2) << m_console.Text();
  ASSERT_FALSE(m_host.Received().empty());
  EXPECT_EQ(m_host.Received()[0], "{\"type\": \"ping\"}");
  EXPECT_EQ(s_seen.steps, 700);
  Quit();
  EXPECT_EQ(Wallpaper::GetNetworkManager(), nullptr) << "shutdown frees the link";
}

}  // namespace
}  // namespace wallpaper_game_test
