// A writer-made game started in the test's process with and without
// "-wallpaper", on the runner's clock, against the test host: start-up makes
// the link and installs its step phase only in the mode; the game's settings
// and feeds reach the host; the host's update and feed data reach the
// built-in variables in the next step; a host killed and started again is
// reconnected within one ping interval.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Instance/Room.h"
#include "Files/Json/JsonDecode.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Step/StepHooks.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Wallpaper/WallpaperLink.h"
#include "RunnerTestSupport.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tests/tools/wallpaperhost/WallpaperHost.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace wallpaper_game_test {
namespace {

namespace fs = std::filesystem;

class WallpaperGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner_test::ResetAll();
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

  // Starts a one-room game with the options given.
  void Start(const std::string& options) {
    gamedata::GameDataWriter w;
    gamedata::HeaderSpec h;
    h.width = 320;
    h.height = 240;
    h.roomOrder = {0};
    gamedata::WriteHeader(w, h);
    w.AddChunk("GLOB").U32(0);
    gamedata::RoomListSpec rooms;
    rooms.rooms.resize(1);
    rooms.rooms[0].name = "rm_wallpaper";
    gamedata::WriteRooms(w, rooms);
    w.PlaceStringTable();
    const std::string game = (m_dir / "game.ios").string();
    ASSERT_TRUE(gamedata::WriteFile(game, w.Finish()));
    // The program's Init registers the built-in variables before the game's
    // header registers the built-ins that serve them.
    INITIALIZE_Variable_BuiltIn();
    ProcessCommandLine(("-game \"" + game + "\" -headless " + options).c_str());
    ASSERT_TRUE(BeginToEnd());
    ASSERT_TRUE(BeginToEnd()) << m_console.Text();
  }

  // Calls a built-in by its registered name with one JSON argument, as game
  // code does.
  void CallBuiltin(const char* name, const char* json) {
    const int index = Function_FindBuiltin(name);
    ASSERT_GE(index, 0) << name;
    RValue argument, result;
    RValue_SetUndefined(&argument);
    RValue_SetUndefined(&result);
    ASSERT_TRUE(JsonParse(&argument, json));
    the_functions[index].f_routine(result, nullptr, nullptr, 1, &argument);
    FREE_RValue(&argument);
    FREE_RValue(&result);
  }

  // A member of a built-in variable's struct as text ("<none>" when absent).
  std::string Read(const char* variable, const char* member) {
    RValue value;
    RValue_SetUnset(&value);
    if (!Variable_GetBuiltIn_Direct(nullptr, Variable_BuiltIn_Find(variable), -1, &value))
      return "<no value>";
    std::string text = "<none>";
    const RValue* cell = value.Kind() == VALUE_OBJECT ? value.pObj->FindValue(member) : nullptr;
    if (cell != nullptr && cell->Kind() == VALUE_REAL) text = std::to_string(int(cell->val));
    if (cell != nullptr && cell->Kind() == VALUE_STRING) text = RValue_StringText(cell);
    FREE_RValue(&value);
    return text;
  }

  FakeClock m_clock{1000000};
  runner_test::ConsoleCapture m_console;
  ScopedRecordingGraphics m_graphics;
  wallpaper_host::Host m_host;
  fs::path m_dir;
};

TEST_F(WallpaperGame, WithoutTheModeNoLinkIsMadeAndTheSettingsStillWork) {
  Start("");
  EXPECT_EQ(Step_Hooks().wallpaper, nullptr);
  EXPECT_EQ(Wallpaper::GetNetworkManager(), nullptr);
  CallBuiltin("wallpaper_set_config", R"([{"name":"a","value":2}])");
  CallBuiltin("wallpaper_set_subscriptions", R"(["news"])");
  for (int i = 0; i < 5; ++i) MainLoop_Process();
  m_host.Pump(50);
  EXPECT_EQ(m_host.Connections(), 0);
  EXPECT_EQ(Read("wallpaper_config", "a"), "2");
  EXPECT_EQ(Read("wallpaper_subscription_data", "news"), "<no value>");
  Quit();
}

TEST_F(WallpaperGame, TheHostEditsAndFeedsARunningWallpaperAndIsReconnectedAfterARestart) {
  Start("-wallpaper");
  ASSERT_NE(Step_Hooks().wallpaper, nullptr);
  ASSERT_TRUE(m_host.WaitForConnection(1)) << m_console.Text();
  CallBuiltin(
      "wallpaper_set_config",
      R"([{"name":"a","value":2},{"type":"section","name":"s","children":[{"name":"b","value":true}]}])");
  CallBuiltin("wallpaper_set_subscriptions", R"(["weather","news"])");
  ASSERT_TRUE(m_host.WaitForMessages(3)) << m_console.Text();
  const std::vector<std::string> declared = m_host.Take();
  EXPECT_EQ(declared[0].rfind(R"({"type":"config_definition","value":[)", 0), 0u) << declared[0];
  EXPECT_EQ(declared[1].rfind(R"({"type":"config","value":{)", 0), 0u) << declared[1];
  EXPECT_EQ(
      declared[2],
      R"({"type":"subscriptions","value":{"subscriber":"win_runner","subscriptions":["weather","news"]}})");

  int step = 0;
  auto Run = [&](int steps) {
    for (int i = 0; i < steps; ++i, ++step) {
      m_clock.Advance(16667);  // a step at 60 steps a second
      MainLoop_Process();
      m_host.Pump(0);
    }
  };
  Run(10);
  ASSERT_TRUE(m_host.Send(R"({"type":"config_update","value":{"a":5}})"));
  m_host.Pump(20);
  EXPECT_EQ(Read("wallpaper_config", "a"), "2");
  Run(1);
  EXPECT_EQ(Read("wallpaper_config", "a"), "5") << "read in the next step";
  ASSERT_TRUE(m_host.Send(R"({"type":"subscription_data","value":{"weather":"rain"}})"));
  m_host.Pump(20);
  Run(1);
  EXPECT_EQ(Read("wallpaper_subscription_data", "weather"), "rain");

  Run(60 - step);
  m_host.Stop();
  Run(1);
  ASSERT_TRUE(m_host.Start());
  const int64_t restarted = Timing_Time();
  m_host.Take();
  Run(700 - step);
  EXPECT_GE(Timing_Time() - restarted, Wallpaper::kPingIntervalMicroseconds) << "the run covers an interval";
  m_host.Pump(50);
  EXPECT_EQ(m_host.Connections(), 2) << m_console.Text();
  ASSERT_FALSE(m_host.Received().empty());
  EXPECT_EQ(m_host.Received()[0], "{\"type\": \"ping\"}");
  Quit();
  EXPECT_EQ(Wallpaper::GetNetworkManager(), nullptr) << "shutdown frees the link";
}

}  // namespace
}  // namespace wallpaper_game_test
