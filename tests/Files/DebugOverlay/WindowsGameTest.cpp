// A game that opens the overlay with the Log, FPS, Memory, Texture and
// FlexPanel windows, played headless by the runner program linked with its
// compiled code (windows_game/): the game keeps stepping under the windows,
// the flex panel's root box shows in the captured frame in its colour, and
// a command typed into the console closes the log window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/Files/DebugOverlay/windows_game/WindowsGame.h"
#include "tests/common/RunnerProcess.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/SmallGame.h"

namespace {

namespace fs = std::filesystem;
namespace wg = windows_game;

std::vector<uint8_t> WriteWindowsGame() {
  gamedata::GameDataWriter writer;
  gamedata::WriteHeader(writer,
                        gamedata::GameHeader("WindowsGame", "Windows Game", wg::kWidth, wg::kHeight, 1));
  gamedata::WriteCompiledCodeNames(writer, wg::kCodeNames);
  gamedata::ObjectSpec watcher;
  watcher.name = "obj_watcher";
  watcher.events = {{0, 0, wg::kWatcherCreate}, {3, 0, wg::kWatcherStep}};
  gamedata::ObjectListSpec objects;
  objects.objects = {watcher};
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::RoomSpec room;
  room.name = "rm_windows";
  room.width = wg::kWidth;
  room.height = wg::kHeight;
  room.speed = 60;
  gamedata::RoomInstanceSpec placed;
  placed.id = 100001;
  placed.objectIndex = 0;
  room.instances = {placed};
  room.creationOrder = {100001};
  room.layers = {gamedata::InstanceLayer(1, 0, {100001}), gamedata::ColourLayer(2, 1000, wg::kBackground)};
  gamedata::RoomListSpec rooms;
  rooms.rooms = {room};
  gamedata::WriteRooms(writer, rooms);
  return gamedata::FinishGame(writer);
}

TEST(WindowsGame, TheWindowsDrawOverARunningGameAndTheConsoleRunsATypedCommand) {
  const fs::path dir = fs::temp_directory_path() / ("windows_game_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  ASSERT_TRUE(gamedata::WriteFile((dir / "game.ios").string(), WriteWindowsGame()));
  const runner_test::RunResult run = runner_test::PlayHeadless(
      RUNNER_WINDOWS_GAME_EXE, (dir / "game.ios").string(), (dir / "data").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string prefix = wg::kPrefix;
  size_t pings = 0;
  for (size_t at = run.output.find(prefix + "ping\n"); at != std::string::npos;
       at = run.output.find(prefix + "ping\n", at + 1))
    ++pings;
  EXPECT_EQ(pings, 19u) << run.output;
  EXPECT_NE(run.output.find(prefix + "capture: root grey at "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(prefix + "log window closed, overlay closed, echo yes\n"), std::string::npos)
      << run.output;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
