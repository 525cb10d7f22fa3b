/*
 * Drives the shell's engine through whole runs of small games written to a temporary folder, in
 * the order Startup, FinishLoading, optional frames, then End. End's result says whether another
 * game follows, in which case the same engine is started again. The tests cover that restart, the
 * vertical sync setting taken from each game's header, and the exit code after a script error.
 * Much of the state is global and outlives an engine, so each test sets what it depends on and
 * cleans up after itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/Startup.h"
#include "Files/Step/Step.h"
#include "desktop/ShellEngine.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

namespace fs = std::filesystem;

// Writes the smallest game that keeps running and returns its path. A failed write marks the test
// as failed but still returns the path, so the caller carries on.
std::string WriteGame(const fs::path& path, uint32_t windowFlags = 0) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
  h.flags = windowFlags;
  h.roomOrder = {0};
  gamedata::WriteHeader(w, h);
  w.AddChunk("GLOB").U32(0);
  // One empty room: a game without a room to start in ends at once.
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_start";
  gamedata::WriteRooms(w, rooms);
  w.PlaceStringTable();
  EXPECT_TRUE(gamedata::WriteFile(path.string(), w.Finish()));
  return path.string();
}

TEST(ShellEngine, APendingGameChangeStartsTheOtherGameInTheSameProcess) {
  const fs::path dir = fs::temp_directory_path() / ("shell_engine_" + std::to_string(getpid()));
  fs::create_directories(dir / "other");
  const std::string first = WriteGame(dir / "game.ios");
  const std::string other = WriteGame(dir / "other" / "other game.ios");

  RunnerShellEngine engine;
  engine.arguments = {"-headless"};
  engine.packaged = true;
  engine.game = first;
  ASSERT_TRUE(engine.Startup());
  engine.FinishLoading();
  ASSERT_TRUE(engine.Running());
  EXPECT_EQ(g_pGameFileName, first);

  // The flag and the file name are both read by End, so they have to be set before it is called.
  g_bGameChangePending = true;
  g_GameChangeFile = other;
  engine.SetRunning(false);
  ASSERT_TRUE(engine.End());  // a following game: start again
  // The file name contains a blank, so the new command line must quote it. The next Startup
  // follows this line, as the test leaves engine.game naming the first game.
  EXPECT_EQ(g_pCommandLine, "-game \"" + other + "\"");
  ASSERT_TRUE(engine.Startup());
  engine.FinishLoading();
  EXPECT_TRUE(engine.Running());
  EXPECT_EQ(g_pGameFileName, other);
  EXPECT_FALSE(engine.Failed());

  engine.SetRunning(false);
  EXPECT_FALSE(engine.End());  // nothing pending: the process ends
  fs::remove_all(dir);
  CommandLine_ResetAll();
}

TEST(ShellEngine, TheGamesWindowOptionsSayWhetherSwapsWaitForTheVerticalBlank) {
  const fs::path dir = fs::temp_directory_path() / ("shell_engine_sync_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // One game after another in one process, each with its own window options.
  const struct {
    // Only the bit of value 2 decides: 0x4A is 0x48 with that bit added, and the two give opposite
    // results.
    uint32_t flags;
    uint8_t sync;
  } cases[] = {{2, 1}, {0, 0}, {0x4A, 1}, {0x48, 0}};
  const size_t count = std::size(cases);
  std::vector<std::string> games;
  for (size_t i = 0; i < count; ++i)
    games.push_back(WriteGame(dir / ("game" + std::to_string(i) + ".ios"), cases[i].flags));
  Setting<uint8_t> sync(g_Sync, g_Sync);
  // Start-up as a fresh process has it, whatever ran before.
  GameData_Reset();
  Header_Reset();
  PlatformSetup_Reset();
  Startup_Reset();
  RunnerShellEngine engine;
  engine.arguments = {"-headless"};
  engine.packaged = true;
  engine.game = games[0];
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].flags);
    // Starts from the opposite of the expected value, so the check passes only if Startup really
    // writes the setting.
    g_Sync = uint8_t(1 - cases[i].sync);
    ASSERT_TRUE(engine.Startup());
    EXPECT_EQ(g_Sync, cases[i].sync);
    engine.FinishLoading();
    engine.SetRunning(false);
    if (i + 1 < count) {
      g_bGameChangePending = true;
      g_GameChangeFile = games[i + 1];
    }
    // The last game has no successor, so End answers true three times and then false.
    EXPECT_EQ(engine.End(), i + 1 < count);
  }
  fs::remove_all(dir);
  CommandLine_ResetAll();
}

// Kept outside the test because the endGame hook below captures nothing.
int s_endGameCalls = 0;

TEST(ShellEngine, AnUnhandledScriptErrorEndsTheGameThroughTheEndStateWithItsCode) {
  const fs::path dir = fs::temp_directory_path() / ("shell_engine_error_" + std::to_string(getpid()));
  fs::create_directories(dir);
  RunnerShellEngine engine;
  engine.arguments = {"-headless"};
  engine.packaged = true;
  engine.game = WriteGame(dir / "game.ios");
  // The exit function is a global that would outlive this engine, so the old one is kept and put
  // back at the end.
  const ExitProcessFunc previousExit = g_pExitProcess;
  engine.InstallErrorExit();
  ASSERT_TRUE(engine.Startup());
  engine.FinishLoading();
  ASSERT_TRUE(engine.Running());
  EXPECT_EQ(engine.ExitCode(), 0);

  // The report is shown and the process carries on to the end state.
  g_fNoErrorWindow = false;
  option_displayerrors = true;
  SetStepFunction([](DefaultSteps&) { QJError("the door has no handle"); });
  testing::internal::CaptureStderr();
  // The error is raised inside this call, which has to return normally: the checks that follow run
  // in the same process.
  engine.Frame();
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("the door has no handle"), std::string::npos) << shown;
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(engine.ExitCode(), 1);
  SetStepFunction(nullptr);

  // The end state ends the run first (its own script error is reported too)
  // and a pending game change does not start another game.
  s_endGameCalls = 0;
  // Raises a second error while the game is ending, to show that the end state still completes and
  // runs the hook just once.
  FrameLoop_Hooks().endGame = [] {
    ++s_endGameCalls;
    QJError("the lights stay on");
  };
  g_bGameChangePending = true;
  // A game that exists and can be started, so the false from End comes from the error and not from
  // a missing file.
  g_GameChangeFile = engine.game;
  aborterror = false;  // else the first error keeps later reports quiet
  testing::internal::CaptureStderr();
  EXPECT_FALSE(engine.End());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the lights stay on"), std::string::npos);
  EXPECT_EQ(s_endGameCalls, 1);
  EXPECT_EQ(engine.ExitCode(), 1);

  // The hook, the error flag, the room change and the pending game are all global, and left set
  // they would reach into whichever test runs next.
  FrameLoop_Hooks().endGame = nullptr;
  g_pExitProcess = previousExit;
  aborterror = false;
  New_Room = ROOM_CHANGE_NONE;
  g_bGameChangePending = false;
  fs::remove_all(dir);
  CommandLine_ResetAll();
}

}  // namespace
