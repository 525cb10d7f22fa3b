#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Startup.h"
#include "Files/Step/Step.h"
#include "desktop/ShellEngine.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/RoomWriter.h"

namespace {

namespace fs = std::filesystem;

std::string WriteGame(const fs::path& path) {
  gamedata::GameDataWriter w;
  gamedata::HeaderSpec h;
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

  g_bGameChangePending = true;
  g_GameChangeFile = other;
  engine.SetRunning(false);
  ASSERT_TRUE(engine.End());  // a following game: start again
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

int s_endGameCalls = 0;

TEST(ShellEngine, AnUnhandledScriptErrorEndsTheGameThroughTheEndStateWithItsCode) {
  const fs::path dir = fs::temp_directory_path() / ("shell_engine_error_" + std::to_string(getpid()));
  fs::create_directories(dir);
  RunnerShellEngine engine;
  engine.arguments = {"-headless"};
  engine.packaged = true;
  engine.game = WriteGame(dir / "game.ios");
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
  engine.Frame();
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("the door has no handle"), std::string::npos) << shown;
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(engine.ExitCode(), 1);
  SetStepFunction(nullptr);

  // The end state ends the run first (its own script error is reported too)
  // and a pending game change does not start another game.
  s_endGameCalls = 0;
  FrameLoop_Hooks().endGame = [] {
    ++s_endGameCalls;
    QJError("the lights stay on");
  };
  g_bGameChangePending = true;
  g_GameChangeFile = engine.game;
  aborterror = false;  // else the first error keeps later reports quiet
  testing::internal::CaptureStderr();
  EXPECT_FALSE(engine.End());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the lights stay on"), std::string::npos);
  EXPECT_EQ(s_endGameCalls, 1);
  EXPECT_EQ(engine.ExitCode(), 1);

  FrameLoop_Hooks().endGame = nullptr;
  g_pExitProcess = previousExit;
  aborterror = false;
  New_Room = ROOM_CHANGE_NONE;
  g_bGameChangePending = false;
  fs::remove_all(dir);
  CommandLine_ResetAll();
}

}  // namespace
